#pragma once

#include "gui/bubble/bubble_look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace VoltariumGUI
{

class ValueFormatter;

/** The speech bubble beside a knob that shows its value while it is dragged: one to three lines, each written
    by a formatter (for example the amount in percent and below it in decibels). The knob owns it, refreshes its
    text on every value change, shows it when a drag starts and hides it when the drag ends. Message thread
    only. */
class ValueBubble : public juce::BubbleComponent
{
public:
    static constexpr const char* kFontFile = "Roboto-Bold.ttf";
    static constexpr float kFontHeight = 10.0f;
    static constexpr juce::uint32 kTextColour = 0xffd1d1cd;

    /** No formatters, no text, no drop shadow. */
    ValueBubble();
    ~ValueBubble() override;

    /** The formatters of the three lines (not owned); the second and third may be null. */
    void SetFormatters(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third);
    /** Rewrites the lines for a value and the knob's normalised position; nothing without a first formatter. */
    void UpdateText(double value, double position);
    /** Shows the bubble beside `target`, inside the nearest scripted window holding it or else its top-level
        window. */
    void ShowNextTo(juce::Component* target);

    const std::string& GetText() const noexcept { return _text; }
    /** The framework's default font until the bubble is first shown. */
    const juce::Font& GetFont() const noexcept { return _font; }

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;

private:
    BubbleLook _look;
    ValueFormatter* _first = nullptr;
    ValueFormatter* _second = nullptr;
    ValueFormatter* _third = nullptr;
    juce::Font _font;
    std::string _text;
};

} // namespace VoltariumGUI
