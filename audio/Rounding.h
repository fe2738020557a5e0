#pragma once

#include <cmath>
#include <cstdint>

namespace sonikor {

// To the nearest integer, half-way cases to the even neighbour (128.5 gives 128, 129.5 gives
// 130), whatever the floating-point environment says.
inline std::int64_t RoundHalfEven(double value) noexcept
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) {
        ++result;
    }
    return result;
}

// A bit rate in kbit/s as the analysers give it: rounded as above, its low 16 bits.
inline std::uint16_t KbitsValue(double kbits) noexcept
{
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(RoundHalfEven(kbits)) & 0xFFFFu);
}

}  // namespace sonikor
