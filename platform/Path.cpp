/*
 * Splits and joins paths purely as bytes, without asking the system whether anything exists. The
 * root length is a floor: NameStart searches backwards from the end and stops there, and the
 * folder, name and extension functions cut where it says. The view results point into the caller's
 * bytes, so they must not outlive them.
 */
#include "platform/Path.h"

#include <cstdint>
#include <cstring>

#include "platform/Ascii.h"

namespace sonikor::platform {
namespace {

constexpr char SeparatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The end of the next separator-ended component from pos: one past its separator, or the end.
std::size_t AfterComponent(std::string_view path, std::size_t pos)
{
    while (pos < path.size() && !IsPathSeparator(path[pos], PathStyle::Windows)) {
        ++pos;
    }
    return pos < path.size() ? pos + 1 : pos;
}

// For "\\server\share\x" pos starts at 2, moves to 9 after "server\" and to 15 after "share\", so
// the root is 15 bytes long. A path that ends early simply gives its whole length.
std::size_t WindowsRootLength(std::string_view path)
{
    const auto separatorAt = [&](std::size_t i) { return i < path.size() && IsPathSeparator(path[i], PathStyle::Windows); };
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        // "C:\x" has root 3. "C:x" has root 2, since without the separator it is relative to the
        // drive's current folder.
        return separatorAt(2) ? 3 : 2;
    }
    if (!separatorAt(0)) {
        return 0;
    }
    if (!separatorAt(1)) {
        return 1;
    }
    // "\\?\" and "\\.\" lead to a drive, a share (after "UNC\") or a device; otherwise the share
    // is "\\server\share\".
    std::size_t pos = 2;
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separatorAt(3)) {
        pos = 4;
        if (path.size() >= 6 && IsDriveLetter(path[4]) && path[5] == ':') {
            return separatorAt(6) ? 7 : 6;
        }
        if (EqualsAsciiIgnoreCase(path.substr(pos, 3), "UNC") && separatorAt(pos + 3)) {
            pos += 4;
        } else {
            // A device or volume name is a single component, so only one is taken, where a share
            // needs two.
            return AfterComponent(path, pos);
        }
    }
    return AfterComponent(path, AfterComponent(path, pos));
}

}  // namespace

bool IsPathSeparator(char c, PathStyle style) noexcept
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

std::size_t RootLength(std::string_view path, PathStyle style) noexcept
{
    if (style == PathStyle::Windows) {
        return WindowsRootLength(path);
    }
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

std::size_t NameStart(std::string_view path, PathStyle style) noexcept
{
    const std::size_t root = RootLength(path, style);
    std::size_t i = path.size();
    // Eight bytes at a time up to the word that holds a separator: every step of a rename asks
    // for the names and folders of its paths, and names are long.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // The XOR turns each byte equal to c into zero; subtracting one then sets that byte's high
    // bit, while ~x drops bytes whose high bit was set already. The result is nonzero exactly when
    // some byte matches, whatever the byte order.
    const auto holds = [](std::uint64_t word, char c) {
        const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(c));
        return ((x - ones) & ~x & highs) != 0;
    };
    // The bound keeps all eight bytes beyond the root, so the root's own separators never match.
    // On a hit i stays put, and the loop below finds the exact place within those bytes.
    while (i >= root + 8) {
        std::uint64_t word;
        std::memcpy(&word, path.data() + i - 8, 8);
        if (holds(word, '/') || (style == PathStyle::Windows && holds(word, '\\'))) {
            break;
        }
        i -= 8;
    }
    for (; i > root; --i) {
        if (IsPathSeparator(path[i - 1], style)) {
            return i;
        }
    }
    return root;
}

std::string_view FolderPart(std::string_view path, PathStyle style) noexcept
{
    return path.substr(0, NameStart(path, style));
}

std::string_view NamePart(std::string_view path, PathStyle style) noexcept
{
    return path.substr(NameStart(path, style));
}

std::string_view ContainingFolderView(std::string_view path, PathStyle style) noexcept
{
    std::string_view folder = FolderPart(path, style);
    if (folder.empty()) {
        return ".";
    }
    const std::size_t root = RootLength(folder, style);
    // Repeated separators go too: "/a//b" gives "/a". Stopping at the root keeps "/" and "C:\"
    // whole, as without their separator they would mean something else.
    while (folder.size() > root && IsPathSeparator(folder.back(), style)) {
        folder.remove_suffix(1);
    }
    return folder;
}

std::string ContainingFolder(std::string_view path, PathStyle style)
{
    return std::string(ContainingFolderView(path, style));
}

std::string WithSeparator(std::string folder, PathStyle style)
{
    // An empty folder stays empty, so a name appended to it stays relative instead of landing at
    // the root.
    if (!folder.empty() && !IsPathSeparator(folder.back(), style)) {
        folder += SeparatorOf(style);
    }
    return folder;
}

std::string_view Extension(std::string_view path, PathStyle style) noexcept
{
    const std::string_view name = NamePart(path, style);
    // Searching the name alone keeps a folder's dots out: "a.b/c" has no extension. "x.tar.gz"
    // gives ".gz", and ".profile" is all extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace sonikor::platform
