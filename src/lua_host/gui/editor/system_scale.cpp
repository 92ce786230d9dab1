// The display's scale and JUCE's global scale, which size and scale the editor.

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_host/gui/editor/orx_gui_imp.h"

float GetSystemDPIScale()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? static_cast<float>(display->scale) : 1.0f;
}

void SetGlobalGUIScale(float scale)
{
    auto& desktop = juce::Desktop::getInstance();
    if (desktop.getGlobalScaleFactor() != scale)
        desktop.setGlobalScaleFactor(scale);
}
