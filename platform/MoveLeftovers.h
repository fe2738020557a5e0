#pragma once

#include <string>
#include <string_view>

// What a move that is killed halfway can leave behind, named so that a user recognises it and
// the program knows its own.
namespace sonikor::platform {

// A file stepping aside during a change of letter case on a file system that ignores case: the
// whole file, for the moment between two renames ("TRACK01.sonikor-move.mp3").
inline constexpr std::string_view MoveMarker = ".sonikor-move";
// A copy to another file system that is not complete yet; the source is whole
// ("TRACK01.sonikor-copy.mp3").
inline constexpr std::string_view CopyMarker = ".sonikor-copy";

// The temporary name for moving the file named originalName to a name ending in newExtension:
// the original name without its extension, the marker, "-2", "-3" ... from the second attempt on,
// and the extension; the original part is cut short (on a whole character) to keep the name
// within 255 bytes.
std::string TemporaryMoveName(std::string_view originalName, std::string_view newExtension, std::string_view marker,
                              int attempt);
inline constexpr int TemporaryMoveNameAttempts = 100;

// Whether name is one that TemporaryMoveName gives: the program's own, never a song, whatever
// its extension ("TRACK01.sonikor-copy.mp3", "TRACK01.sonikor-move-7.mp3").
bool IsTemporaryMoveName(std::string_view name);

// Whether path is a reservation of a final name that a move left behind when it was killed (on
// a file system without a rename that refuses to replace, a move first creates the new name
// exclusively and then renames onto it): a small file of the running user's that says so and
// names a process of this machine's current boot that is gone. A user's own file, even an empty
// one, never is, nor any file of another user's, whatever it says.
bool IsStaleReservation(const std::string& path) noexcept;

// Whether path is a reservation by its text, whoever made it and whether or not that process is
// gone: a file of the program's own, never a song.
bool IsReservation(const std::string& path) noexcept;

// Whether path is one of the program's own leftovers by its name or its text: a temporary name
// or a reservation.
bool IsMoveLeftover(const std::string& path) noexcept;

// Whether copy is what a copy of source to another file system that was cut off left behind: a
// regular file of the running user's, no larger than source, whose bytes are the first bytes of
// source.
bool IsPartialCopyOf(const std::string& copy, const std::string& source) noexcept;

}  // namespace sonikor::platform
