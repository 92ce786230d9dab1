#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx::ui
{

// The look of every pop-up menu: a flat body inside a grey frame with curved corners, compact 17-pixel rows, and
// a tick, submenu arrow and two-tone separator of its own.
//
// The users of the look set its public settings below and the framework's pop-up menu colours: the window
// (PopupMenu::backgroundColourId), the text, and the highlighted text and background.
class ContextMenuLook : public juce::LookAndFeel_V4
{
public:
    ContextMenuLook() = default;

    /** The font of the items; an item too low for it gets it smaller. */
    juce::Font font;
    /** The body inside the frame; the window colour shows only outside the curved corners. */
    juce::Colour backgroundColour{0x00000000};
    bool hasShadow = true;
    /** No item is narrower than this. */
    int minimumItemWidth = 0;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getMenuWindowFlags() override;
    bool shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options& options) override;

    /** Every item but separators is this high. */
    static constexpr int kItemHeight = 17;

private:
    void DrawSeparator(juce::Graphics& g, const juce::Rectangle<int>& area);
};

} // namespace orx::ui
