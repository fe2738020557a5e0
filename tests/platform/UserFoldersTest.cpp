/*
 * Checks where the per-user configuration and state folders lie, and how folders are compared,
 * tested for writing and created. The location test changes environment variables through a scoped
 * guard and compares the answers with the account's home folder from the password database. The
 * other tests work on real folders below a temporary one. The writability test takes a different
 * path for root, whom permission bits don't stop.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace sonikor::platform {
namespace {

using test::TempDir;

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the old value before changing the variable. The name is held as a bare pointer, so it
    // must outlive the object; the literals used here do.
    ScopedEnv(const char* name, std::optional<std::string> value) : variable(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copies the text at once, because the pointer from getenv may no longer hold the old
            // value after setenv or unsetenv.
            saved = old;
        }
        Set(value);
    }
    // Restores the old state, which includes removing a variable that wasn't set before.
    ~ScopedEnv() { Set(saved); }
    // A copy would restore the variable a second time, perhaps after someone else had set it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // An empty string sets the variable to empty, while nullopt removes it. The cases "variable
    // empty" and "variable unset" depend on that difference.
    void Set(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(variable, value->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    }
    const char* variable;
    // Stays nullopt when the variable didn't exist.
    std::optional<std::string> saved;
};

// Asks the password database for the effective user and doesn't look at HOME, so the answer holds
// while a test changes HOME. Without an entry the result is empty.
std::string AccountHome()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_dir : "";
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A path that can't
// be examined gives 0, which matches none of the modes expected below.
mode_t ModeOf(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct ConfigCase {
    const char* Name;
    std::optional<std::string> ConfigHome;  // the folder's own variable
    std::optional<std::string> Home;
    std::string Expected;  // "~" stands for the account's home folder, "@" for the folder under a home
};

// The configuration folder, and the state folder of the journals, by the same rules.
TEST(UserFolders, ConfigFolderFollowsTheEnvironment)
{
    const ConfigCase cases[] = {
        {"variable absolute", "/srv/konfig", "/home/ja", "/srv/konfig"},
        {"variable relative is ignored", "konfig", "/home/ja", "/home/ja/@"},
        {"variable empty is ignored", "", "/home/ja/", "/home/ja/@"},
        {"variable unset", std::nullopt, "/home/ja", "/home/ja/@"},
        {"HOME relative: the account's home", std::nullopt, "ja", "~/@"},
        {"HOME unset: the account's home", std::nullopt, std::nullopt, "~/@"},
    };
    const struct {
        const char* Variable;
        std::string (*Folder)();
        std::string UnderHome;
    } kinds[] = {{"XDG_CONFIG_HOME", UserConfigFolder, ".config"}, {"XDG_STATE_HOME", UserStateFolder, ".local/state"}};
    const std::string home = AccountHome();
    for (const auto& kind : kinds) {
        for (const ConfigCase& c : cases) {
            SCOPED_TRACE(std::string(kind.Variable) + ": " + c.Name);
            // Both guards end with the pass of the loop, so no row sees the variables of the row
            // before.
            ScopedEnv configHome(kind.Variable, c.ConfigHome);
            ScopedEnv homeVariable("HOME", c.Home);
            std::string expected = c.Expected;
            if (expected[0] == '~') {
                // A home folder of "/" is left out, since "~/@" already brings the slash: the
                // result is "/.config", not "//.config".
                expected = (home == "/" ? "" : home) + expected.substr(1);
            }
            // Fills in the kind's own subfolder, so one table serves both kinds: "/home/ja/@"
            // becomes "/home/ja/.config" or "/home/ja/.local/state".
            if (const std::size_t at = expected.find('@'); at != std::string::npos) {
                expected.replace(at, 1, kind.UnderHome);
            }
            EXPECT_EQ(kind.Folder(), expected);
        }
    }
}

TEST(UserFolders, SameFolderHoweverSpelt)
{
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "inny");
    fs::create_directory_symlink(dir / "bin", dir / "link");
    test::WriteFile(dir / "plik", "x");
    struct Case {
        std::string A;
        std::string B;
        bool Same;
    };
    const Case cases[] = {
        {dir / "bin", dir / "bin/", true},
        {dir / "bin", dir / "link", true},
        {dir / "bin", dir / "inny/../bin", true},
        {dir / "bin", dir / "inny", false},
        {dir / "plik", dir / "plik", false},  // a file is no folder
        {dir / "brak", dir / "brak", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.A + " | " + c.B);
        EXPECT_EQ(IsSameFolder(c.A, c.B), c.Same);
    }
}

TEST(UserFolders, WritableFolder)
{
    TempDir dir;
    test::WriteFile(dir / "plik", "x");
    EXPECT_TRUE(IsWritableFolder(dir.Path()));
    EXPECT_TRUE(IsWritableFolder(dir.Path() + "/"));
    EXPECT_FALSE(IsWritableFolder(dir / "plik"));
    EXPECT_FALSE(IsWritableFolder(dir / "brak"));
    EXPECT_FALSE(IsWritableFolder(""));

    fs::create_directory(dir / "ro");
    if (::geteuid() == 0) {
        // Root may write into any folder whatever its mode: only a read-only mount stops it.
        ::chmod((dir / "ro").c_str(), 0555);
        EXPECT_TRUE(IsWritableFolder(dir / "ro"));
        std::string why;
        // Mounts the folder read-only over itself, so the path tested stays the same and just the
        // mount differs.
        const auto mount = faults::MountReadOnlyBind(dir / "ro", dir / "ro", why);
        if (!mount) {
            // Leaves the test here with the helper's reason, as the last check means nothing
            // without the mount.
            GTEST_SKIP() << why;
        }
        EXPECT_FALSE(IsWritableFolder(dir / "ro"));
    } else {
        ::chmod((dir / "ro").c_str(), 0555);
        // For an ordinary owner the missing write bit is enough. The write permission is given
        // back afterwards.
        EXPECT_FALSE(IsWritableFolder(dir / "ro"));
        ::chmod((dir / "ro").c_str(), 0755);
    }
}

TEST(UserFolders, CreatesMissingFoldersForTheOwnerAlone)
{
    TempDir dir;
    fs::create_directory(dir / "home");
    ::chmod((dir / "home").c_str(), 0755);
    // Two levels are missing, ".config" and "sonikor", and both must come out private.
    const std::string folder = dir / "home/.config/sonikor";
    ASSERT_TRUE(CreatePrivateFolders(folder));
    EXPECT_EQ(ModeOf(dir / "home/.config"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(dir / "home"), 0755u);  // what existed keeps its rights

    EXPECT_TRUE(CreatePrivateFolders(folder));  // again: nothing to do
    // Doubled and trailing slashes name no folder of their own.
    EXPECT_TRUE(CreatePrivateFolders(dir / "home//a/"));
    EXPECT_EQ(ModeOf(dir / "home/a"), 0700u);

    test::WriteFile(dir / "plik", "x");
    // A file in the way is refused both as the last part of the path and in the middle of it.
    EXPECT_FALSE(CreatePrivateFolders(dir / "plik"));
    EXPECT_FALSE(CreatePrivateFolders(dir / "plik/sonikor"));
    EXPECT_FALSE(CreatePrivateFolders(""));
}

}  // namespace
}  // namespace sonikor::platform
