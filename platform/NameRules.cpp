/*
 * Checks whether a volume can hold a file name and reports the first problem found. The volume's
 * rules decide the path: the Windows checks run first where they apply, then the ASCII
 * restriction, then the length in bytes. A NameProblem left as constructed means that nothing was
 * found.
 */
#include "platform/NameRules.h"

#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace sonikor::platform {

bool IsRefusedOnWindows(char c) noexcept
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x01 && byte <= 0x1F) {
        return true;
    }
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '\\':
    case '/':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return false;
    }
}

// Only the part before the first dot counts, without its trailing blanks and whatever its case:
// "con .txt" gives 3 and "Com1.tar.gz" 4, while "COM0" and "CONSOLE" give 0.
std::size_t DeviceNameLength(std::string_view name) noexcept
{
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    if (base.size() == 3) {
        for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
            if (EqualsAsciiIgnoreCase(base, device)) {
                return base.size();
            }
        }
    }
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
        (EqualsAsciiIgnoreCase(base.substr(0, 3), "COM") || EqualsAsciiIgnoreCase(base.substr(0, 3), "LPT"))) {
        return base.size();
    }
    return 0;
}

std::size_t Utf16Length(std::string_view text) noexcept
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        // A character above U+FFFF takes a surrogate pair; an invalid sequence counts as one unit.
        units += c.Valid && c.Code > 0xFFFF ? 2 : 1;
        pos += c.Length;
    }
    return units;
}

NameProblem WindowsNameProblem(std::string_view name)
{
    NameProblem problem;
    for (const char c : name) {
        if (IsRefusedOnWindows(c)) {
            const auto byte = static_cast<unsigned char>(c);
            problem.Kind = byte < 0x20 ? NameProblemKind::ControlCharacter : NameProblemKind::RefusedCharacter;
            problem.Character = c;
            return problem;
        }
    }
    // Tested before the device names, so "NUL " is reported for its final blank.
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        problem.Kind = name.back() == '.' ? NameProblemKind::EndsInDot : NameProblemKind::EndsInBlank;
        return problem;
    }
    if (const std::size_t device = DeviceNameLength(name)) {
        problem.Kind = NameProblemKind::DeviceName;
        // Keeps the spelling used in the name: "con.mp3" reports "con".
        problem.Text = std::string(name.substr(0, device));
        return problem;
    }
    if (const std::size_t units = Utf16Length(name); units > WindowsNameMaxUnits) {
        problem.Kind = NameProblemKind::TooManyUtf16Units;
        problem.Length = units;
    }
    return problem;
}

NameProblem NameProblemOn(std::string_view name, const VolumeInfo& volume)
{
    if (volume.Rules == NameRules::Windows) {
        if (NameProblem problem = WindowsNameProblem(name)) {
            return problem;
        }
    }
    NameProblem problem;
    if (volume.AsciiOnly) {
        for (std::size_t pos = 0; pos < name.size(); ++pos) {
            // Without the cast, a signed char would make these bytes negative and the test would
            // never hold.
            if (static_cast<unsigned char>(name[pos]) >= 0x80) {
                problem.Kind = NameProblemKind::NotAscii;
                // Takes the whole character, not just its first byte.
                problem.Text = std::string(name.substr(pos, DecodeUtf8(name, pos).Length));
                return problem;
            }
        }
    }
    // Bytes, not UTF-16 units: 200 two-byte letters are 200 units above but 400 bytes here.
    if (name.size() > volume.NameMax) {
        problem.Kind = NameProblemKind::TooManyBytes;
        problem.Length = name.size();
    }
    return problem;
}

}  // namespace sonikor::platform
