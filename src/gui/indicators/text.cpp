/*
 * Shows a label that can borrow its text from a knob. The knob callbacks go through ShowValue,
 * which changes the visible text and leaves _idleText alone, so the end of a drag can put the idle
 * text back. _dragging is set from the start of a drag to its end and decides whether value
 * changes show. Style changes go through ApplyTextStyle, which hands the stored style to the label
 * base.
 */
#include "gui/indicators/text.h"

#include "gui/formatters/value_formatter.h"
#include "gui/knob/knob_base.h"
#include "resources/data_files/font_factory.h"

namespace VoltariumGUI
{

Text::Text(const TextStyle& style) : juce::Label({}, {}), _textStyle(style)
{
    ApplyTextStyle();
    setSize(_textStyle.width, _textStyle.height);
    setMinimumHorizontalScale(1.0f);
    setBorderSize(juce::BorderSize<int>(0));
}

void Text::ApplyTextStyle()
{
    setFont(*FontFactory::GetFont(_textStyle.fontName, _textStyle.fontHeight, _textStyle.fontStyleFlags));
    setColour(juce::Label::textColourId, juce::Colour(_textStyle.textColour));
    setColour(juce::Label::backgroundColourId, juce::Colour(_textStyle.backgroundColour));
    setJustificationType(juce::Justification(_textStyle.justification));
    repaint();
}

void Text::SetJustification(int flags)
{
    _textStyle.justification = flags;
    ApplyTextStyle();
}

void Text::SetText(const juce::String& text)
{
    setText(text, juce::dontSendNotification);
    _idleText = text;
}

void Text::ShowValue(KnobBase* knob, double value)
{
    if (_formatter != nullptr)
    {
        setText(juce::String(_formatter->Format(value, knob->GetPosition())), juce::dontSendNotification);
        return;
    }
    // The framework's number text has a period whatever the host's locale.
    setText(juce::String(value, 3) + "V", juce::dontSendNotification);
}

void Text::KnobValueChanged(KnobBase* knob, double value)
{
    if (_attachedKnob == nullptr)
        return;
    // Always showing wins over hiding here, so a display hidden for the drag still has the current
    // value when it reappears.
    if (_alwaysShowValue || (_dragging && !_hideWhileDragging))
        ShowValue(knob, value);
}

void Text::KnobDragStarted(KnobBase* knob)
{
    if (_attachedKnob == nullptr)
        return;
    _dragging = true;
    if (_hideWhileDragging)
        setVisible(false);
    else
        ShowValue(knob, knob->GetValue());
}

void Text::KnobDragEnded(KnobBase*)
{
    // Needs no attached knob: a display detached in mid-drag must still become visible or get its
    // idle text back.
    _dragging = false;
    if (_hideWhileDragging)
        setVisible(true);
    else if (!_alwaysShowValue)
        setText(_idleText, juce::dontSendNotification);
}

void Text::mouseDown(const juce::MouseEvent&)
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
    _clickTarget.Push(GetUndoRedoManager(), *this);
}

void Text::paint(juce::Graphics& g)
{
    if (_verticalOffset == 0.0f)
    {
        juce::Label::paint(g);
        return;
    }
    // Restores the graphics state on return, so the shift ends with this paint.
    juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::translation(0.0f, _verticalOffset));
    juce::Label::paint(g);
}

} // namespace VoltariumGUI
