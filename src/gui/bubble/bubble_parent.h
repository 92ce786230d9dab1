#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VoltariumGUI
{

/** The component a value bubble of `target` is shown in: the nearest ancestor that `isBubbleHost` accepts (so a
    knob inside a scripted window gets its bubble in that window), else the target's top-level component; null
    for a null target. */
juce::Component* FindBubbleParent(juce::Component* target,
                                  const std::function<bool(const juce::Component&)>& isBubbleHost);

/** Whether a component is a window built by the scripts, which hosts the bubbles of the panels inside it. */
bool IsLuaBuiltComponent(const juce::Component& component);

} // namespace VoltariumGUI
