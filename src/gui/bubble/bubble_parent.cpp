#include "gui/bubble/bubble_parent.h"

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

bool IsLuaBuiltComponent(const juce::Component& /*component*/)
{
    // No scripted window class exists in this library yet; every bubble goes to the top-level component.
    return false;
}

} // namespace VoltariumGUI
