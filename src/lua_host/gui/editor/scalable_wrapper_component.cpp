#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/editor/orx_gui_imp.h"

#include <cmath>

void OrxGUIImp::ScalableWrapperComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void OrxGUIImp::ScalableWrapperComponent::childBoundsChanged(juce::Component* child)
{
    // The scripts resize their component in logical pixels; the window follows the scaled size.
    // While the component is fitted to the window, the window keeps its size.
    if (dynamic_cast<orx::LuaComponent*>(child) != nullptr)
        FollowComponent();
}

bool OrxGUIImp::ScalableWrapperComponent::keyPressed(const juce::KeyPress& key)
{
    // With a component inside focused, the key has been through the editor on its way here already.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused != this)
        return false;
    for (juce::Component* child : getChildren())
        if (auto* editor = dynamic_cast<orx::LuaComponent*>(child))
            return editor->keyPressed(key);
    return false;
}

juce::Rectangle<int> OrxGUIImp::ScalableWrapperComponent::ScaledBounds(float w, float h, float s)
{
    return {0, 0, static_cast<int>(std::trunc(w * s + 0.5f)), static_cast<int>(std::trunc(h * s + 0.5f))};
}
