/*
 * Folds each block's samples into a running minimum and maximum held in atomics, and picks the
 * meter scale from a mode voltage. ProcessBlock alone writes the range; a clear arrives as a flag
 * that the next block consumes. A block that takes no samples adds nothing to the range.
 */
#include "duredod4/modules/level.h"

#include <cmath>

#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/hybrid_input.h"

namespace nd4
{

namespace
{

constexpr float kLedOn = 10.0f;

} // namespace

std::int32_t Level::MilliUnits(float value) noexcept
{
    // Limiting in double before the cast keeps a huge value from overflowing the integer. Halves
    // go up: 0.0625 gives 63, -0.0625 gives -62.
    const double u = std::floor(static_cast<double>(value) * kMilliUnits + 0.5);
    return static_cast<std::int32_t>(LimitTo(u, -static_cast<double>(kRangeLimit), static_cast<double>(kRangeLimit)));
}

void Level::ProcessBlock(std::size_t frames) noexcept
{
    const std::size_t taken = (!IsFed(inSignal) || inSignal.IsFedByValue()) ? 1 : frames;

    const bool changed = inMode.IsFirstRead() || inMode.Peek() != inMode.PreviousPlain();
    const bool unipolar = inMode.Read() >= kUnipolarThreshold;
    if (changed)
    {
        _unipolar.store(unipolar, std::memory_order_relaxed);
    }
    outBipolarLed.Update(unipolar ? 0.0f : kLedOn);
    outUnipolarLed.Update(unipolar ? kLedOn : 0.0f);

    bool hasRange = _hasRange.load(std::memory_order_relaxed);
    // The exchange reads and resets the request in one step, so one clear drops the range once. It
    // is used up even without samples, hence the store before the early return.
    if (_clearRequest.exchange(false, std::memory_order_relaxed))
    {
        hasRange = false;
    }
    if (taken == 0)
    {
        _hasRange.store(hasRange, std::memory_order_relaxed);
        return;
    }

    const float* in = inSignal.Samples();
    std::int32_t lowest = MilliUnits(in[0]);
    std::int32_t highest = lowest;
    for (std::size_t i = 1; i < taken; ++i)
    {
        const std::int32_t u = MilliUnits(in[i]);
        lowest = u < lowest ? u : lowest;
        highest = u > highest ? u : highest;
    }
    if (hasRange)
    {
        const std::int32_t oldLowest = _rangeMin.load(std::memory_order_relaxed);
        const std::int32_t oldHighest = _rangeMax.load(std::memory_order_relaxed);
        lowest = oldLowest < lowest ? oldLowest : lowest;
        highest = oldHighest > highest ? oldHighest : highest;
    }
    _rangeMin.store(lowest, std::memory_order_relaxed);
    _rangeMax.store(highest, std::memory_order_relaxed);
    _hasRange.store(true, std::memory_order_relaxed);
}

} // namespace nd4
