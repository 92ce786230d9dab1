/*
 * Builds and registers the panels of the two converters between left/right and mid/side. Each
 * loads its own definition, and both open the same help page.
 */
#include "modules/panels/mid_side_gui.h"

#include "core/module_registration.h"

namespace VoltariumGUI
{

LeftRightToMidSideGUI::LeftRightToMidSideGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("lr-ms", false);
    SetHelpPage("mid-side");
}

MidSideToLeftRightGUI::MidSideToLeftRightGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 50, false)
{
    LoadGUIDefinition("ms-lr", false);
    SetHelpPage("mid-side");
}

namespace
{

// One registration object covers both panels; each name has to stay paired with the class for its
// direction.
const Voltarium::ModuleRegistration midSideGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<LeftRightToMidSideGUI>("LeftRightToMidSide");
    factory.RegisterModuleGUI<MidSideToLeftRightGUI>("MidSideToLeftRight");
});

} // namespace

} // namespace VoltariumGUI
