#pragma once

// What the two effects every patch's output passes through share: their stereo audio ports and their registration
// as system modules.

#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "core/module_wrapper.h"

namespace VoltariumModules
{

/** Declares the effect's stereo audio ports, after its knobs: "Out L", "Out R", "In L", "In R". */
template <typename Effect>
void DeclareOutputEffectAudio(Voltarium::Module& module, Effect& dsp)
{
    module.DeclareAudioOutput("Out L", dsp.outAudioLeft);
    module.DeclareAudioOutput("Out R", dsp.outAudioRight);
    module.DeclareAudioInput("In L", dsp.inAudioLeft);
    module.DeclareAudioInput("In R", dsp.inAudioRight);
}

/** Registers an output effect: a system module (collection "_INTERNAL_", category "_SPECIAL_") without display
    or image name, at state version 1. */
template <typename EffectModule>
void RegisterOutputEffect(Voltarium::ModuleFactory& factory, const std::string& typeName)
{
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<EffectModule>, typeName, "", "", "_INTERNAL_",
                               {"_SPECIAL_"}, 1);
}

} // namespace VoltariumModules
