/*
 * Adds the mixer's knobs to the output panel. The base constructor loads the definition and sets
 * up the master volume; this one then sets up four gains, four pans and, in an effect build, the
 * dry/wet knob.
 */
#include "modules/panels/stereo_audio_out_with_mixer_gui.h"

#include "core/module_registration.h"
#include "gui/services/module_service_provider.h"
#include "modules/controls/stereo_audio_out_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{
namespace
{

// A null provider counts as a non-effect build. The answer picks both the definition and whether
// dry/wet is set up, so the two agree.
bool IsEffectBuild(const ModuleServiceProvider* provider)
{
    return provider != nullptr && provider->IsEffectBuild();
}

} // namespace

StereoAudioOutWithMixerGUI::StereoAudioOutWithMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : StereoAudioOutGUI(provider, module, IsEffectBuild(provider) ? "mix-4-output-effect" : "mix-4-output")
{
    using Controls = VoltariumModules::StereoAudioOutControls;
    for (unsigned i = 0; i < 4; ++i)
        SetupKnob(*this, Controls::kChannelGain, i);
    for (unsigned i = 0; i < 4; ++i)
        SetupKnob(*this, Controls::kChannelPan, i);
    if (IsEffectBuild(provider))
        SetupKnob(*this, Controls::kDryWet);
}

namespace
{

const Voltarium::ModuleRegistration stereoAudioOutWithMixerGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StereoAudioOutWithMixerGUI>("StereoAudioOut");
});

} // namespace

} // namespace VoltariumGUI
