/*
 * Hands out the struct's member defaults, zero width included.
 */
#include "gui/indicators/text_style.h"

namespace VoltariumGUI
{

TextStyle MakeDefaultTextStyle()
{
    return TextStyle{};
}

} // namespace VoltariumGUI
