#include "platform/AnsiText.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

constexpr wchar_t Replacement = 0xFFFD;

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

// The system gives the bytes that its code pages leave undefined as C1 controls, and 1255 and
// 1258 as base letters with combining marks; such bytes are no characters, and the text is kept
// composed, as on every other system.
std::string Finish(std::wstring& wide)
{
    for (wchar_t& c : wide) {
        if (c >= 0x80 && c <= 0x9F) {
            c = Replacement;
        }
    }
    const int length = static_cast<int>(wide.size());
    const int needed = ::NormalizeString(NormalizationC, wide.c_str(), length, nullptr, 0);
    if (needed > 0) {
        std::wstring composed(static_cast<std::size_t>(needed), L'\0');
        const int made = ::NormalizeString(NormalizationC, wide.c_str(), length, composed.data(), needed);
        if (made > 0) {
            composed.resize(static_cast<std::size_t>(made));
            return win32::Narrow(composed);
        }
    }
    return win32::Narrow(wide);
}

}  // namespace

// The system's own ANSI code page, the one the 8-bit tags of its users were written in.
unsigned AnsiCodePage() { return ::GetACP(); }

std::string ConvertCodePageToUtf8(std::string_view bytes, unsigned codePage)
{
    if (bytes.empty()) {
        return {};
    }
    if (!::IsValidCodePage(codePage)) {
        codePage = 1252;  // a code page the system doesn't know is read as Western
    }
    std::wstring wide;
    if (ConvertStrict(bytes, codePage, wide)) {
        return Finish(wide);
    }
    // Some byte is no character: convert character by character, U+FFFD for each that isn't.
    std::wstring all;
    all.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const bool lead = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size();
        const std::size_t length = lead ? 2 : 1;
        if (ConvertStrict(bytes.substr(i, length), codePage, wide)) {
            all += wide;
            i += length;
        } else {
            all.push_back(Replacement);
            ++i;
        }
    }
    return Finish(all);
}

}  // namespace sonikor::platform
