#include "gui/sketch/sketch_invisible_momentary_button.h"

#include "core/shared_value.h"
#include "gui/sketch/sketch_button_binding.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <exception>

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
    if (!_painter)
    {
        return;
    }
    // The painting function is the panel's code, called from the framework's paint, which must never see an
    // exception.
    try
    {
        _painter(*this, g, highlighted, down, _lastValue);
    }
    catch (const std::exception& error)
    {
        ORX_LOG("%s", error.what());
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
