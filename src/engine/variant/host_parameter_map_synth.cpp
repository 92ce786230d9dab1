// Host parameters of the synth build: 34, of which 0-15 and 18-21 drive row-0 modules.

#include "engine/host_parameter_map.h"
#include "engine/host_parameter_names.h"
#include "engine/variant/host_parameter_links_synth.h"

namespace Voltarium
{

std::span<const HostParameterStep> GetHostParameterSteps()
{
    namespace names = HostParameterNames;
    namespace links = SynthHostParameterLinks;
    static const HostParameterStep steps[] = {
        {"Macros4Small", &names::Macros(), links::kMacros, names::kMacrosMissing},
        {"StereoAudioOut", &names::Output(), links::kOutput, names::kOutputMissing},
        {"MasterClock", &names::Clock(), links::kClock, names::kClockMissing},
    };
    return steps;
}

} // namespace Voltarium
