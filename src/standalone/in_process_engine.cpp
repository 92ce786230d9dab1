/*
 * Builds the engine inside this process and answers its host requests; the two functions meet in
 * the effect's `resvd1`, which one fills and the other reads back as the listener's address.
 */
#include "standalone/in_process_engine.h"

#include "platform/vst2/vst2_opcodes.h"

#include <cstring>

// The engine's entry, compiled into this program.
extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

namespace orx
{

VstIntPtr standaloneAudioMaster(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (effect != nullptr && effect->resvd1 != 0)
    {
        // A zero answer counts as unhandled and falls through to the defaults below, so a listener
        // cannot answer 0 to the version request.
        auto* listener = reinterpret_cast<vst::AudioMasterListener*>(effect->resvd1);
        if (const VstIntPtr answer = listener->audioMasterRequest(effect, opcode, index, value, ptr, opt))
            return answer;
    }
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetProductString:
        if (ptr == nullptr)
            return 0;
        // The count includes the terminating null: 18 characters make 19 bytes, which `ptr` must
        // have room for.
        std::memcpy(ptr, kStandaloneProductString, std::strlen(kStandaloneProductString) + 1);
        return 1;
    default:
        return 0;
    }
}

AEffect* openEngine(vst::AudioMasterListener* listener)
{
    AEffect* effect = VSTPluginMain(&standaloneAudioMaster);
    if (effect == nullptr)
        return nullptr;
    // Stored before effOpen, so that requests made during opening already reach the listener.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(listener);
    dispatch(effect, effOpen);
    return effect;
}

} // namespace orx
