// Host parameters of the effect build: 38. The input module's gain takes index 4 and the output module's dry/wet
// controls 18 and 19, so the output and clock links sit two and four places higher than in the synth build.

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

constexpr HostParameterLink kInput[] = {
    {4, "inGain"},
};

constexpr HostParameterLink kOutput[] = {
    {6, "inChannelGain1"},
    {7, "inChannelPan1"},
    {8, "inChannelGain2"},
    {9, "inChannelPan2"},
    {10, "inChannelGain3"},
    {11, "inChannelPan3"},
    {12, "inChannelGain4"},
    {13, "inChannelPan4"},
    {14, "inGain"},
    {16, "inEffectAmount1"},
    {17, "inEffectAmount2"},
    {15, "inLimiterPassthrough"},
    {18, "inDryWetPassthrough"},
    {19, "inDryWetCurvePassthrough"},
};

constexpr HostParameterLink kClock[] = {
    {22, "inTempo"},
    {23, "inPlay"},
    {24, "inSwing"},
    {25, "inDiv"},
};

} // namespace

std::span<const HostParameterStep> GetHostParameterSteps()
{
    namespace names = HostParameterNames;
    static const HostParameterStep steps[] = {
        {"Macros4Small", &names::Macros(), kMacros, names::kMacrosMissing},
        {"StereoAudioIn", &names::Input(), kInput, names::kInputMissing},
        {"StereoAudioOut", &names::OutputWithDryWet(), kOutput, names::kOutputMissing},
        {"MasterClock", &names::Clock(), kClock, names::kClockMissing},
    };
    return steps;
}

} // namespace Voltarium
