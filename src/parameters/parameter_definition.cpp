/*
 * Converts parameter values between the host's 0 to 1 and the plain units of the engine, and keeps
 * the face and revision that go with the definition. ToPlain and ToNormalised choose the stepped
 * or the continuous pair; the continuous pair folds a bipolar range onto the unipolar curve, which
 * works on fractions of the range. Define sets the range and curve that these conversions read.
 */
#include "parameters/parameter_definition.h"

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

ParameterDefinition::ParameterDefinition() : formatter_(&orx::Formatter::Get(nullptr))
{
    // Set in the body because ImpliedFace reads stepped_ and bipolar_, which are declared, and so
    // initialised, after face_.
    face_ = ImpliedFace();
}

HostFace ParameterDefinition::ImpliedFace() const
{
    HostFace face;
    // A stepped face counts in plain steps, a continuous one in normalised units: a bipolar 0 to
    // 12 with default 6 gives 0.75.
    face.defaultValue = stepped_ ? default_ : static_cast<float>(ToNormalised(default_));
    if (stepped_)
    {
        face.scale.minimum = GetLowest();
        face.scale.maximum = maximum_;
        // From 1 to 3 gives floor(2) + 1 = 3 steps; a bipolar 0 to 3 starts at -3 and gives 7.
        face.scale.steps =
            static_cast<std::int32_t>(std::max(0.0, std::floor(static_cast<double>(maximum_) - GetLowest())) + 1.0);
        face.valueNames = valueNames_;
        // A list of another length could label the wrong steps, so it is dropped.
        if (face.valueNames.size() != static_cast<std::size_t>(face.scale.steps))
            face.valueNames.clear();
    }
    return face;
}

void ParameterDefinition::SetHostFace(HostFace face, bool alreadyCounted)
{
    if (face == face_)
    {
        return;
    }
    face_ = std::move(face);
    if (!alreadyCounted)
    {
        ++revision_;
    }
}

void ParameterDefinition::Define(std::string_view name, float minimum, float maximum, float defaultValue, bool stepped,
                                 bool canAutomate, const char* formatterName, float formatterFactor,
                                 std::vector<std::string> valueNames, bool bipolar)
{
    formatter_ = &orx::Formatter::Get(formatterName);
    formatterFactor_ = static_cast<double>(formatterFactor);
    valueNames_ = std::move(valueNames);

    if (name == name_ && minimum == minimum_ && maximum == maximum_ && defaultValue == default_ &&
        stepped == stepped_ && canAutomate == canAutomate_ && bipolar == bipolar_)
    {
        return;
    }
    name_ = name;
    minimum_ = minimum;
    maximum_ = maximum;
    default_ = defaultValue;
    range_ = static_cast<double>(maximum) - static_cast<double>(minimum);
    // For 20 to 20000 with default 1000 the fraction is 980 / 19980, about 0.049, which the curve
    // places at 0.5. The test avoids dividing by a zero range.
    curve_ = range_ != 0.0 ? orx::SkewCurve((static_cast<double>(defaultValue) - minimum) / range_) : orx::SkewCurve();
    stepped_ = stepped;
    bipolar_ = bipolar;
    canAutomate_ = canAutomate;
    // The stored face is left as it was; a new one arrives only through SetHostFace.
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

double ParameterDefinition::UnipolarToPlain(double normalised) const noexcept
{
    return minimum_ + range_ * curve_.ToFraction(Normalised(normalised));
}

double ParameterDefinition::UnipolarToNormalised(double plain) const noexcept
{
    if (range_ == 0.0)
    {
        return 0.0;
    }
    return Normalised(curve_.ToPosition((plain - minimum_) / range_));
}

float ParameterDefinition::NormalisedToPlain(float normalised) const noexcept
{
    const double x = Normalised(normalised);
    if (!bipolar_)
    {
        return static_cast<float>(UnipolarToPlain(x));
    }
    // For a linear 0 to 12, 0.75 becomes 0.5 on the curve and gives 6, while 0.25 gives -6.
    return static_cast<float>(x >= 0.5 ? UnipolarToPlain(2.0 * x - 1.0) : -UnipolarToPlain(1.0 - 2.0 * x));
}

float ParameterDefinition::PlainToNormalised(float plain) const noexcept
{
    const double v = plain;
    if (!bipolar_)
    {
        return static_cast<float>(UnipolarToNormalised(v));
    }
    if (range_ == 0.0)
    {
        return 0.5f;
    }
    // NaN lands on the middle: the lower half's curve gives it 0.
    return static_cast<float>(v >= 0.0 ? 0.5 + 0.5 * UnipolarToNormalised(v) : 0.5 - 0.5 * UnipolarToNormalised(-v));
}

float ParameterDefinition::SteppedNormalisedToPlain(float normalised) const noexcept
{
    const double lowest = GetLowest();
    const double steps = static_cast<double>(maximum_) - lowest;
    // For 0 to 3, 0.5 gives floor(4 * 0.5) = 2. At 1 the floor gives 4, which is capped at the
    // last step, 3.
    const double step = std::min(std::floor((steps + 1.0) * Normalised(normalised)), steps);
    return static_cast<float>(lowest + step);
}

float ParameterDefinition::SteppedPlainToNormalised(float plain) const noexcept
{
    const double lowest = GetLowest();
    const double steps = static_cast<double>(maximum_) - lowest;
    if (steps == 0.0)
    {
        return 0.0f;
    }
    // For 0 to 3, 2 maps to about 0.667, inside that step's share of 0.5 to 0.75, so it converts
    // back to 2.
    return static_cast<float>(Normalised((static_cast<double>(plain) - lowest) / steps));
}
