/*
 * Draws the combo boxes, pop-up menus and scroll bars of the set-up form when JUCE asks for them.
 * Menus and scroll bars use the fixed colours below, whereas a combo box is painted in the colours
 * set on the box itself, so SetupMenu decides those. The drawing methods keep nothing between
 * calls. The text area and the arrow of a combo box are set in separate methods and have to be
 * changed together, or they overlap.
 */
#include "standalone/setup_menu_style.h"

#include "standalone/setup_fonts.h"

#include <algorithm>

namespace orx
{
namespace
{

const juce::Colour kMenuBackground(238, 238, 238);
const juce::Colour kMenuText(33, 33, 33);
const juce::Colour kMenuHighlight(224, 224, 224);
const juce::Colour kArrow(97, 97, 97);
const juce::Colour kThumb(117, 117, 117);
const juce::Colour kNotPlaying(150, 150, 150);

} // namespace

SetupMenuStyle::SetupMenuStyle()
{
    // The framework's menu item drawing takes its highlight colours from here.
    setColour(juce::PopupMenu::highlightedBackgroundColourId, kMenuHighlight);
    setColour(juce::PopupMenu::highlightedTextColourId, kMenuText);
    setColour(juce::PopupMenu::textColourId, kMenuText);
}

void SetupMenuStyle::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // The thumb's start and size run along the scrolling direction, so they stand for y and height
    // in a vertical bar and for x and width in a horizontal one.
    const juce::Rectangle<int> thumb = vertical ? juce::Rectangle<int>(x, thumbStart, width, thumbSize)
                                                : juce::Rectangle<int>(thumbStart, y, thumbSize, height);
    g.setColour(isMouseOver ? kThumb.brighter(0.25f) : kThumb);
    // One pixel is left free on each side: a bar 10 wide gets a thumb 8 wide, whose ends the
    // radius of 4 makes fully round.
    g.fillRoundedRectangle(thumb.reduced(1).toFloat(), 4.0f);
}

void SetupMenuStyle::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(kMenuBackground);
}

void SetupMenuStyle::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour*)
{
    // The framework's item, with this style's fixed text colour whatever the item asks for.
    LookAndFeel_V4::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                      shortcutKeyText, icon, &kMenuText);
}

void SetupMenuStyle::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // The base is at y1 and the tip at y2, and swapping the two turns the arrow over. At a height
    // of 20 the half width is 6; the up arrow has its base at 12 and its tip at 6, the down arrow
    // the reverse.
    const float x = static_cast<float>(width) * 0.5f;
    const float a = 0.3f * static_cast<float>(height);
    const float y1 = static_cast<float>(height) * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = static_cast<float>(height) * (isScrollUpArrow ? 0.3f : 0.6f);
    juce::Path arrow;
    arrow.addTriangle(x - a, y1, x + a, y1, x, y2);
    g.setColour(kArrow.withAlpha(0.5f));
    g.fillPath(arrow);
}

void SetupMenuStyle::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 2.0f);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    // The half pixel inset centres the one pixel line on whole pixels, so it stays sharp and
    // inside the box. The limits keep the size from going negative in a box smaller than a pixel.
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 2.0f, 1.0f);
    juce::Path arrow;
    // Tied to the right edge: in a box 240 wide it spans x 220 to 230 with its tip at 225. The
    // heights are fixed, and 7 to 13 is the middle of a box 20 high.
    arrow.addTriangle(w - 20.0f, 7.0f, w - 10.0f, 7.0f, w - 15.0f, 13.0f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrow);
}

juce::Font SetupMenuStyle::getComboBoxFont(juce::ComboBox&)
{
    return standaloneFont();
}

juce::PopupMenu::Options SetupMenuStyle::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    juce::PopupMenu::Options options = LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label);
    // A box without a parent keeps the framework's own options.
    if (juce::Component* form = box.getParentComponent())
        options = options.withParentComponent(form);
    return options;
}

juce::Font SetupMenuStyle::getPopupMenuFont()
{
    return standaloneFont();
}

void SetupMenuStyle::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Leaves the right side to the arrow: in a box 240 wide the text area ends at 211, and the
    // arrow starts at 220.
    label.setBounds(1, 2, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void SetupMenuStyle::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour(kNotPlaying);
    g.setFont(getComboBoxFont(box));
    // Taking off the label's border puts this text where the label would draw a selected item's.
    // It stays on one line, and a long name is squeezed down to the label's minimum scale before
    // it is cut short.
    const juce::Rectangle<int> area = label.getBorderSize().subtractedFrom(label.getBounds());
    g.drawFittedText(box.getTextWhenNothingSelected(), area, label.getJustificationType(), 1,
                     label.getMinimumHorizontalScale());
}

} // namespace orx
