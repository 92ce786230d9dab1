// Host parameters of the synth build: 34, of which 0-15 and 18-21 drive row-0 modules.

#include "engine/host_parameter_map.h"
#include "engine/host_parameter_names.h"

namespace Voltarium
{

namespace
{

constexpr HostParameterLink kMacros[] = {
    {0, "inValue1"},
    {1, "inValue2"},
    {2, "inValue3"},
    {3, "inValue4"},
};

constexpr HostParameterLink kOutput[] = {
    {4, "inChannelGain1"}, {5, "inChannelPan1"},    {6, "inChannelGain2"},   {7, "inChannelPan2"},
    {8, "inChannelGain3"}, {9, "inChannelPan3"},    {10, "inChannelGain4"},  {11, "inChannelPan4"},
    {12, "inGain"},        {14, "inEffectAmount1"}, {15, "inEffectAmount2"}, {13, "inLimiterPassthrough"},
};

constexpr HostParameterLink kClock[] = {
    {18, "inTempo"},
    {19, "inPlay"},
    {20, "inSwing"},
    {21, "inDiv"},
};

} // namespace

std::span<const HostParameterStep> GetHostParameterSteps()
{
    namespace names = HostParameterNames;
    static const HostParameterStep steps[] = {
        {"Macros4Small", &names::Macros(), kMacros, names::kMacrosMissing},
        {"StereoAudioOut", &names::Output(), kOutput, names::kOutputMissing},
        {"MasterClock", &names::Clock(), kClock, names::kClockMissing},
    };
    return steps;
}

} // namespace Voltarium
