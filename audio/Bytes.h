#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonikor {

using ByteSpan = std::span<const std::uint8_t>;

// Bounds-checked reads from a span of file bytes: whatever lies beyond the end reads as zero, so
// a decoder never needs its own length test before a field.
inline std::uint8_t ByteAt(ByteSpan bytes, std::size_t index) noexcept
{
    return index < bytes.size() ? bytes[index] : std::uint8_t{0};
}

// Most significant byte first.
inline std::uint32_t BigEndian32(ByteSpan bytes, std::size_t index) noexcept
{
    if (index < bytes.size() && bytes.size() - index >= 4) {
        // All four inside, as nearly always: one load, without a test a byte.
        return (std::uint32_t{bytes[index]} << 24) | (std::uint32_t{bytes[index + 1]} << 16) |
               (std::uint32_t{bytes[index + 2]} << 8) | std::uint32_t{bytes[index + 3]};
    }
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        value = (value << 8) | ByteAt(bytes, index + k);
    }
    return value;
}

// Whether the bytes at index are exactly text (byte for byte).
inline bool BytesEqual(ByteSpan bytes, std::size_t index, std::string_view text) noexcept
{
    if (index > bytes.size() || text.size() > bytes.size() - index) {
        return false;
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (bytes[index + k] != static_cast<std::uint8_t>(text[k])) {
            return false;
        }
    }
    return true;
}

// The bytes [index, index + count) clamped to the span, as text.
inline std::string_view BytesText(ByteSpan bytes, std::size_t index, std::size_t count) noexcept
{
    if (index >= bytes.size()) {
        return {};
    }
    const std::size_t length = count < bytes.size() - index ? count : bytes.size() - index;
    return {reinterpret_cast<const char*>(bytes.data() + index), length};
}

inline ByteSpan AsBytes(std::string_view text) noexcept
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace sonikor
