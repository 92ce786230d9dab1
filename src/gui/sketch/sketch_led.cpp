/*
 * Ties an LED to the module variable its link names, then applies the record's optional compare
 * value.
 */
#include "gui/sketch/sketch_led.h"

#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{

void SketchLed::SetupControl(void* userData)
{
    if (userData == nullptr)
    {
        kx4::os::LogText("SketchLed::SetupControl: called with NULL userData\n");
        return;
    }
    const std::string& link = GetLink();
    if (link.empty())
    {
        return;
    }
    auto& module = *static_cast<Voltarium::Module*>(userData);
    // The order decides which variable wins if a name exists in several groups: LED first, then CV
    // output, then CV input.
    float* value = module.GetLedValuePointer(link);
    if (value == nullptr)
    {
        value = module.GetCVOutputValuePointer(link);
    }
    if (value == nullptr)
    {
        value = module.GetCVInputValuePointer(link);
    }
    if (value != nullptr)
    {
        SetLedValue(value);
    }
    else
    {
        kx4::os::LogText("SketchLed::SetupControl: could not find '%s' in module\n", link.c_str());
    }
    // This runs even when no variable was found. Lists of two or more values leave the compare
    // settings unchanged.
    if (GetValues().size() == 1)
    {
        SetCompareMode(true);
        SetCompareValue(GetValues().front());
        repaint();
    }
}

} // namespace VoltariumGUI
