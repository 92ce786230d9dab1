#include "gui/sketch/sketch_invisible_momentary_button.h"

#include "core/shared_value.h"
#include "gui/sketch/sketch_button_binding.h"

namespace VoltariumGUI
{

void SketchInvisibleMomentaryButton::SetupControl(void* userData)
{
    if (const float* target = BindSketchButton(*this, *this, userData, "SketchInvisibleMomentaryButton"))
    {
        _lastValue = Voltarium::LoadShared(*target);
    }
}

void SketchInvisibleMomentaryButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (_painter)
    {
        _painter(*this, g, highlighted, down, _lastValue);
    }
}

void SketchInvisibleMomentaryButton::ControlTimerTick()
{
    MomentaryButton::ControlTimerTick();
    const float* target = static_cast<const float*>(GetAutomatedValue());
    const float value = target != nullptr ? Voltarium::LoadShared(*target) : 0.0f;
    // A NaN compares unequal to everything; treat it as no change so it does not repaint every tick.
    if (value < _lastValue || value > _lastValue)
    {
        _lastValue = value;
        repaint();
    }
}

} // namespace VoltariumGUI
