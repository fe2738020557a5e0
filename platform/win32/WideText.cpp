/*
 * Converts text between UTF-8 and UTF-16 and tells whether wine runs the program. Widen decodes by
 * hand, because it lets surrogate code points through, and AppendUtf16 writes what it decoded.
 * Narrow joins surrogate pairs and passes each code point to AppendUtf8.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdint>

#include "platform/Utf8.h"

namespace sonikor::platform::win32 {
namespace {

constexpr wchar_t Replacement = 0xFFFD;

void AppendUtf16(std::wstring& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<wchar_t>(code));
    } else {
        // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
        code -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    }
}

}  // namespace

std::wstring Widen(std::string_view text)
{
    std::wstring out;
    // No sequence yields more units than it has bytes, so this room is enough.
    out.reserve(text.size());
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t lead = byte(i);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1Fu, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07u, minimum = 0x10000;
        }
        // The length is checked first, so the loop never reads past the end; a lead byte outside
        // the ranges above left it 0.
        bool valid = length != 0 && text.size() - i >= length;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xC0u) == 0x80u;
            code = (code << 6) | (byte(i + k) & 0x3Fu);
        }
        // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Only one byte is
        // passed over, so E2 82 41 gives two replacements and then "A".
        if (!valid || code < minimum || code > 0x10FFFF) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        AppendUtf16(out, code);
        i += length;
    }
    return out;
}

std::string Narrow(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<char32_t>(text[i]);
        // A high surrogate without a low one after it falls through and is written alone; the next
        // unit is then looked at by itself.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

bool IsWine() noexcept
{
    // This takes no reference to the module, so there is nothing to free.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace sonikor::platform::win32
