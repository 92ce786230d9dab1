#pragma once

#include "lua_host/formatters/formatter.h"
#include "lua_host/formatters/skew_curve.h"
#include "parameters/host_parameter_scale.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** How one stored parameter value (normalised, 0 to 1) maps to the plain value that the engine and the scripts
    use, and how it is shown.

    A plain range is linear unless its default does not sit in its middle: then an exponential curve puts the
    default at the normalised middle (orx::SkewCurve). A stepped parameter takes whole steps from its minimum to its
    maximum, each an equal share of the normalised range.

    A bipolar parameter mirrors its range around the normalised middle: 0.5 to 1 runs from the minimum to the
    maximum and 0.5 down to 0 from minus the minimum to minus the maximum, so a range of 0 to 12 spans -12 to 12
    with 0 in the middle; stepped, it takes the steps from minus the maximum to the maximum.

    Conversions never give NaN: normalised values are taken within 0 to 1 (NaN as 0), plain values map into 0 to
    1, and a parameter whose minimum equals its maximum stays at its minimum (normalised 0). */
/** What a host is told about a parameter beyond its name and automation flag: the units a musician reads it in
    (over the normalised value, see kx4::parameters::HostParameterScale), its default in those units, the names of
    its steps, whether it is an on/off switch and whether a host lists it. Without a face of its own, a parameter
    reads as its normalised value, or as its steps when stepped. */
struct HostFace
{
    std::string unit;
    kx4::parameters::HostParameterScale scale;
    float defaultValue = 0.0f;
    /** One per step, from the minimum up; empty for a continuous parameter. */
    std::vector<std::string> valueNames;
    /** Two steps, off (the minimum) and on: hosts draw a switch. */
    bool isSwitch = false;
    /** False for a place the engine links to nothing: hosts list it nowhere, though it keeps its index. */
    bool shown = true;
    /** The group hosts may file it under ("Mixer"); empty for none. */
    std::string group;
    /** Given by the scripts, rather than implied by the definition: hosts show its units as the value's text. */
    bool described = false;

    bool operator==(const HostFace&) const = default;
};

class ParameterDefinition
{
public:
    /** Unnamed, linear 0 to 1 with default 0.5, not stepped, not automatable, "generic linear", factor 1. */
    ParameterDefinition();

    /** Takes a new range, flags and display. The revision counts up when anything the conversions or the host's
        lists depend on changes (name, range, default, stepped, canAutomate); the formatter, its factor and the
        value names are taken either way. A null or unknown formatter name gives the default formatter
        (orx::Formatter::Get). minimum, maximum and defaultValue must be finite. A change of the bipolar flag
        counts as a change of the range. */
    void Define(std::string_view name, float minimum, float maximum, float defaultValue, bool stepped, bool canAutomate,
                const char* formatterName, float formatterFactor, std::vector<std::string> valueNames,
                bool bipolar = false);

    /** Takes the face hosts are shown; a changed face counts as a change of the host's lists, unless the change
        that brought it was counted already (a Define just before). The scale must be finite, with its minimum below
        its maximum (checked by the storage). */
    void SetHostFace(HostFace face, bool alreadyCounted = false);
    const HostFace& GetHostFace() const noexcept { return face_; }
    /** The face of a parameter that is given none: its normalised value, or its steps with their value names. */
    HostFace ImpliedFace() const;

    /** The plain value of a normalised one, stepped or not as the parameter is. */
    float ToPlain(float normalised) const noexcept;
    /** The normalised value of a plain one, stepped or not as the parameter is. */
    float ToNormalised(float plain) const noexcept;

    /** The continuous conversions: minimum + range × curve(x), and back. */
    float NormalisedToPlain(float normalised) const noexcept;
    float PlainToNormalised(float plain) const noexcept;
    /** The stepped conversions: a parameter from 0 to 3 has four equal quarters of the normalised range; a plain
        value v maps to (v − minimum) / (maximum − minimum). Bipolar, the steps start at −maximum instead. */
    float SteppedNormalisedToPlain(float normalised) const noexcept;
    float SteppedPlainToNormalised(float plain) const noexcept;

    const std::string& GetName() const noexcept { return name_; }
    float GetMinimum() const noexcept { return minimum_; }
    float GetMaximum() const noexcept { return maximum_; }
    float GetDefault() const noexcept { return default_; }
    bool IsSkewed() const noexcept { return curve_.IsSkewed(); }
    bool IsStepped() const noexcept { return stepped_; }
    bool IsBipolar() const noexcept { return bipolar_; }
    /** The lowest plain value: −maximum when bipolar, else the minimum (for stepped parameters, the first step). */
    float GetLowest() const noexcept { return bipolar_ ? -maximum_ : minimum_; }
    bool CanAutomate() const noexcept { return canAutomate_; }
    const orx::Formatter& GetFormatter() const noexcept { return *formatter_; }
    /** The plain value is multiplied by it before formatting. */
    double GetFormatterFactor() const noexcept { return formatterFactor_; }
    /** Display names of the steps of a stepped parameter, from its minimum up. */
    const std::vector<std::string>& GetValueNames() const noexcept { return valueNames_; }
    /** Counts the definitions that changed the conversions or the host's lists; 0 until the first. */
    std::uint64_t GetRevision() const noexcept { return revision_; }

private:
    std::string name_;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    float default_ = 0.5f;
    double range_ = 1.0;
    orx::SkewCurve curve_;
    const orx::Formatter* formatter_;
    double formatterFactor_ = 1.0;
    std::vector<std::string> valueNames_;
    HostFace face_;
    /** The unipolar curve: minimum + range × curve(x), and back (a plain value below the range maps to 0). */
    double UnipolarToPlain(double normalised) const noexcept;
    double UnipolarToNormalised(double plain) const noexcept;

    bool stepped_ = false;
    bool bipolar_ = false;
    bool canAutomate_ = false;
    std::uint64_t revision_ = 0;
};
