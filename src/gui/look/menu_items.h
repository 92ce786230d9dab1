#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Custom pop-up menu items shared by the rack's menus: an empty spacer and a thin separator line, both of a given
// height. Neither chooses anything when clicked.

namespace orx::ui
{

/** Empty room between menu items. */
class CustomSpacerItemComponent : public juce::PopupMenu::CustomComponent
{
public:
    explicit CustomSpacerItemComponent(int height);

    void getIdealSize(int& idealWidth, int& idealHeight) override;

private:
    int _height;
};

/** A 1-pixel grey line across the middle of its item. */
class CustomSeparatorItemComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr juce::uint32 kLineColour = 0xff808080;

    explicit CustomSeparatorItemComponent(int height);

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;

private:
    int _height;
};

/** Menu spacers and separators carry the item number -1, which is never a result. */
inline constexpr int kCustomItemId = -1;
/** The spacer above the first and below the last item of a menu. */
inline constexpr int kDefaultSpacerHeight = 3;

void AddMenuSpacer(juce::PopupMenu& menu, int height);
void AddDefaultMenuSpacer(juce::PopupMenu& menu);
void AddMenuSeparator(juce::PopupMenu& menu, int height);

} // namespace orx::ui
