/*
 * Lets a control refit itself through AdjustBoundsImp and keeps the old rectangle relative to the
 * new origin, from which RestoreBounds works out the way back.
 */
#include "gui/controls/adjustable_bounds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

namespace VoltariumGUI
{

namespace
{

juce::Component& AsComponent(AdjustableBounds* object)
{
    auto* component = dynamic_cast<juce::Component*>(object);
    if (component == nullptr)
        throw std::runtime_error("AdjustableBounds object must be a juce::Component");
    return *component;
}

} // namespace

void AdjustableBounds::AdjustBounds()
{
    if (_applied)
        RestoreBounds();
    juce::Component& component = AsComponent(this);
    const juce::Rectangle<int> before = component.getBounds();
    AdjustBoundsImp();
    const juce::Rectangle<int> after = component.getBounds();
    // The old origin is stored relative to the new one: a position of 10, 20 that becomes 15, 25
    // gives -5, -5, which RestoreBounds adds to get back.
    SetFrame(before.getX() - after.getX(), before.getY() - after.getY(), before.getWidth(), before.getHeight());
    _applied = true;
}

void AdjustableBounds::RestoreBounds()
{
    juce::Component& component = AsComponent(this);
    if (!_applied)
        return;
    _applied = false; // cleared first, so the control's resized() sees it unfitted
    component.setBounds(component.getX() + _frameDx, component.getY() + _frameDy, _frameWidth, _frameHeight);
}

} // namespace VoltariumGUI
