#include "platform/Text.h"

#include <windows.h>

#include "platform/Utf8.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

// The system maps the case of each run of valid UTF-8 (as UTF-16); the bytes between the runs
// are no characters and stay as they are.
std::string MapText(std::string_view text, DWORD flags)
{
    std::string out;
    out.reserve(text.size());
    const auto mapRun = [&](std::string_view run) {
        if (run.empty()) {
            return;
        }
        const std::wstring wide = win32::Widen(run);
        const int length = static_cast<int>(wide.size());
        const int needed = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(), length, nullptr, 0,
                                           nullptr, nullptr, 0);
        std::wstring mapped(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
        if (needed <= 0 || ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(), length, mapped.data(),
                                           needed, nullptr, nullptr, 0) != needed) {
            out += run;  // the system can't map it: kept as it is
            return;
        }
        out += win32::Narrow(mapped);
    };
    std::size_t runStart = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        if (!c.Valid) {
            mapRun(text.substr(runStart, pos - runStart));
            out.push_back(text[pos]);
            runStart = pos + 1;
        }
        pos += c.Length;
    }
    mapRun(text.substr(runStart));
    return out;
}

}  // namespace

std::string LowerCase(std::string_view text) { return MapText(text, LCMAP_LOWERCASE); }
std::string UpperCase(std::string_view text) { return MapText(text, LCMAP_UPPERCASE); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return LowerCase(a) == LowerCase(b); }

}  // namespace sonikor::platform
