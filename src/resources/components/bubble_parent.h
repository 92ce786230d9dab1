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

/** The component property that marks a component built by the scripts (set to true by its constructor). */
inline constexpr const char* kLuaBuiltComponentProperty = "orx_is_lua_component";

/** Whether a component is a window built by the scripts (it carries the property above), which hosts the bubbles
    of the panels inside it: a bubble there is scaled and clipped with the editor, not laid over it unscaled. */
bool IsLuaBuiltComponent(const juce::Component& component);

} // namespace VoltariumGUI
