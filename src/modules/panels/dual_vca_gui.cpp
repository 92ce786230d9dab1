/*
 * Builds the VCA panel: after loading the layout it gives both amplitude attenuators the same
 * percent and decibel bubble, then sets up the bias knob from its shared declaration.
 */
#include "modules/panels/dual_vca_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/vca_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

DualVCAGUI::DualVCAGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 80, false)
{
    LoadGUIDefinition("dual-vca", false);
    SetHelpPage("vca");
    for (const char* attenuator : {"1x-knob-light-grey:inAmplitude1", "1x-knob-light-grey:inAmplitude2"})
    {
        // These bubbles are attached directly by control name, so no taper or step is set here.
        // The null pointer leaves the third line empty.
        SetupBubble(attenuator, &sharedFormatter<PercentFormatter<nd4::units::LinearScale<5, 1>>>,
                    &sharedFormatter<DecibelsLin5VFormatter>, nullptr);
    }
    using Controls = VoltariumModules::VCAControls;
    SetupKnob(*this, Controls::kBias);
}

namespace
{

const Voltarium::ModuleRegistration dualVcaGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<DualVCAGUI>("VCA2Ch");
});

} // namespace

} // namespace VoltariumGUI
