#include "modules/panels/stereo_audio_out_with_mixer_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/services/module_service_provider.h"

namespace VoltariumGUI
{
namespace
{

bool IsEffectBuild(const ModuleServiceProvider* provider)
{
    return provider != nullptr && provider->IsEffectBuild();
}

} // namespace

StereoAudioOutWithMixerGUI::StereoAudioOutWithMixerGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : StereoAudioOutGUI(provider, module, IsEffectBuild(provider) ? "mix-4-output-effect" : "mix-4-output")
{
    for (unsigned i = 0; i < 4; ++i)
        SetupBubbleIndexed("inChannelGain", i, &sharedFormatter<DecibelsLin5VFormatter>, nullptr, nullptr);
    for (unsigned i = 0; i < 4; ++i)
        SetupBubbleIndexed("inChannelPan", i, &sharedFormatter<PanFormatter>, nullptr, nullptr);
    if (IsEffectBuild(provider))
    {
        SetupBubble("inDryWetPassthrough", &sharedFormatter<PercentFormatter<nd4::units::LinearScale<10, 1>>>, nullptr,
                    nullptr);
    }
}

namespace
{

const Voltarium::ModuleRegistration stereoAudioOutWithMixerGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<StereoAudioOutWithMixerGUI>("StereoAudioOut");
});

} // namespace

} // namespace VoltariumGUI
