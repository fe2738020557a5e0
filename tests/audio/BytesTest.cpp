// The bounds-checked reads of file bytes: what lies beyond the span reads as zero.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "audio/Bytes.h"

namespace sonikor {
namespace {

TEST(BigEndian32, ReadsFourBytesAndZeroBeyondTheEnd)
{
    const std::array<std::uint8_t, 6> bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    const struct {
        std::size_t Index;
        std::uint32_t Value;
    } cases[] = {
        {0, 0x12345678}, {2, 0x56789ABC},  // wholly inside, the last one ending at the end
        {3, 0x789ABC00}, {5, 0xBC000000},  // across the end
        {6, 0},          {1000, 0},        // past it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BigEndian32(bytes, c.Index), c.Value) << c.Index;
    }
    EXPECT_EQ(BigEndian32(ByteSpan(), 0), 0u);
}

}  // namespace
}  // namespace sonikor
