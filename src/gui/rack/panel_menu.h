#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel menu: a right press in the top strip of a module panel offers the module's online help, duplicating
// the module (alone or with the cables feeding its inputs) and removing it. Removal and duplication run as
// operations of the panel's rack system and leave one undo step each. Message thread only.

namespace VoltariumGUI
{

class ModuleGUI;

/** Result ids of the panel menu; 0 is a dismissed menu. */
enum PanelMenuOption : int
{
    kPanelMenuDismissed = 0,
    kPanelMenuHelp = 1,
    kPanelMenuRemove = 2,
    kPanelMenuDuplicate = 3,
    kPanelMenuDuplicateWithInputs = 4
};

/** Delivers the menu's result to its panel. The framework owns it once the menu is shown and deletes it after the
    result. A panel deleted while its menu is open (an undo or a patch load replaced the document) gets nothing. */
class ModuleMenuHandler : public juce::ModalComponentManager::Callback
{
public:
    explicit ModuleMenuHandler(ModuleGUI* panel);

    void modalStateFinished(int result) override;

private:
    juce::Component::SafePointer<ModuleGUI> _panel;
};

/** The look of the panel's menus: its rack system's menu look, or null for the framework's own. */
juce::LookAndFeel* GetPanelMenuLook(const ModuleGUI& panel);

/** The menu of a panel, with the rack system's menu look when it has one: help (enabled with a help address),
    then, for a removable panel in a row of a rack system, both duplicate entries (enabled when a copy fits behind
    the row's last panel), then "Remove" (enabled for a removable panel in a row). */
juce::PopupMenu BuildPanelMenu(ModuleGUI& panel);

/** Shows the panel's menu at a screen position and returns at once; the choice arrives later through
    HandlePanelMenuOption. */
void ShowPanelMenu(ModuleGUI& panel, int screenX, int screenY);

/** Carries out a choice of the panel menu. Removal deletes the panel: nothing of it is touched afterwards. */
void HandlePanelMenuOption(ModuleGUI& panel, int option);

} // namespace VoltariumGUI
