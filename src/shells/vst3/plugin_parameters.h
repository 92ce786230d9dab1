#pragma once

// The plug-in's parameter objects beyond the SDK's plain Parameter: one per engine parameter, the hidden parameters
// that stand for a MIDI controller of one channel (their id alone says which), and the program change.

#include "parameters/host_parameter_scale.h"
#include "platform/vst2/vst2_types.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <optional>
#include <string>
#include <vector>

namespace Steinberg::Vst
{

/** How an engine parameter reads in its units, as the engine describes it: the scale over the normalised value
    and the names of its steps. */
struct ParameterFace
{
    kx4::parameters::HostParameterScale scale;
    std::vector<std::string> valueNames;
};

/** Engine parameter `id`: writes go to the engine, the display text is the engine's. */
class GenericParameter final : public Parameter
{
public:
    /** `face`: how the engine describes the parameter; none for an engine that does not. */
    GenericParameter(AEffect* engine, const ParameterInfo& info, std::optional<ParameterFace> face = std::nullopt);

    /** Sends the value to the engine, then stores it as the SDK's parameter does. */
    bool setNormalized(ParamValue value) override;
    /** A described parameter's value in its units; else the engine's display text of its current value, else the
        value with two decimals. */
    void toString(ParamValue value, String128 string) const override;
    /** A step's name, or a number in the parameter's units (a period or a comma before the decimals; a unit after
        it is ignored); false for anything else. */
    bool fromString(const TChar* string, ParamValue& value) const override;

private:
    AEffect* engine_;
    ParameterFace face_;
    bool described_;
};

/** One MIDI controller (0 to 127, 128 channel pressure, 129 pitch bend) of one channel. */
class MidiParameter final : public Parameter
{
public:
    using Parameter::Parameter;
};

/** The program a program-change value selects: its MIDI data byte. */
int ProgramOfValue(ParamValue value) noexcept;

/** The program change, 128 steps. Its text for a value is the engine's name of the program that value selects,
    empty for a program the engine does not have: a host without program lists names its presets so, and skips
    the empty names. */
class ProgramChangeParameter final : public Parameter
{
public:
    ProgramChangeParameter(AEffect* engine, ParamID id);

    void toString(ParamValue value, String128 string) const override;
    /** Texts are never parsed back. */
    bool fromString(const TChar* string, ParamValue& value) const override;

private:
    AEffect* engine_;
};

} // namespace Steinberg::Vst
