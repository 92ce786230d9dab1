#include "lua_widgets/closes_with_component.h"

#include <utility>

namespace orx::ui
{

ClosesWithComponent::ClosesWithComponent(juce::Component& owner_, std::function<void()> close_)
    : owner(&owner_), close(std::move(close_))
{
    owner_.addComponentListener(this);
}

ClosesWithComponent::~ClosesWithComponent()
{
    if (auto* component = owner.getComponent())
        component->removeComponentListener(this);
}

void ClosesWithComponent::componentBeingDeleted(juce::Component&)
{
    // `close` usually destroys this tie with its popup, so nothing here is touched after it.
    const auto run = std::move(close);
    close = nullptr;
    if (run)
        run();
}

} // namespace orx::ui
