#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx::ui
{

/** Runs `close` when `owner` is destroyed, unless this tie goes first. Popups are desktop windows of their own; tied to
    the editor that made them, they leave the screen with it instead of floating on without it. */
class ClosesWithComponent : private juce::ComponentListener
{
public:
    ClosesWithComponent(juce::Component& owner, std::function<void()> close);
    ~ClosesWithComponent() override;

    ClosesWithComponent(const ClosesWithComponent&) = delete;
    ClosesWithComponent& operator=(const ClosesWithComponent&) = delete;

private:
    void componentBeingDeleted(juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> owner;
    std::function<void()> close;
};

} // namespace orx::ui
