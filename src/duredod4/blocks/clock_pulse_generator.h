#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nd4
{

/** The clock's gate source: a phase that turns once per pair of pulses, so a cycle holds two pulses. The first
    pulse spans the fraction f = 0.5 + 0.5 x swing of the cycle, the second the rest; each is high for its first
    half. With multiplier m the pulse rate is tempo x m / 60 per second (one pulse per beat at m = 1).

    The gate is decided once per Advance: pulse edges fall on the boundaries of the blocks it is advanced by. */
struct ClockPulseGenerator
{
    double sampleRate;
    double tempo = 120.0;    ///< beats per minute
    double multiplier = 4.0; ///< pulses per beat
    double swing = 0.0;      ///< -0.5 .. 0.5
    double phase = 0.0;      ///< 0 <= phase < 1
    bool justReset = true;
    /** 0 first pulse high, 1 first pulse low, 2 second pulse high, 3 second pulse low. */
    std::int32_t pulseState = 0;
    /** A reset while a pulse was high: the first pulse after it is held low for one advance. */
    bool skipNext = false;

    explicit ClockPulseGenerator(double rate) noexcept : sampleRate(rate) {}

    /** Back to the start of the first pulse. */
    void Reset() noexcept
    {
        if (!justReset && (pulseState == 0 || pulseState == 2))
        {
            skipNext = true;
        }
        pulseState = 0;
        phase = 0.0;
        justReset = true;
    }

    /** Moves on by `frames` samples; returns the gate (true = high) for them. At most one state step is taken per
        call, which holds as long as a call covers less than a quarter of a cycle. */
    bool Advance(std::size_t frames) noexcept
    {
        justReset = false;
        double d = phase + static_cast<double>(frames) * (1.0 / 120.0) * tempo * multiplier / sampleRate;
        const double f = 0.5 + 0.5 * swing;
        switch (pulseState)
        {
        case 0:
            if (d >= 0.5 * f)
                pulseState = 1;
            break;
        case 1:
            if (d >= f)
                pulseState = 2;
            break;
        case 2:
            if (d >= f + 0.25 - 0.25 * swing)
                pulseState = 3;
            break;
        default:
            if (d >= 1.0)
                pulseState = 0;
            break;
        }
        if (d >= 1.0)
        {
            // The same as subtracting 1 until below 1, but bounded for tempos far beyond the knob's range.
            d = std::fmod(d, 1.0);
        }
        phase = d;
        if (skipNext)
        {
            skipNext = false;
            return false;
        }
        return pulseState == 0 || pulseState == 2;
    }
};

} // namespace nd4
