// A stand-in engine library for the loader's tests: its VSTPluginMain makes a new AEffect per call and asks the
// host callback for its version, as the real engine does while it is being created.

#include "platform/vst2/vst2_types.h"

#include <atomic>

namespace
{
std::atomic<int> gInstances{0};
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (host(nullptr, 1 /* audioMasterVersion */, 0, 0, nullptr, 0.0f) != kVstVersion)
        return nullptr;
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->uniqueID = ++gInstances;
    return effect;
}
