// The panel menu. The menu itself belongs with the rack system, whose operations it offers.

#include "gui/panel/module_gui.h"

namespace VoltariumGUI
{

void ModuleGUI::ShowContextMenu(int /*screenX*/, int /*screenY*/) {}

void ModuleGUI::HandleMenuOption(int /*option*/) {}

} // namespace VoltariumGUI
