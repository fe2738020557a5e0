#pragma once

#include <string>
#include <string_view>

// Text is UTF-8 inside the program and UTF-16 at the Windows API (the W functions).
namespace sonikor::platform::win32 {

// UTF-8 to UTF-16. A surrogate code point in the generalised three-byte form (what Narrow makes
// of an unpaired surrogate in a file name) becomes that surrogate again, so every name the system
// gives comes back byte-exact; any other invalid byte becomes U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate (Windows names may hold one) in the three-byte form.
std::string Narrow(std::wstring_view text);

// Whether the program runs under wine, whose emulation differs from Windows in places.
bool IsWine() noexcept;

}  // namespace sonikor::platform::win32
