#pragma once

// The one look of the generated art: colours and type sizes shared by the panel backgrounds and the control
// images, so that every panel and control reads as one family.

#include <juce_graphics/juce_graphics.h>

namespace VoltariumArt::Style
{

// Panels: a dark body, a darker title strip, light type.
inline const juce::Colour kPanelTop{0xff2c2e33};
inline const juce::Colour kPanelBottom{0xff222328};
inline const juce::Colour kPanelEdgeLight{0xff44474d};
inline const juce::Colour kPanelEdgeDark{0xff101113};
inline const juce::Colour kTitleStrip{0xff1a1b1e};
inline const juce::Colour kTitleText{0xfff2f2f2};
inline const juce::Colour kLabelText{0xffd8d9dc};
inline const juce::Colour kOutputPlate{0xff40434a};
inline const juce::Colour kOutputLabelText{0xfff4f4f4};
inline const juce::Colour kScrew{0xff55585e};

// Jacks: a bright nut around a black hole.
inline const juce::Colour kJackNutLight{0xffc7cad0};
inline const juce::Colour kJackNutDark{0xff7b7f86};
inline const juce::Colour kJackRim{0xff2a2c30};
inline const juce::Colour kJackHole{0xff08090a};

// Knob bodies under the knobs' own light pointers.
inline const juce::Colour kKnobBodyLight{0xff4a4d54};
inline const juce::Colour kKnobBodyDark{0xff25272b};
inline const juce::Colour kKnobEdge{0xff0d0e10};
inline const juce::Colour kKnobScale{0xff8c9097};

// Displays that show black text.
inline const juce::Colour kDisplayFace{0xffc8d2bd};
inline const juce::Colour kDisplayFrame{0xff0e0f10};

/** Height of the strip at the top of a panel that moves it; the title sits in it. */
inline constexpr float kTitleStripHeight = 27.0f;
inline constexpr float kTitleHeight = 13.0f;
inline constexpr float kLabelHeight = 10.0f;
/** Height of the band a label takes beside its control, and the gap between them. */
inline constexpr float kLabelBand = 11.0f;

} // namespace VoltariumArt::Style
