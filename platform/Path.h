#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Paths as bytes: where the folder part ends and the name begins, and how the two are joined.
// Every layer splits and joins paths here, so that a path means the same thing to the list, the
// dry run, the rename and the system calls.
namespace sonikor::platform {

// How a system spells its paths. POSIX separates with "/" only. Windows takes "\" and "/" alike,
// and a path may begin with a root that is kept whole: a drive ("C:", "C:\"), the root of the
// current drive ("\"), or a share ("\\server\share\", also "\\?\C:\" and "\\?\UNC\server\share\").
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle NativePathStyle = PathStyle::Windows;
inline constexpr char PathSeparator = '\\';
#else
inline constexpr PathStyle NativePathStyle = PathStyle::Posix;
inline constexpr char PathSeparator = '/';
#endif

bool IsPathSeparator(char c, PathStyle style = NativePathStyle) noexcept;
// The length of the root that path begins with; 0 for a relative path.
std::size_t RootLength(std::string_view path, PathStyle style = NativePathStyle) noexcept;
// Where the name begins: after the last separator, and never inside the root.
std::size_t NameStart(std::string_view path, PathStyle style = NativePathStyle) noexcept;
// Everything before the name: ends in a separator or is the root, ready to have a name appended;
// empty for a bare name.
std::string_view FolderPart(std::string_view path, PathStyle style = NativePathStyle) noexcept;
std::string_view NamePart(std::string_view path, PathStyle style = NativePathStyle) noexcept;
// The folder that holds path, as a system call takes it: without a final separator except at a
// root, "." for a bare name.
std::string ContainingFolder(std::string_view path, PathStyle style = NativePathStyle);
// The same without a copy: a view into path (or of ".").
std::string_view ContainingFolderView(std::string_view path, PathStyle style = NativePathStyle) noexcept;
// folder with this system's separator appended unless it is empty or already ends in one.
std::string WithSeparator(std::string folder, PathStyle style = NativePathStyle);
// The extension of the path's name: from the name's last "." on, or empty.
std::string_view Extension(std::string_view path, PathStyle style = NativePathStyle) noexcept;

}  // namespace sonikor::platform
