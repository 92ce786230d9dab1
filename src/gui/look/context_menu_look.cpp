/*
 * Paints pop-up menus and sizes their rows. The size query fixes the row height first, and item
 * painting then fits the highlight, mark, text and shortcut into whatever rectangle the menu
 * passes, clamping widths that would go negative. Painting relies on the state of the graphics
 * context: the colour and opacity chosen near the top of an item carry over to its tick, arrow and
 * text, so the order of those steps matters.
 */
#include "gui/look/context_menu_look.h"

#include <algorithm>

namespace orx::ui
{

namespace
{

constexpr float kCornerSize = 5.0f;
const juce::Colour kFrameColour{0xff808080};
const juce::Colour kSeparatorShadow{0x33000000};
const juce::Colour kSeparatorLight{0x66ffffff};
// Text fills at most this share of its row.
constexpr float kFontToRowHeight = 0.7692308f;
// The text starts after this margin whatever the width of the icon column.
constexpr int kTextMargin = 18;
constexpr int kShortcutMargin = 8;
constexpr float kShortcutFontScale = 0.9f;
constexpr float kShortcutOpacity = 0.65f;

} // namespace

void ContextMenuLook::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    // The inset leaves room for the frame: a 1-pixel stroke is centred on this edge, so half of it
    // falls outside. A window of 100 by 50 gets a body of 98 by 48.
    const juce::Rectangle<float> body(1.0f, 1.0f, static_cast<float>(width - 2), static_cast<float>(height - 2));
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(body, kCornerSize);
    g.setColour(kFrameColour);
    g.drawRoundedRectangle(body, kCornerSize, 1.0f);
}

void ContextMenuLook::DrawSeparator(juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const int h = std::max(area.getHeight(), 0);
    // Kept inside the item: a row of 0 or 1 pixel would otherwise put the line on the row above.
    const int d = std::max(std::min(h / 2 - 1, h), 0);
    const int x = area.getX() + 5;
    const int length = std::max(area.getWidth() - 10, 0);
    // The shadow line comes first and the light line directly below it, each only if the item has
    // a row left for it. With h = 17, d is 7 and the lines fall on rows 7 and 8; with h = 1 only
    // the shadow fits, and with h = 0 both heights are 0.
    const int shadowHeight = std::min(h - d, 1);
    g.setColour(kSeparatorShadow);
    g.fillRect(x, area.getY() + d, length, shadowHeight);
    g.setColour(kSeparatorLight);
    g.fillRect(x, area.getY() + d + shadowHeight, length, std::min(h - d - shadowHeight, 1));
}

void ContextMenuLook::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        DrawSeparator(g, area);
        return;
    }

    const int x = area.getX();
    const int y = area.getY();
    const int h = area.getHeight();
    // Two pixels stay free at the left and right, so an area 100 wide has 96 to share. The icon
    // column, text, arrow and shortcut are all measured from this width.
    const int innerWidth = std::max(area.getWidth() - 4, 0);
    const int innerHeight = std::max(h, 0);

    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(x + 2, y, innerWidth, innerHeight);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // A colour given for the item counts only while the row is not highlighted; over the
        // highlight the text keeps the colour chosen to go with it.
        g.setColour(textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId));
    }
    if (!isActive)
    {
        // This must follow setColour, which would bring back the full alpha of the new colour.
        g.setOpacity(0.3f);
    }

    juce::Font itemFont = getPopupMenuFont();
    // A 17-pixel row allows about 13.08, so a font of 12 stays as it is and one of 14 is reduced.
    // Only this local copy changes, not the look's setting.
    if (itemFont.getHeight() > static_cast<float>(h) * kFontToRowHeight)
    {
        itemFont.setHeight(static_cast<float>(h) * kFontToRowHeight);
    }
    g.setFont(itemFont);

    // With a height of 17 the integer division gives 21, which leaves an icon area of 11 by 7
    // pixels.
    const int iconColumn = std::min(innerHeight * 5 / 4, innerWidth);
    // An icon takes the place of the tick, so a ticked item with an icon shows only the icon.
    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconArea(static_cast<float>(x + 7), static_cast<float>(y + 5),
                                              static_cast<float>(std::max(iconColumn - 10, 0)),
                                              static_cast<float>(innerHeight > 10 ? h - 10 : 0));
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        const juce::Path tick = getTickShape(1.0f);
        const juce::Rectangle<float> tickArea(static_cast<float>(x + 6), static_cast<float>(y + 4), 9.0f,
                                              static_cast<float>(std::max(h - 8, 0)));
        g.fillPath(tick, tick.getTransformToScaleToFit(tickArea, true));
    }

    int remaining = innerWidth - iconColumn;
    if (hasSubMenu)
    {
        const float ascent = itemFont.getAscent();
        // The arrow's slot is half the ascent wide, cut down if the row is too narrow. With an
        // ascent of 11 the slot is 5 pixels and the triangle about 2.75 wide and 5 high.
        const int arrowWidth = std::min(static_cast<int>(ascent * 0.5f), remaining);
        const float arrowX = static_cast<float>(x + 2 + innerWidth - arrowWidth - 3);
        const float centreY = static_cast<float>(y + innerHeight / 2);
        juce::Path arrow;
        arrow.addTriangle(arrowX, centreY - 0.225f * ascent, arrowX, centreY + 0.225f * ascent, arrowX + 0.25f * ascent,
                          centreY);
        g.fillPath(arrow);
        // Taking the slot off the remaining width ends the shortcut 5 pixels before the arrow: its
        // margin is 8, the arrow's is 3.
        remaining -= arrowWidth;
    }

    const int margin = std::min(innerWidth, kTextMargin);
    // The text is limited to one line, and a minimum scale of 0 makes JUCE use its default limit
    // for squeezing long text.
    g.drawFittedText(text, x + 2 + margin, y, innerWidth - margin, innerHeight, juce::Justification::centredLeft, 1,
                     0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The keys a little smaller and dimmer than the item, clear of the menu's edge.
        juce::Font shortcutFont = itemFont;
        shortcutFont.setHeight(itemFont.getHeight() * kShortcutFontScale);
        g.setFont(shortcutFont);
        // setOpacity replaces the alpha instead of multiplying it, so the factor for an inactive
        // row has to be applied again: 0.3 * 0.65 gives 0.195. A highlighted row keeps the opacity
        // of its text.
        if (!isHighlighted)
            g.setOpacity(isActive ? kShortcutOpacity : 0.3f * kShortcutOpacity);
        g.drawText(shortcutKeyText, x + 2 + iconColumn, y, std::max(remaining - kShortcutMargin, 0), innerHeight,
                   juce::Justification::centredRight, true);
    }
}

// The base class measures item widths with this font too, so measuring and painting follow the
// same setting.
juce::Font ContextMenuLook::getPopupMenuFont()
{
    return font;
}

void ContextMenuLook::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // The minimum width applies to separators as well, while their height stays as the base class
    // computed it. Other items lose the computed height, and with it the standard height the
    // caller asked for.
    idealWidth = std::max(idealWidth, minimumItemWidth);
    if (!isSeparator)
    {
        idealHeight = kItemHeight;
    }
}

int ContextMenuLook::getMenuWindowFlags()
{
    return hasShadow ? juce::ComponentPeer::windowHasDropShadow : 0;
}

bool ContextMenuLook::shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options&)
{
    return true;
}

} // namespace orx::ui
