#include "platform/AnsiText.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// One character's bytes converted on their own; false when the code page has no such character.
bool ConvertStrict(std::string_view bytes, unsigned codePage, std::wstring& out)
{
    const int length = static_cast<int>(bytes.size());
    const int needed = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    out.assign(static_cast<std::size_t>(needed), L'\0');
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, out.data(), needed) == needed;
}

}  // namespace

// The system's own ANSI code page, the one the 8-bit tags of its users were written in.
unsigned AnsiCodePage() { return ::GetACP(); }

std::string ConvertCodePageToUtf8(std::string_view bytes, unsigned codePage)
{
    std::string out;
    if (bytes.empty()) {
        return out;
    }
    if (!::IsValidCodePage(codePage)) {
        // Without the code page only ASCII is known.
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
            } else {
                out += ReplacementCharacter;
            }
        }
        return out;
    }
    std::wstring wide;
    if (ConvertStrict(bytes, codePage, wide)) {
        return win32::Narrow(wide);
    }
    // Some byte is no character: convert character by character, U+FFFD for each that isn't.
    out.reserve(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const bool lead = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size();
        const std::size_t length = lead ? 2 : 1;
        if (ConvertStrict(bytes.substr(i, length), codePage, wide)) {
            out += win32::Narrow(wide);
            i += length;
        } else {
            out += ReplacementCharacter;
            ++i;
        }
    }
    return out;
}

}  // namespace sonikor::platform
