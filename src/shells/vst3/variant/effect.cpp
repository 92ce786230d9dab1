#include "shells/vst3/deliverable.h"

namespace kx4::vst3
{

// Class id: "VST", the engine's VST2 id '1R7A' and "voltarium".
const Deliverable& ThisDeliverable()
{
    static const Deliverable effect{"Voltarium KX-4 Effect",
                                    "Fx",
                                    {0x56535431, 0x52374176, 0x6f6c7461, 0x7269756d},
                                    "Voltarium KX-4 Effect Shared.bin"};
    return effect;
}

} // namespace kx4::vst3
