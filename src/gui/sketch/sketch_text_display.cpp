/*
 * Shows one live module value as text. SetupControl resolves the link to a pointer into the
 * module, ControlTimerTick reads through that pointer and rewrites the text only after a change,
 * and the RefreshText overloads turn the number into text. The module must outlive the display's
 * ticks, because only the pointer is kept.
 */
#include "gui/sketch/sketch_text_display.h"

#include "core/shared_value.h"
#include "core/voltarium_module.h"
#include "gui/formatters/value_formatter.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <exception>
#include <sstream>

namespace VoltariumGUI
{

SketchTextDisplay::SketchTextDisplay(const TextStyle& style) : Text(style) {}

TextStyle SketchTextDisplay::DisplayStyle()
{
    TextStyle style = MakeDefaultTextStyle();
    style.textColour = 0xff000000;
    style.backgroundColour = 0;
    style.fontName = "Roboto-Droid-Medium.ttf";
    style.fontHeight = 12.0f;
    return style;
}

SketchControl& SketchTextDisplay::SetFormatter(ValueFormatter* formatter)
{
    _formatter = formatter;
    RefreshText();
    return *this;
}

void SketchTextDisplay::SetupControl(void* userData)
{
    if (userData == nullptr)
    {
        kx4::os::LogText("SketchTextDisplay::SetupControl: called with NULL userData\n");
        return;
    }
    const std::string& link = GetLink();
    if (link.empty())
    {
        return;
    }
    auto& module = *static_cast<Voltarium::Module*>(userData);
    // A link that names both an input and an output binds to the input.
    _value = module.HasCVInput(link) ? module.GetCVInputValuePointer(link) : module.GetCVOutputValuePointer(link);
}

void SketchTextDisplay::ControlTimerTick()
{
    if (_value == nullptr)
    {
        return;
    }
    // A NaN compares unequal to everything; treat it as unchanged so it does not rebuild the text every tick.
    const float value = Voltarium::LoadShared(*_value);
    if (value < _lastShownValue || value > _lastShownValue)
    {
        // Stored before formatting, so a value whose formatter throws is not retried until it
        // changes.
        _lastShownValue = value;
        RefreshText(value);
    }
}

void SketchTextDisplay::RefreshText()
{
    if (_value == nullptr)
    {
        SetText({});
        return;
    }
    RefreshText(Voltarium::LoadShared(*_value));
}

void SketchTextDisplay::RefreshText(float value)
{
    if (_formatter != nullptr)
    {
        // Called from the control tick, a timer callback of the framework: a failing formatter leaves the text.
        try
        {
            SetText(_formatter->Format(value, 0.0));
        }
        catch (const std::exception& error)
        {
            kx4::os::LogText("SketchTextDisplay: %s\n", error.what());
        }
        return;
    }
    std::ostringstream plain;
    // The classic locale keeps the decimal point a '.' whatever the global locale is; at the
    // default six significant digits 0.123456789 shows as 0.123457.
    plain.imbue(std::locale::classic());
    plain << value;
    SetText(plain.str());
}

} // namespace VoltariumGUI
