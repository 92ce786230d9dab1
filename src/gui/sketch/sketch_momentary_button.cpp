/*
 * Sets the button's image on construction and leaves binding to the shared helper, whose returned
 * variable is not needed here.
 */
#include "gui/sketch/sketch_momentary_button.h"

#include "gui/sketch/sketch_button_binding.h"

namespace VoltariumGUI
{

SketchMomentaryButton::SketchMomentaryButton(const std::string& imageBase, int dx, int dy, int width, int height)
{
    SetImage(imageBase, dx, dy, width, height);
}

void SketchMomentaryButton::SetupControl(void* userData)
{
    BindSketchButton(*this, *this, userData, "SketchMomentaryButton");
}

} // namespace VoltariumGUI
