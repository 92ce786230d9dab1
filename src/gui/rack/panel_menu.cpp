/*
 * Builds a panel's popup menu, shows it without blocking and carries out the choice. The result
 * comes back through a callback object that holds a safe pointer to the panel, because the panel
 * may be gone by then. Everything that changes the rack goes through the panel's provider, and
 * only when that provider is a RackSystem; otherwise those choices do nothing.
 */
#include "gui/rack/panel_menu.h"

#include "gui/look/menu_items.h"
#include "gui/look/voltarium_menu_look.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{
namespace
{

constexpr int kSeparatorHeight = 9;

} // namespace

ModuleMenuHandler::ModuleMenuHandler(ModuleGUI* panel) : _panel(panel) {}

void ModuleMenuHandler::modalStateFinished(int result)
{
    if (ModuleGUI* panel = _panel.getComponent(); panel != nullptr)
    {
        // Must stay the last use of the panel here, since the Remove choice deletes it. A
        // dismissed menu arrives as 0 and is passed on too.
        panel->HandleMenuOption(result);
    }
}

juce::LookAndFeel* GetPanelMenuLook(const ModuleGUI& panel)
{
    const auto* rackSystem = dynamic_cast<const RackSystem*>(panel.GetProvider());
    return rackSystem != nullptr ? rackSystem->GetMenuLook() : nullptr;
}

juce::PopupMenu BuildPanelMenu(ModuleGUI& panel)
{
    juce::PopupMenu menu;
    orx::ui::AddDefaultMenuSpacer(menu);
    if (juce::LookAndFeel* look = GetPanelMenuLook(panel); look != nullptr)
    {
        menu.setLookAndFeel(look);
    }
    auto* rackSystem = dynamic_cast<RackSystem*>(panel.GetProvider());

    menu.addItem(kPanelMenuHelp, "Show Online Help", !panel.GetHelpAddress().empty(), false);

    const Rack* row = rackSystem != nullptr ? rackSystem->FindRackHolding(&panel) : nullptr;
    // A panel that is in no row, or is not removable, gets no duplicate entries and a greyed-out
    // Remove.
    const bool mayChange = row != nullptr && panel.IsRemovable();
    if (mayChange)
    {
        const bool copyFits = row->HasRoomFor(panel.getWidth(), panel.getHeight());
        orx::ui::AddMenuSeparator(menu, kSeparatorHeight);
        menu.addItem(kPanelMenuDuplicate, copyFits ? "Duplicate" : "Duplicate (not enough space!)", copyFits, false);
        // Both entries depend on the same room test; the reason is spelled out on the first one
        // only.
        menu.addItem(kPanelMenuDuplicateWithInputs, "Duplicate (with input connections)", copyFits, false);
    }

    orx::ui::AddMenuSeparator(menu, kSeparatorHeight);
    menu.addItem(kPanelMenuRemove, "Remove", mayChange, false);
    orx::ui::AddDefaultMenuSpacer(menu);
    return menu;
}

void ShowPanelMenu(ModuleGUI& panel, int screenX, int screenY)
{
    juce::PopupMenu menu = BuildPanelMenu(panel);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({screenX, screenY, 0, 0}),
                       new ModuleMenuHandler(&panel));
}

void HandlePanelMenuOption(ModuleGUI& panel, int option)
{
    // Compared as unsigned, so that negative results count as unexpected too.
    if (static_cast<unsigned>(option) > kPanelMenuDuplicateWithInputs)
    {
        // For example, -1 converts to 4294967295, which is above 4 and ends here, while 0 for a
        // dismissed menu passes and reaches the empty default case.
        kx4::os::LogText("ModuleGUI::HandleMenuOption: unexpected menu option %d\n", option);
        return;
    }
    auto* rackSystem = dynamic_cast<RackSystem*>(panel.GetProvider());
    switch (option)
    {
    case kPanelMenuHelp:
        // Tested again because an option can also arrive without going through the menu's disabled
        // entry.
        if (!panel.GetHelpAddress().empty())
        {
            juce::URL(juce::String(panel.GetHelpAddress())).launchInDefaultBrowser();
        }
        break;
    case kPanelMenuRemove:
        if (rackSystem != nullptr)
        {
            // The label is built while the panel still exists; RemoveModule deletes it.
            // RemoveModule records no undo step itself, so Begin and End must enclose it.
            rackSystem->UserModuleOperationBegin("Remove " + panel.GetDisplayName());
            rackSystem->RemoveModule(&panel);
            rackSystem->UserModuleOperationEnd();
        }
        break;
    case kPanelMenuDuplicate:
    case kPanelMenuDuplicateWithInputs:
        if (rackSystem != nullptr)
        {
            // No Begin and End here: DuplicateModule records its own undo step.
            rackSystem->DuplicateModule(&panel, option == kPanelMenuDuplicateWithInputs);
        }
        break;
    default:
        break;
    }
}

} // namespace VoltariumGUI
