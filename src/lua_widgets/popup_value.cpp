/*
 * Draws a text bubble whose outline is built once, from the style's width and the fixed height.
 * Painting fills that outline, strokes it and puts the text on top. A new text needs a repaint
 * alone, as neither the size nor the outline depends on it.
 */
#include "lua_widgets/popup_value.h"

namespace orx::ui
{

namespace
{
constexpr float kArrowLength = 8.0f;
constexpr float kCornerSize = 5.0f;
constexpr float kArrowBaseWidth = 5.0f;
} // namespace

juce::Path MakePopupBubble(float width, float height)
{
    juce::Path path;
    // For 65 × 25 the body is (8, 1, 56, 23) and the arrow tip is at (0, 12.5).
    path.addBubble({kArrowLength, 1.0f, width - kArrowLength - 1.0f, height - 2.0f}, {0.0f, 0.0f, width, height},
                   {0.0f, height * 0.5f}, kCornerSize, kArrowBaseWidth);
    return path;
}

// The outline takes `style.width`, not the member `width`, which is declared after `bubble` and so
// is not set yet.
PopupValue::PopupValue(const PopupStyle& style)
    : bubble(MakePopupBubble(static_cast<float>(style.width), static_cast<float>(kBubbleHeight))),
      backgroundColour(style.backgroundColour), borderColour(style.borderColour), textColour(style.textColour),
      borderWidth(style.borderWidth), font(style.font), width(style.width)
{
    setSize(width, kBubbleHeight);
    // The corners and the space around the arrow stay unpainted, so what lies behind must be drawn
    // too.
    setOpaque(false);
}

void PopupValue::SetText(const juce::String& newText)
{
    text = newText;
    repaint();
}

void PopupValue::paint(juce::Graphics& g)
{
    g.setColour(backgroundColour);
    g.fillPath(bubble);
    g.setColour(borderColour);
    g.strokePath(bubble, juce::PathStrokeType(borderWidth));
    g.setColour(textColour);
    g.setFont(font);
    g.drawText(text, juce::Rectangle<int>(8, 0, width - 8, getHeight()), juce::Justification::centred, true);
}

} // namespace orx::ui
