#include "resources/components/bubble_parent.h"

namespace VoltariumGUI
{

juce::Component* FindBubbleParent(juce::Component* target,
                                  const std::function<bool(const juce::Component&)>& isBubbleHost)
{
    if (target == nullptr)
    {
        return nullptr;
    }
    for (juce::Component* ancestor = target->getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        if (isBubbleHost(*ancestor))
        {
            return ancestor;
        }
    }
    return target->getTopLevelComponent();
}

bool IsLuaBuiltComponent(const juce::Component& component)
{
    // The scripted component class lives in a library above this one, so it is recognised by its mark.
    return static_cast<bool>(component.getProperties()[kLuaBuiltComponentProperty]);
}

} // namespace VoltariumGUI
