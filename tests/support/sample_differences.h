#pragma once

// How many samples of a rendering differ from a reference one, for the tests that hold new code to the sound of
// the code it replaced.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kx4::testing
{

/** Counts the first `frames` samples that differ in any bit (any NaN equals any NaN; the zeros' signs count). */
inline std::size_t SampleDifferences(const float* got, const float* want, std::size_t frames)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float a = got[i];
        const float b = want[i];
        count += (std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (a != a && b != b)) ? 0 : 1;
    }
    return count;
}

} // namespace kx4::testing
