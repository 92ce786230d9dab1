// Host parameters of the effect build: 38. The input module's gain takes index 4 and the output module's dry/wet
// controls 18 and 19, so the output and clock links sit two and four places higher than in the synth build.

#include <array>

#include "engine/host_parameter_map.h"
#include "engine/host_parameter_names.h"
#include "engine/variant/host_parameter_links_synth.h"

namespace Voltarium
{

namespace
{

namespace synth = SynthHostParameterLinks;

constexpr HostParameterLink kInput[] = {
    {4, "inGain"},
};

constexpr auto kOutput = synth::Shifted(synth::kOutput, 2,
                                        std::array<HostParameterLink, 2>{{
                                            {18, "inDryWetPassthrough"},
                                            {19, "inDryWetCurvePassthrough"},
                                        }});

constexpr auto kClock = synth::Shifted(synth::kClock, 4);

} // namespace

std::span<const HostParameterStep> GetHostParameterSteps()
{
    namespace names = HostParameterNames;
    static const HostParameterStep steps[] = {
        {"Macros4Small", &names::Macros(), synth::kMacros, names::kMacrosMissing},
        {"StereoAudioIn", &names::Input(), kInput, names::kInputMissing},
        {"StereoAudioOut", &names::OutputWithDryWet(), kOutput, names::kOutputMissing},
        {"MasterClock", &names::Clock(), kClock, names::kClockMissing},
    };
    return steps;
}

} // namespace Voltarium
