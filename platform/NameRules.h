#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Volume.h"

// The names a file system takes, checked before a move so that a name it would refuse (or, worse,
// quietly change: FAT drops a final dot) is never tried.
namespace sonikor::platform {

enum class NameProblemKind {
    None,
    RefusedCharacter,   // one of < > : " \ | ? * (Windows rules)
    ControlCharacter,   // 0x01-0x1F (Windows rules)
    EndsInDot,          // (Windows rules)
    EndsInBlank,        // (Windows rules)
    DeviceName,         // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, also with an extension
    TooManyUtf16Units,  // over 255 (Windows rules)
    TooManyBytes,       // over the file system's longest name
    NotAscii,           // a character beyond ASCII, where the driver takes no other (fusefat)
};

struct NameProblem {
    NameProblemKind Kind = NameProblemKind::None;
    char Character = 0;       // the refused or control character
    std::string Text;         // the device name, or the character beyond ASCII, as the name spells it
    std::size_t Length = 0;   // the name's length in UTF-16 units or bytes

    explicit operator bool() const noexcept { return Kind != NameProblemKind::None; }
    bool operator==(const NameProblem&) const = default;
};

inline constexpr std::size_t WindowsNameMaxUnits = 255;

// The first rule of a file system of the Windows family that name (one name, without a folder)
// breaks, in the order of the kinds above.
NameProblem WindowsNameProblem(std::string_view name);
// The first rule of volume that name breaks: its family's rules, its driver's, then its longest
// name.
NameProblem NameProblemOn(std::string_view name, const VolumeInfo& volume);

// Whether Windows refuses the byte in a name (the characters and controls above; "/" too).
bool IsRefusedOnWindows(char c) noexcept;
// How many leading bytes of name are a reserved device name (the part before the first dot,
// without trailing blanks, in any letter case); 0 when it is none.
std::size_t DeviceNameLength(std::string_view name) noexcept;
// The length of the UTF-8 text in UTF-16 units: two for a character beyond U+FFFF; a byte that
// is not valid UTF-8 counts as one.
std::size_t Utf16Length(std::string_view text) noexcept;

}  // namespace sonikor::platform
