#pragma once

namespace nd4
{

/** A light-dependent resistor lit by a lamp, stepped once per block.

    A drive below the threshold T leaves the lamp dark: the resistance relaxes towards 500 megohms in the linear
    domain with the time constant D x 2^(-t / 3), t being the time the lamp has been dark, so the release speeds up
    the longer it lasts. A drive from T up lights it: the target falls along curve A from 8 megohms at T to A's
    minimum at T + 0.2, along curve B to B's minimum at the full-on drive F, and is Rmin from F on. The resistance
    falls to a lower target in the log domain with a 1.5 ms time constant, slower close to the threshold (up to
    51.5 ms). */
class LampResistorCell
{
public:
    /** A skewed mapping of 0..1 onto min..max that passes through mid at 0.5. */
    struct Curve
    {
        float min;
        float range;
        float r;
        float expRMinusOne;

        static Curve Through(float min, float max, float mid) noexcept;
        float At(float x) const noexcept;
    };

    struct Parameters
    {
        Curve a;
        Curve b;
        float threshold;
        float fullOn;
        float minimum;
        float darkTime; ///< D, seconds
    };

    static constexpr float kDark = 500000000.0f;

    /** Dark, with the attack time constant made for 44100 steps per second. */
    explicit LampResistorCell(const Parameters& parameters) noexcept;

    /** One step with drive `a` (volts) at `blockRate` steps per second. */
    void Step(float a, float blockRate) noexcept;

    /** Dark again (after a reset); drive, dark time and time constant stay. */
    void Darken() noexcept { _resistance = kDark; }

    float Resistance() const noexcept { return _resistance; }
    float Drive() const noexcept { return _drive; }
    const Parameters& parameters() const noexcept { return _p; }

private:
    float TargetFor(float a) const noexcept;
    void SetTimeConstant(float tau, float blockRate) noexcept;

    Parameters _p;
    float _blockRate = 44100.0f;
    float _tau = 0.0015f;
    float _resistance = kDark;
    float _coefficient = 0.0f;
    float _drive = 0.0f;
    float _darkSeconds = 0.0f;
};

} // namespace nd4
