#include "duredod4/blocks/prime_table.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "duredod4/ports/diagnostics.h"

namespace nd4
{

namespace
{

// A sieve run once while the library loads (about a millisecond), so no lookup ever builds anything.
std::array<int32_t, kTablePrimeCount> MakePrimeTable()
{
    constexpr int32_t limit = kLargestTablePrime + 1;
    std::vector<bool> composite(limit, false);
    for (int32_t i = 2; i * i < limit; ++i)
    {
        if (!composite[i])
        {
            for (int32_t j = i * i; j < limit; j += i)
            {
                composite[j] = true;
            }
        }
    }
    std::array<int32_t, kTablePrimeCount> primes{};
    int32_t count = 0;
    for (int32_t i = 2; i < limit; ++i)
    {
        if (!composite[i])
        {
            if (count < kTablePrimeCount)
            {
                primes[count] = i;
            }
            ++count;
        }
    }
    return primes;
}

const std::array<int32_t, kTablePrimeCount> kPrimes = MakePrimeTable();

} // namespace

int32_t TryToFindFirstPrimeBelowOrEqual(int32_t n) noexcept
{
    if (n > kLargestTablePrime)
    {
        // Reached from processing (a size change), so the line goes out as the library's other lines do.
        char line[160];
        std::snprintf(line, sizeof(line),
                      "Warning: called TryToFindFirstPrimeBelowOrEqual with a value larger than the maximum prime in "
                      "the lookup table: %d\n",
                      n);
        ReportLine(line);
        return kLargestTablePrime;
    }
    if (n < 2)
    {
        return 2;
    }
    // The first entry greater than n, by bisection; the answer is the one before it.
    std::size_t low = 0;
    std::size_t high = kPrimes.size();
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (kPrimes[middle] > n)
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    return kPrimes[low - 1];
}

} // namespace nd4
