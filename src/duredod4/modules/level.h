#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Level meter: records the range a signal covers until its panel asks for a fresh range.

    The range is kept in thousandths of a unit (values beyond +-1000 count as +-1000). "inMode" at 2 or more
    selects the unipolar scale, shown on the LEDs and passed on to the panel. "outLevel" is never written.

    The panel reads the range and the scale from the message thread and requests a clear; the values are single
    lock-free atomics, so a read may be one block older or newer and a clear loses at most one block's values. */
class Level final : public Module<Level>
{
public:
    /** Thousandths of a unit per unit. */
    static constexpr double kMilliUnits = 1000.0;
    static constexpr std::int32_t kRangeLimit = 1000000;
    static constexpr float kUnipolarThreshold = 2.0f;

    HybridInputBuffer inSignal{this, "inSignal"};
    InputVar inMode{this, "inMode", 0.0f};
    OutputVar outLevel{this, "outLevel", 0.0f};
    OutputLed outBipolarLed{this, "outBipolarLed", 0.0f};
    OutputLed outUnipolarLed{this, "outUnipolarLed", 0.0f};

    explicit Level(float rate) : Module(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    /** A value in thousandths of a unit, rounded half up and limited to +-1000000. */
    static std::int32_t MilliUnits(float value) noexcept;

    // Panel side.
    std::int32_t RangeMin() const noexcept { return _rangeMin.load(std::memory_order_relaxed); }
    std::int32_t RangeMax() const noexcept { return _rangeMax.load(std::memory_order_relaxed); }
    bool HasRange() const noexcept { return _hasRange.load(std::memory_order_relaxed); }
    bool IsUnipolar() const noexcept { return _unipolar.load(std::memory_order_relaxed); }
    /** The next block starts a new range. */
    void RequestClear() noexcept { _clearRequest.store(true, std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> _rangeMin{0};
    std::atomic<std::int32_t> _rangeMax{0};
    std::atomic<bool> _hasRange{false};
    std::atomic<bool> _clearRequest{false};
    std::atomic<bool> _unipolar{false};

    static_assert(std::atomic<std::int32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
};

} // namespace nd4
