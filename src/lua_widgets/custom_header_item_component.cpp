/*
 * Draws a menu section title in one line and reports the size the menu should reserve for it. Both
 * paint and getIdealSize take their measures from the current look.
 */
#include "lua_widgets/custom_header_item_component.h"

namespace orx::ui
{

namespace
{
// The font may fill at most 1 / 1.3 of the item's height.
constexpr float kMaximumFontShare = 0.7692308f;
constexpr int kTextLeft = 6;
// Taken off the width as a whole: with the text starting at 6, 10 pixels stay free at the right.
constexpr int kTextMargins = 16;
} // namespace

CustomHeaderItemComponent::CustomHeaderItemComponent(const juce::String& text) : juce::PopupMenu::CustomComponent(false)
{
    setName(text);
}

void CustomHeaderItemComponent::paint(juce::Graphics& g)
{
    auto& look = getLookAndFeel();
    juce::Font font = look.getPopupMenuFont();
    // At the ideal height of 17 the limit is about 13.1; smaller fonts keep their size.
    const float maximumHeight = static_cast<float>(getHeight()) * kMaximumFontShare;
    if (font.getHeight() > maximumHeight)
        font.setHeight(maximumHeight);
    g.setFont(font.boldened());
    g.setColour(look.findColour(juce::PopupMenu::headerTextColourId));
    g.drawFittedText(getName(), kTextLeft, 0, getWidth() - kTextMargins, getHeight(), juce::Justification::centredLeft,
                     1);
}

void CustomHeaderItemComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSize(getName(), false, -1, idealWidth, idealHeight);
    idealHeight = kHeight;
    // A quarter more width, 100 becoming 125, leaves room for the bold text.
    idealWidth += idealWidth / 4;
}

} // namespace orx::ui
