#include "shells/vst3/deliverable.h"

namespace kx4::vst3
{

// Class id: "VST", the engine's VST2 id 'XD2R' and "voltarium".
const Deliverable& ThisDeliverable()
{
    static const Deliverable synth{"Voltarium KX-4 Synth",
                                   "Instrument",
                                   {0x56535458, 0x44325276, 0x6f6c7461, 0x7269756d},
                                   "Voltarium KX-4 Synth Shared.bin"};
    return synth;
}

} // namespace kx4::vst3
