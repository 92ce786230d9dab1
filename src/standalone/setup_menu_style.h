#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** Look of the set-up panel's combo boxes, their pop-up menus and its lists: light grey, flat, thin outlines,
    small triangles, rounded scroll-bar thumbs. */
class SetupMenuStyle : public juce::LookAndFeel_V4
{
public:
    SetupMenuStyle();

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonWidth, int buttonHeight, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    /** The box's text, greyed: what the box names but does not play (a family whose server stopped). */
    void drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
    /** The drop-down lists open inside the form that holds the box, not as windows of their own: a window of its
        own is placed from where the framework believes the dialog is, which lags behind the window manager's
        placing (the list opened beside its box), and leaves its paint on the dialog when the framework misses
        the exposure its closing causes. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
};

} // namespace orx
