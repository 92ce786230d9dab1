/*
 * Turns a drive voltage into a resistance that lags behind it, one step per block. Each step picks
 * a target from the drive, then moves the stored resistance towards it with a smoothing
 * coefficient that is recomputed only when the time constant or block rate changes.
 */
#include "duredod4/blocks/lamp_resistor_cell.h"

#include <algorithm>
#include <cmath>

namespace nd4
{

namespace
{

constexpr float kAttack = 0.0015f;
constexpr float kSlowAttackExtra = 0.05f;
constexpr float kCurveASpan = 0.2f;

} // namespace

LampResistorCell::Curve LampResistorCell::Curve::Through(float min, float max, float mid) noexcept
{
    const float range = max - min;
    const float h = (mid - min) / range;
    // Makes At(0.5) equal mid, which must lie strictly between min and max but not halfway, where
    // r would be 0. For 0, 10 and 2: h = 0.2, r = 2 ln 4, and At(0.5) = 10 x 3 / 15 = 2.
    const float r = 2.0f * std::log(1.0f / h - 1.0f);
    return {min, range, r, std::expm1(r)};
}

float LampResistorCell::Curve::At(float x) const noexcept
{
    return min + range * std::expm1(r * x) / expRMinusOne;
}

LampResistorCell::LampResistorCell(const Parameters& parameters) noexcept : _p(parameters)
{
    // The default _tau already equals kAttack, so without this call Step could see no change and
    // keep the coefficient of 0, an instant jump.
    SetTimeConstant(kAttack, 44100.0f);
}

void LampResistorCell::SetTimeConstant(float tau, float blockRate) noexcept
{
    _blockRate = blockRate;
    _tau = tau;
    _coefficient = tau > 0.000001f ? std::exp(-1.0f / (tau * blockRate)) : 0.0f;
}

float LampResistorCell::TargetFor(float a) const noexcept
{
    const float t = _p.threshold;
    float target = _p.minimum;
    if (a < t + kCurveASpan)
    {
        target = _p.a.At(1.0f + 5.0f * (t - a));
    }
    else if (a < _p.fullOn)
    {
        // Runs from 1 at the end of curve A down to 0 at full-on; the branch conditions keep the
        // divisor positive.
        target = _p.b.At((_p.fullOn - a) / (_p.fullOn - t - kCurveASpan));
    }
    return std::max(target, _p.minimum);
}

void LampResistorCell::Step(float a, float blockRate) noexcept
{
    _drive = a;
    if (blockRate != _blockRate)
    {
        SetTimeConstant(_tau, blockRate);
    }

    float target = kDark;
    float exponent = 0.0f;
    if (a < _p.threshold)
    {
        _darkSeconds += 1.0f / blockRate;
        exponent = _darkSeconds * -0.33333334f;
    }
    else
    {
        target = TargetFor(a);
        _darkSeconds = 0.0f;
    }

    if (_resistance == target)
    {
        return;
    }
    if (_resistance < target)
    {
        // Darkening: a linear approach to the dark resistance, stopped at the target.
        const float tau = _p.darkTime * std::exp2(exponent);
        if (tau != _tau)
        {
            SetTimeConstant(tau, blockRate);
        }
        const float c = _coefficient;
        // Aiming at kDark rather than the target lets a dimmed but lit cell reach its target in
        // finite time.
        _resistance = std::min(c * _resistance + (1.0f - c) * kDark, target);
        return;
    }
    // Brightening: a log-domain approach, slower near the threshold.
    const float above = a - _p.threshold;
    const float tau = above > 1.0f ? kAttack : kAttack + kSlowAttackExtra * (1.0f - above) * (1.0f - above);
    if (tau != _tau)
    {
        SetTimeConstant(tau, blockRate);
    }
    const float c = _coefficient;
    // Mixing logarithms needs both resistances above 0; with c = 0.5, 1 megohm and 10 kilohms give
    // 100 kilohms.
    const float mixed = c * std::log(_resistance) + (1.0f - c) * std::log(target);
    _resistance = static_cast<float>(std::exp(static_cast<double>(mixed)));
}

} // namespace nd4
