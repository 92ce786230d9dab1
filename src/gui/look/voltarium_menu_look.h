#pragma once

#include "gui/look/context_menu_look.h"

namespace VoltariumGUI
{

/** The rack's menu look: Roboto Medium 12 from the font cache, light grey text on a dark grey body, a blue
    highlight. One per rack system; its menus borrow it. */
class VoltariumMenuLook : public orx::ui::ContextMenuLook
{
public:
    VoltariumMenuLook();
};

} // namespace VoltariumGUI
