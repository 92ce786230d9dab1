#pragma once

#include <cmath>

// The exponential curve of a range whose default value does not sit in its middle. The curve maps a normalised
// position x (0..1) to the fraction t (0..1) of the range and puts the default at x = 0.5:
//
//     t = (e^(r·x) − 1) / (e^r − 1),   x = ln(1 + t·(e^r − 1)) / r,   r = 2·ln(1/h − 1)
//
// where h is the default's fraction of the range. The parameter definitions use it for their skewed ranges and
// the "percent normal (flex)" formatter to show a value as the position of such a parameter.

namespace orx
{

class SkewCurve
{
public:
    /** Defaults closer to the middle than this (as a fraction of the range) give a straight line. */
    static constexpr float kMiddleTolerance = 1.0e-4f;

    /** A straight line: t = x. */
    SkewCurve() = default;

    /** The curve that puts the default, at fraction h of the range, in the middle. h within the tolerance of 0.5,
        at or beyond either end of the range, or not a number gives the straight line: no curve reaches an end
        of the range at its middle. */
    explicit SkewCurve(double h)
    {
        if (std::fabs(0.5 - h) > static_cast<double>(kMiddleTolerance) && h > 0.0 && h < 1.0)
        {
            r_ = 2.0 * std::log(1.0 / h - 1.0);
            expm1R_ = std::expm1(r_);
        }
    }

    bool IsSkewed() const noexcept { return r_ != 0.0; }
    double GetCurveConstant() const noexcept { return r_; }

    /** Normalised position to fraction of the range. */
    double ToFraction(double x) const noexcept { return IsSkewed() ? std::expm1(r_ * x) / expm1R_ : x; }

    /** Fraction of the range to normalised position; fractions outside 0..1 are taken at the nearer end. */
    double ToPosition(double t) const noexcept
    {
        if (!IsSkewed())
        {
            return t;
        }
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        return std::log1p(t * expm1R_) / r_;
    }

private:
    double r_ = 0.0;
    double expm1R_ = 0.0;
};

} // namespace orx
