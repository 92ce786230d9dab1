#pragma once

// The engine compiled into the standalone program, reached only through its VST2 entry and dispatcher.

#include "platform/vst2/vst2_types.h"
#include "standalone/audio_master_listener.h"

namespace orx
{

/** The product string the host callback gives; the engine takes it as the sign that it runs in the standalone
    program. */
inline constexpr const char* kStandaloneProductString = "ORX Universal Host";

/** The host callback given to the engine. Requests of an engine that carries a listener in `resvd1` go to that
    listener first; then audioMasterVersion answers 2400, audioMasterGetProductString copies the product string and
    answers 1, and everything else answers 0. Requests made while the engine is being built find no listener. */
VstIntPtr standaloneAudioMaster(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt);

/** Creates an engine through VSTPluginMain with standaloneAudioMaster, stores `listener` in its `resvd1` and sends
    effOpen. Null when the engine could not be built. */
AEffect* openEngine(vst::AudioMasterListener* listener);

/** Sends a request to the engine with the defaults every unnamed argument takes. */
inline VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

} // namespace orx
