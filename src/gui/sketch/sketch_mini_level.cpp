/*
 * Points a level meter at a module LED variable. CV inputs and outputs are not searched here,
 * unlike for the LED control, so a link naming only one of those is logged as not found.
 */
#include "gui/sketch/sketch_mini_level.h"

#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{

void SketchMiniLevel::SetupControl(void* userData)
{
    if (userData == nullptr)
    {
        kx4::os::LogText("SketchMiniLevel::SetupControl: called with NULL userData\n");
        return;
    }
    const std::string& link = GetLink();
    if (link.empty())
    {
        return;
    }
    if (float* value = static_cast<Voltarium::Module*>(userData)->GetLedValuePointer(link))
    {
        SetLevelValue(value);
    }
    else
    {
        kx4::os::LogText("SketchMiniLevel::SetupControl: could not find '%s' in module\n", link.c_str());
    }
}

} // namespace VoltariumGUI
