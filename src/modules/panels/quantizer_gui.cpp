#include "modules/panels/quantizer_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

QuantizerGUI::QuantizerGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false)
{
    LoadGUIDefinition("quantizer", false);
    SetHelpPage("quantizer");
    SetupBubble("inFineTune", &sharedFormatter<Cents5VPerSemitoneFormatter>,
                &sharedFormatter<StandardTuning5VPerSemitoneFormatter>, nullptr);
}

namespace
{

const Voltarium::ModuleRegistration quantizerGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<QuantizerGUI>("Quantizer");
});

} // namespace

} // namespace VoltariumGUI
