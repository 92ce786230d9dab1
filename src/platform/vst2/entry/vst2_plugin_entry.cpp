// The exported entry of a VST2 plug-in library. Linked into each plug-in library, which defines
// createEffectInstance; the library's version script exports these two names and nothing else.

#include "platform/os/os_log.h"
#include "platform/vst2/audio_effect.h"

#include <exception>

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);

// A failed construction reaches the host as a null AEffect, the one failure every host understands; an exception
// must not unwind into the host.
extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
    {
        return nullptr;
    }
    try
    {
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    }
    catch (const std::exception& error)
    {
        kx4::os::LogText("The engine instance could not be created: %s\n", error.what());
    }
    catch (...)
    {
        kx4::os::LogText("The engine instance could not be created: unknown exception\n");
    }
    return nullptr;
}

// Older hosts look for `main`. C++ does not allow a function of that name with this signature, so the name is
// given to the same code by the assembler: in plug-in libraries only, since a program has a main of its own.
#if VOLTARIUM_VST2_MAIN_ALIAS
__asm__(".globl main\n\t.type main, @function\n\t.set main, VSTPluginMain");
#endif
