/*
 * Checks how a path is cut into folder and name, how a separator is added to a folder, and which
 * style holds when the caller gives none. The path tests walk tables of literal cases, each with
 * its own style, so both POSIX and Windows rules are checked on whichever system runs them. Only
 * the last test depends on the build, as it calls the functions without a style. The functions
 * work on the text alone here: none of the paths has to exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Path.h"

namespace sonikor::platform {
namespace {

constexpr PathStyle Posix = PathStyle::Posix;
constexpr PathStyle Windows = PathStyle::Windows;

struct SplitCase {
    const char* Path;
    PathStyle Style;
    // Keeps its closing separator as written, doubled ones too: "music//a" gives "music//".
    const char* Folder;      // FolderPart
    const char* Name;        // NamePart
    // Drops the closing separator, except where the folder is a root: "/a.mp3" gives "/" and
    // "C:\\b.mp3" gives "C:\\", since "C:" alone would mean another folder. A path without a
    // folder gives ".".
    const char* Containing;  // ContainingFolder
    // Starts with the dot, and is empty where the name has none.
    const char* Extension;
};

const SplitCase SplitCases[] = {
    {"/music/a.mp3", Posix, "/music/", "a.mp3", "/music", ".mp3"},
    {"a.mp3", Posix, "", "a.mp3", ".", ".mp3"},  // a bare name: the current folder
    {"/a.mp3", Posix, "/", "a.mp3", "/", ".mp3"},
    {"/", Posix, "/", "", "/", ""},
    {"music//a", Posix, "music//", "a", "music", ""},
    {"my.music/song", Posix, "my.music/", "song", "my.music", ""},  // the only dot is in the folder
    {"folder/noext", Posix, "folder/", "noext", "folder", ""},
    {"/music/.hidden", Posix, "/music/", ".hidden", "/music", ".hidden"},
    {"a/b.c.mp3", Posix, "a/", "b.c.mp3", "a", ".mp3"},
    {"C:\\a\\b.mp3", Posix, "", "C:\\a\\b.mp3", ".", ".mp3"},  // "\" and ":" are characters here
    {"C:\\a\\b.mp3", Windows, "C:\\a\\", "b.mp3", "C:\\a", ".mp3"},
    {"C:/a/b.mp3", Windows, "C:/a/", "b.mp3", "C:/a", ".mp3"},
    {"C:\\a/b.mp3", Windows, "C:\\a/", "b.mp3", "C:\\a", ".mp3"},
    {"Z:\\music\\Mixed\\Sub/a.mp3", Windows, "Z:\\music\\Mixed\\Sub/", "a.mp3", "Z:\\music\\Mixed\\Sub", ".mp3"},
    {"C:\\b.mp3", Windows, "C:\\", "b.mp3", "C:\\", ".mp3"},
    {"C:b.mp3", Windows, "C:", "b.mp3", "C:", ".mp3"},  // the current folder of drive C
    {"C:", Windows, "C:", "", "C:", ""},
    {"\\b.mp3", Windows, "\\", "b.mp3", "\\", ".mp3"},
    {"b.mp3", Windows, "", "b.mp3", ".", ".mp3"},
    {"\\\\server\\share\\b.mp3", Windows, "\\\\server\\share\\", "b.mp3", "\\\\server\\share\\", ".mp3"},
    {"\\\\server\\share", Windows, "\\\\server\\share", "", "\\\\server\\share", ""},
    {"//server/share/dir/b.mp3", Windows, "//server/share/dir/", "b.mp3", "//server/share/dir", ".mp3"},
    {"\\\\?\\C:\\b.mp3", Windows, "\\\\?\\C:\\", "b.mp3", "\\\\?\\C:\\", ".mp3"},
    {"\\\\?\\C:\\a\\b.mp3", Windows, "\\\\?\\C:\\a\\", "b.mp3", "\\\\?\\C:\\a", ".mp3"},
    {"\\\\?\\UNC\\server\\share\\b.mp3", Windows, "\\\\?\\UNC\\server\\share\\", "b.mp3",
     "\\\\?\\UNC\\server\\share\\", ".mp3"},
    {"a.b\\c", Windows, "a.b\\", "c", "a.b", ""},
    {"C:\\a\\b.mp3:stream", Windows, "C:\\a\\", "b.mp3:stream", "C:\\a", ".mp3:stream"},  // ":" past the drive
};

TEST(Path, SplitsIntoFolderAndName)
{
    for (const SplitCase& c : SplitCases) {
        // The same text stands in the table under both styles, so the trace has to name the style
        // as well.
        SCOPED_TRACE(std::string(c.Path) + (c.Style == Windows ? " (Windows)" : " (POSIX)"));
        EXPECT_EQ(FolderPart(c.Path, c.Style), c.Folder);
        EXPECT_EQ(NamePart(c.Path, c.Style), c.Name);
        // The two parts must join to the very path they came from, with no byte lost, doubled or
        // changed between them.
        EXPECT_EQ(std::string(FolderPart(c.Path, c.Style)) + std::string(NamePart(c.Path, c.Style)), c.Path);
        EXPECT_EQ(ContainingFolder(c.Path, c.Style), c.Containing);
        EXPECT_EQ(Extension(c.Path, c.Style), c.Extension);
    }
}

// The separator is looked for several bytes at a time: wherever it lies in a long name, and
// whichever of the two a Windows path has, the name starts right after the last one.
TEST(Path, FindsTheLastSeparatorWhereverItLies)
{
    for (const PathStyle style : {Posix, Windows}) {
        for (const char separator : {'/', '\\'}) {
            // Paths run from 2 to 27 bytes, with the separator at each place after the leading
            // "x"; length 0 has no place for one and checks nothing.
            for (std::size_t length = 0; length <= 26; ++length) {
                for (std::size_t at = 0; at < length; ++at) {
                    std::string path = "x" + std::string(length, 'n');
                    path[1 + at] = separator;
                    SCOPED_TRACE(path + (style == Windows ? " (Windows)" : " (POSIX)"));
                    const bool separates = separator == '/' || style == Windows;
                    // With length 3 and at 1 the path is "xn/n", and the name starts at index 3:
                    // "n". A separator in the last place gives an empty name, as substr may start
                    // right at the end.
                    EXPECT_EQ(NamePart(path, style), separates ? path.substr(2 + at) : path);
                }
            }
        }
    }
}

TEST(Path, AppendsTheSeparatorOnlyWhereNoneEnds)
{
    struct Case {
        const char* Folder;
        PathStyle Style;
        const char* Expected;
    };
    // A closing separator of either kind counts on Windows, so "C:/music/" stays as it is, while a
    // new one is a backslash. Under POSIX "music\\" ends in an ordinary character and still gets
    // its "/".
    const Case cases[] = {
        {"", Posix, ""},  // no folder stays no folder, never the root
        {"/music", Posix, "/music/"},
        {"/music/", Posix, "/music/"},
        {"/", Posix, "/"},
        {"music\\", Posix, "music\\/"},
        {"C:\\music", Windows, "C:\\music\\"},
        {"C:/music/", Windows, "C:/music/"},
        {"C:\\music\\", Windows, "C:\\music\\"},
        {"C:", Windows, "C:\\"},
        {"", Windows, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Folder);
        EXPECT_EQ(WithSeparator(c.Folder, c.Style), c.Expected);
    }
}

TEST(Path, TheNativeStyleIsThisSystems)
{
#ifdef _WIN32
    EXPECT_EQ(NamePart("C:\\a/b.mp3"), "b.mp3");
    EXPECT_EQ(WithSeparator("C:\\a"), "C:\\a\\");
#else
    // The backslash belongs to the name here, so nothing is cut off.
    EXPECT_EQ(NamePart("a\\b.mp3"), "a\\b.mp3");
    EXPECT_EQ(WithSeparator("/a"), "/a/");
#endif
}

}  // namespace
}  // namespace sonikor::platform
