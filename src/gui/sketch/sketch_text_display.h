#pragma once

#include "gui/indicators/text.h"
#include "gui/services/control_timer.h"
#include "gui/sketch/sketch_control.h"

namespace VoltariumGUI
{

/** A text display built from a definition record: it shows the module CV input or output named by its link,
    through its formatter or as a plain number, and refreshes on the control tick when the value changes. */
class SketchTextDisplay : public SketchControl, public Text, public ControlTimer
{
public:
    explicit SketchTextDisplay(const TextStyle& style);

    /** The look of the definition displays: black 12-point text, no background, centred. */
    static TextStyle DisplayStyle();

    std::string GetTypeName() override { return "text"; }
    /** The formatter (not owned; null for a plain number); the text follows at once. */
    SketchControl& SetFormatter(ValueFormatter* formatter) override;
    /** userData is the panel's Voltarium::Module*. An unknown link leaves the display empty, silently. */
    void SetupControl(void* userData) override;
    void ControlTimerTick() override;

private:
    /** The text for the bound value now; empty while unbound. */
    void RefreshText();
    void RefreshText(float value);

    ValueFormatter* _formatter = nullptr;
    const float* _value = nullptr;
    // Far from any module value, so the first tick always writes the text.
    float _lastShownValue = -2.34098e10f;
};

} // namespace VoltariumGUI
