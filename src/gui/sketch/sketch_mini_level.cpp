#include "gui/sketch/sketch_mini_level.h"

#include "core/voltarium_module.h"

#include <cstdio>

namespace VoltariumGUI
{

void SketchMiniLevel::SetupControl(void* userData)
{
    if (userData == nullptr)
    {
        std::fputs("SketchMiniLevel::SetupControl: called with NULL userData\n", stderr);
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
        std::fprintf(stderr, "SketchMiniLevel::SetupControl: could not find '%s' in module\n", link.c_str());
    }
}

} // namespace VoltariumGUI
