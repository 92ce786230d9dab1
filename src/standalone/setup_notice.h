#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The line at the top of the Setup dialog that says why no sound plays: a label whose text wraps at word
    boundaries over as many lines as it needs, in its font and colour, never squeezed or cut short. */
class SetupNotice : public juce::Label
{
public:
    SetupNotice();

    /** The height the text needs at that width. */
    int getHeightForWidth(int width) const;

    void paint(juce::Graphics& g) override;

private:
    juce::TextLayout layoutFor(float width) const;
};

} // namespace orx
