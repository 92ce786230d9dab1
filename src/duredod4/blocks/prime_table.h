#pragma once

#include <cstdint>

namespace nd4
{

/** The largest prime not above n, from a table of every prime from 2 to 199999 (17984 of them). Below 2 the
    answer is 2; above 199999 it is 199999, with a warning line on the error stream. */
int32_t TryToFindFirstPrimeBelowOrEqual(int32_t n) noexcept;

/** The table's extent. */
inline constexpr int32_t kLargestTablePrime = 199999;
inline constexpr int32_t kTablePrimeCount = 17984;

} // namespace nd4
