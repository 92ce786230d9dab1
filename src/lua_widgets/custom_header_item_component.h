#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx::ui
{

/** A section title inside a pop-up menu: bold text in the look's header colour. It chooses nothing when clicked.
    The text is the component's name. */
class CustomHeaderItemComponent : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int kHeight = 17;

    explicit CustomHeaderItemComponent(const juce::String& text);

    void paint(juce::Graphics& g) override;
    void getIdealSize(int& idealWidth, int& idealHeight) override;
};

} // namespace orx::ui
