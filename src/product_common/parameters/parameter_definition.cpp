/*
 * Converts a parameter between its normalised 0 to 1 position and its plain value. Define stores
 * the limits and derives the range and curve from them; the const conversions read that state and
 * so follow the latest definition. ToPlain and ToNormalised choose a stepped or a curved pair by
 * the same flag, which keeps both directions on one mapping.
 */
#include "product_common/parameters/parameter_definition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

/** A normalised value within 0 to 1; NaN counts as 0. */
double Normalised(double x) noexcept
{
    return x >= 0.0 ? std::min(x, 1.0) : 0.0;
}

} // namespace

ParameterDefinition::ParameterDefinition() : formatter_(&orx::Formatter::Get(nullptr)) {}

void ParameterDefinition::Define(std::string_view name, float minimum, float maximum, float defaultValue, bool stepped,
                                 bool canAutomate, const char* formatterName, float formatterFactor,
                                 std::vector<std::string> valueNames)
{
    // These three are taken over before the comparison below, so a change in them alone takes
    // effect without raising revision_.
    formatter_ = &orx::Formatter::Get(formatterName);
    formatterFactor_ = static_cast<double>(formatterFactor);
    valueNames_ = std::move(valueNames);

    if (name == name_ && minimum == minimum_ && maximum == maximum_ && defaultValue == default_ &&
        stepped == stepped_ && canAutomate == canAutomate_)
    {
        return;
    }
    name_ = name;
    minimum_ = minimum;
    maximum_ = maximum;
    default_ = defaultValue;
    range_ = static_cast<double>(maximum) - static_cast<double>(minimum);
    // A default of 25 within 0 to 100 gives the curve 0.25. An empty range would divide by zero,
    // so it gets the default curve.
    curve_ = range_ != 0.0 ? orx::SkewCurve((static_cast<double>(defaultValue) - minimum) / range_) : orx::SkewCurve();
    stepped_ = stepped;
    canAutomate_ = canAutomate;
    ++revision_;
}

float ParameterDefinition::ToPlain(float normalised) const noexcept
{
    return stepped_ ? SteppedNormalisedToPlain(normalised) : NormalisedToPlain(normalised);
}

float ParameterDefinition::ToNormalised(float plain) const noexcept
{
    return stepped_ ? SteppedPlainToNormalised(plain) : PlainToNormalised(plain);
}

float ParameterDefinition::NormalisedToPlain(float normalised) const noexcept
{
    const double fraction = curve_.ToFraction(Normalised(normalised));
    return static_cast<float>(minimum_ + range_ * fraction);
}

float ParameterDefinition::PlainToNormalised(float plain) const noexcept
{
    if (range_ == 0.0)
    {
        return 0.0f;
    }
    const double fraction = (static_cast<double>(plain) - minimum_) / range_;
    return static_cast<float>(Normalised(curve_.ToPosition(fraction)));
}

float ParameterDefinition::SteppedNormalisedToPlain(float normalised) const noexcept
{
    const double steps = range_;
    // Limits 0 to 3 give four equal bands: 0.5 becomes floor(4 * 0.5) = 2, while 1.0 becomes 4 and
    // is capped at 3.
    const double step = std::min(std::floor((steps + 1.0) * Normalised(normalised)), steps);
    return static_cast<float>(minimum_ + step);
}

float ParameterDefinition::SteppedPlainToNormalised(float plain) const noexcept
{
    if (range_ == 0.0)
    {
        return 0.0f;
    }
    // Step 2 of 0 to 3 gives 0.667, which the stepped inverse takes back to floor(2.67) = 2.
    return static_cast<float>(Normalised((static_cast<double>(plain) - minimum_) / range_));
}
