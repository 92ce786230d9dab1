#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kx4::testing
{

/** The first component of type `T` in the tree from `root` down (`root` included, depth first), or null. */
template <typename T>
T* FindComponent(juce::Component& root)
{
    if (auto* found = dynamic_cast<T*>(&root))
        return found;
    for (juce::Component* child : root.getChildren())
        if (auto* found = FindComponent<T>(*child))
            return found;
    return nullptr;
}

} // namespace kx4::testing
