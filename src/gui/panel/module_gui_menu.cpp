// The panel menu. The menu itself belongs with the rack system, whose operations it offers.

#include "gui/panel/module_gui.h"
#include "gui/rack/panel_menu.h"

namespace VoltariumGUI
{

void ModuleGUI::ShowContextMenu(int screenX, int screenY)
{
    ShowPanelMenu(*this, screenX, screenY);
}

void ModuleGUI::HandleMenuOption(int option)
{
    HandlePanelMenuOption(*this, option);
}

} // namespace VoltariumGUI
