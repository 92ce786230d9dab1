/*
 * Builds fixed-height rows for pop-up menus. The components report a wanted size, and the
 * separator then paints across whatever width it is finally given. The helper functions pass each
 * new component to the menu, which owns it from then on.
 */
#include "gui/look/menu_items.h"

#include <memory>

namespace orx::ui
{
namespace
{

// Narrow enough never to widen a menu.
constexpr int kIdealWidth = 3;

} // namespace

// The false turns off the base class's automatic triggering, so a click on the item does not pick
// it.
CustomSpacerItemComponent::CustomSpacerItemComponent(int height)
    : juce::PopupMenu::CustomComponent(false), _height(height)
{}

void CustomSpacerItemComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = kIdealWidth;
    idealHeight = _height;
}

CustomSeparatorItemComponent::CustomSeparatorItemComponent(int height)
    : juce::PopupMenu::CustomComponent(false), _height(height)
{}

void CustomSeparatorItemComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = kIdealWidth;
    idealHeight = _height;
}

void CustomSeparatorItemComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(kLineColour));
    // The actual width is used here because the ideal one is only 3 pixels. In an item 5 high the
    // line falls on row 2.
    g.fillRect(0, getHeight() / 2, getWidth(), 1);
}

void AddMenuSpacer(juce::PopupMenu& menu, int height)
{
    menu.addCustomItem(kCustomItemId, std::make_unique<CustomSpacerItemComponent>(height), nullptr);
}

void AddDefaultMenuSpacer(juce::PopupMenu& menu)
{
    AddMenuSpacer(menu, kDefaultSpacerHeight);
}

void AddMenuSeparator(juce::PopupMenu& menu, int height)
{
    menu.addCustomItem(kCustomItemId, std::make_unique<CustomSeparatorItemComponent>(height), nullptr);
}

} // namespace orx::ui
