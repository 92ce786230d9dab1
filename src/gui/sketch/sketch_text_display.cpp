#include "gui/sketch/sketch_text_display.h"

#include "core/voltarium_module.h"
#include "gui/formatters/value_formatter.h"

#include <cstdio>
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
        std::fputs("SketchTextDisplay::SetupControl: called with NULL userData\n", stderr);
        return;
    }
    const std::string& link = GetLink();
    if (link.empty())
    {
        return;
    }
    auto& module = *static_cast<Voltarium::Module*>(userData);
    _value = module.HasCVInput(link) ? module.GetCVInputValuePointer(link) : module.GetCVOutputValuePointer(link);
}

void SketchTextDisplay::ControlTimerTick()
{
    // A NaN compares unequal to everything; treat it as unchanged so it does not rebuild the text every tick.
    if (_value != nullptr && (*_value < _lastShownValue || *_value > _lastShownValue))
    {
        _lastShownValue = *_value;
        RefreshText();
    }
}

void SketchTextDisplay::RefreshText()
{
    std::string text;
    if (_value != nullptr && _formatter != nullptr)
    {
        text = _formatter->Format(*_value, 0.0);
    }
    else if (_value != nullptr)
    {
        std::ostringstream plain;
        plain.imbue(std::locale::classic());
        plain << *_value;
        text = plain.str();
    }
    SetText(text);
}

} // namespace VoltariumGUI
