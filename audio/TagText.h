#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "audio/Bytes.h"

namespace sonikor {

// Tag values are padded with blanks, zero bytes or control bytes: every byte of 0x20 or less
// counts as padding; bytes of 0x80 and above never do.
std::string_view TrimEnd(std::string_view text) noexcept;
std::string_view Trim(std::string_view text) noexcept;
// Trim of a string's own bytes, without a copy.
void TrimInPlace(std::string& text) noexcept;

// The byte order of UTF-16 text that carries no byte-order mark.
enum class Utf16Order { LittleEndian, BigEndian };

// UTF-16 text as tags store it: an optional byte-order mark (FF FE little-endian, FE FF
// big-endian; without one, unmarked), up to the first 0x0000 unit or the end of bytes, an odd
// last byte dropped, unpaired surrogates as U+FFFD. Gives UTF-8; used (when not null) receives
// the number of bytes taken, the 0x0000 unit included.
std::string DecodeUtf16(ByteSpan bytes, std::size_t* used = nullptr, Utf16Order unmarked = Utf16Order::LittleEndian);

// Text that says it is UTF-8: kept as it is, each byte that begins no valid sequence U+FFFD.
std::string RepairUtf8(std::string_view text);

// The bytes of a value cut short to keep, as UTF-8: all of them, less a character whose lead byte
// is among the last three and whose sequence the cut leaves incomplete.
std::size_t WithoutSplitCharacter(ByteSpan value) noexcept;

}  // namespace sonikor
