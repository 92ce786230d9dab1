// Pictures of every listed panel at 1x and 2x: the panel image with the definition's controls drawn over it in
// their resting state, the way the controls themselves draw (knob pointers at the port's default, LEDs half lit,
// buttons up, displays showing the bound value). They go to screenshots/panels/ for a person to judge.

#include "gui/panel_data/panel_definitions.h"

#include "panel_list.h"

#include "core/module.h"
#include "core/module_factory.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace VoltariumTest
{
namespace
{

/** The pointer of a knob preset: colour, thickness, inner and outer radius fractions, round ends. */
struct Pointer
{
    juce::uint32 colour;
    float thickness;
    // Both ends are fractions of the knob's radius, 0 at the centre and 1 at the rim. The end
    // comes before the start in the table, and it is the inner one wherever the two differ.
    float end;
    float start;
    bool round;
};

// The keys double as the list of knob types: DrawControl() treats a type as a knob when it is
// found here. Equal fractions, as in the modern presets, stand for a dot as wide as the thickness
// instead of a line.
const std::map<std::string, Pointer> kPointers = {
    {"3x-knob-modern", {0xFFEDEDED, 4.0f, 0.73684f, 0.73684f, true}},
    {"2x-knob-modern", {0xFFEDEDED, 4.0f, 0.67857f, 0.67857f, true}},
    {"3x-knob-vintage", {0xFFEDEDED, 2.0f, 0.75f, 0.87f, true}},
    {"2x-knob-vintage", {0xFFEDEDED, 2.0f, 0.77f, 0.84f, true}},
    {"1x-knob-light-grey", {0xFF474747, 1.0f, 0.25f, 0.98f, false}},
    {"1x-knob-dark-grey", {0xFFDDDDDD, 1.0f, 0.25f, 0.98f, false}},
    {"2x-effect-knob", {0xFFDFDFDF, 2.0f, 0.0f, 1.0f, false}},
};

/** Where a bound knob rests, 0 to 1 over its travel. */
float RestingTravel(Voltarium::Module& module, const DefinitionRecord& r)
{
    Voltarium::VarInputDesc* input = module.GetVarInputDesc(r.link);
    if (input == nullptr)
        return 1.0f; // an audio input's attenuator rests at unity, the top of its 0 to 5 range
    // mod counts the slots from 1, with 0 or less meaning the knob of the input itself. An amount
    // of -5 to 5 maps to 0 to 1, so an amount of 0 points the knob straight up.
    if (r.mod > 0)
        return (input->slots[static_cast<std::size_t>(r.mod - 1)].amount + 5.0f) / 10.0f;
    const float minimum = input->HasRange() ? input->minimum : -5.0f;
    const float maximum = input->HasRange() ? input->maximum : 5.0f;
    // The default wins over the current value. Without a range, a default of 2.5 gives (2.5 + 5) /
    // 10 = 0.75 of the travel.
    const float value = input->hasDefault ? input->defaultValue : input->value;
    // An empty or reversed range rests at 0, which also avoids dividing by zero.
    return maximum > minimum ? juce::jlimit(0.0f, 1.0f, (value - minimum) / (maximum - minimum)) : 0.0f;
}

// Expects a type that is in kPointers, as at() throws for others; DrawControl() checks this first.
void DrawKnob(juce::Graphics& g, const DefinitionRecord& r, float travel)
{
    const Pointer& p = kPointers.at(r.type);
    const auto area = juce::Rectangle<float>(r.x, r.y, r.w, r.h);
    const float radius = area.getWidth() * 0.5f;
    // The travel covers 300 degrees, with 0 degrees straight up and positive angles clockwise: 0
    // gives -150, 0.5 gives 0 and 1 gives 150.
    const float angle = juce::degreesToRadians(-150.0f + 300.0f * travel);
    const auto at = [&](float fraction) {
        // Since y grows downwards, the cosine is negated to make angle 0 point up.
        return area.getCentre().translated(std::sin(angle) * radius * fraction, -std::cos(angle) * radius * fraction);
    };
    // A line without length has no direction to stroke, so a dot gets a tiny one and its round
    // caps do the rest.
    const float end = p.end == p.start ? p.end - 0.00001f : p.end;
    const juce::PathStrokeType::EndCapStyle cap = p.round ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt;
    if (r.type == "2x-effect-knob")
    {
        g.setColour(juce::Colour(p.colour));
        g.drawEllipse(area, 3.0f);
        juce::Path outline;
        outline.startNewSubPath(at(p.start));
        outline.lineTo(at(end));
        g.setColour(juce::Colour(0xFF494949));
        // Drawn before the pointer and 4 wider, so the dark colour shows as a border 2 wide on
        // each side of it.
        g.strokePath(outline, juce::PathStrokeType(p.thickness + 4.0f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }
    juce::Path line;
    line.startNewSubPath(at(p.start));
    line.lineTo(at(end));
    g.setColour(juce::Colour(p.colour));
    g.strokePath(line, juce::PathStrokeType(p.thickness, juce::PathStrokeType::curved, cap));
}

// The name comes without the "@2x.png" ending. A file that cannot be read gives an invalid image,
// which JUCE draws as nothing.
juce::Image Bitmap(const std::string& name)
{
    return juce::ImageFileFormat::loadFrom(DataFolder("Bitmaps").getChildFile(juce::String(name) + "@2x.png"));
}

void DrawImage(juce::Graphics& g, const juce::Image& image, float x, float y, float opacity = 1.0f)
{
    g.setOpacity(opacity);
    // The art holds two pixels per panel unit, hence the half scale. Scaling comes before the
    // translation, so x and y stay in panel units and are not halved themselves.
    g.drawImageTransformed(image, juce::AffineTransform::scale(0.5f).translated(x, y));
    // The opacity stays set in the Graphics, so it is put back for whatever is drawn next.
    g.setOpacity(1.0f);
}

// Picks the drawing by the record's type; the first match wins, and a type that matches none of
// the branches leaves no mark on the picture.
void DrawControl(juce::Graphics& g, Voltarium::Module& module, const DefinitionRecord& r, const juce::Font& font)
{
    // The number is how far the bitmap reaches beyond the control's corner, to the left and above:
    // a push button at x 50 is drawn from x 38.
    static const std::map<std::string, std::pair<std::string, float>> buttons = {
        {"push-button-green", {"sketch-push-button-green-modern-up", 12.0f}},
        {"push-button-orange", {"sketch-push-button-orange-modern-up", 12.0f}},
        {"play-button-green-big", {"sketch-play-button-big-up", 9.0f}},
        {"play-button-green-small", {"sketch-play-button-small-up", 8.0f}},
        {"white-key", {"voltarium-kx4-keyboard-white-up", 4.0f}},
        {"black-key", {"voltarium-kx4-keyboard-black-up", 4.0f}},
    };
    static const std::map<std::string, std::string> leds = {
        {"led-2d", "sketch-led-2d-on"},
        {"led-red", "sketch-led-red-modern-on"},
        {"led-orange", "sketch-led-orange-modern-on"},
        {"led-green", "sketch-led-green-modern-on"},
        {"level-led-green", "voltarium-kx4-level-led-green-on"},
        {"level-led-orange", "voltarium-kx4-level-led-orange-on"},
        {"level-led-red", "voltarium-kx4-level-led-red-on"},
    };
    if (kPointers.contains(r.type))
        DrawKnob(g, r, RestingTravel(module, r));
    else if (const auto led = leds.find(r.type); led != leds.end())
        DrawImage(g, Bitmap(led->second), r.x, r.y, 0.6f);
    else if (const auto button = buttons.find(r.type); button != buttons.end())
        DrawImage(g, Bitmap(button->second.first), r.x - button->second.second, r.y - button->second.second);
    else if (r.type.rfind("text-display-", 0) == 0)
    {
        // The link may name an input or an output, so both are tried in turn. If neither exists
        // the display stays blank.
        const float* value = module.GetCVInputValuePointer(r.link);
        if (value == nullptr)
            value = module.GetCVOutputValuePointer(r.link);
        const auto justification = r.type == "text-display-left"    ? juce::Justification::centredLeft
                                   : r.type == "text-display-right" ? juce::Justification::centredRight
                                                                    : juce::Justification::centred;
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawText(value != nullptr ? juce::String(*value, 1) : juce::String(), r.x, r.y, r.w, r.h, justification);
    }
}

// Draws in panel units throughout and leaves the size of the picture to the transform, so the same
// code serves both scales. Later records cover earlier ones where they overlap.
juce::Image DrawPanel(const VoltariumArt::PanelEntry& panel, Voltarium::Module& module, float scale)
{
    const juce::Image background =
        juce::ImageFileFormat::loadFrom(DataFolder("Modules").getChildFile(juce::String(panel.definition) + "@2x.png"));
    // Starts out fully transparent, so a spot that nothing is drawn on keeps alpha 0. The opacity
    // check in the test depends on this.
    juce::Image shot(juce::Image::ARGB, juce::roundToInt(panel.width * scale), juce::roundToInt(panel.height * scale),
                     true);
    juce::Graphics g(shot);
    g.addTransform(juce::AffineTransform::scale(scale));
    DrawImage(g, background, 0.0f, 0.0f);
    juce::MemoryBlock fontData;
    // The typeface is made from the data folder's file, so the displays do not depend on the fonts
    // installed on the machine.
    DataFolder("Fonts").getChildFile("Roboto-Droid-Medium.ttf").loadFileAsData(fontData);
    const juce::Font font =
        juce::Font(juce::Typeface::createSystemTypefaceFor(fontData.getData(), fontData.getSize())).withHeight(12.0f);
    for (const DefinitionRecord& r : ReadDefinition(panel.definition))
        DrawControl(g, module, r, font);
    return shot;
}

TEST(PanelScreenshots, EveryPanelAtOneAndTwiceItsSize)
{
    const juce::File folder = juce::File(VOLTARIUM_SCREENSHOT_DIR).getChildFile("panels");
    ASSERT_TRUE(folder.createDirectory());
    for (const VoltariumArt::PanelEntry& panel : VoltariumArt::GetPanelList())
    {
        // A fresh state for each panel, so no module sees what an earlier one left behind.
        Voltarium::SynthState state(48000.0f);
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(panel.moduleType, state);
        // The pointer is used right below, so a null one ends the whole test and the remaining
        // panels get no picture.
        ASSERT_NE(module, nullptr) << panel.moduleType;
        // DrawPanel() still uses the module after this, so it relies on another holder to keep it
        // alive through both scales.
        module->Release();
        for (const auto& [scale, suffix] : {std::pair{1.0f, "1x"}, std::pair{2.0f, "2x"}})
        {
            const juce::Image shot = DrawPanel(panel, *module, scale);
            // The panel image must fill the picture: an opaque corner pixel shows it was drawn at full size.
            EXPECT_EQ(shot.getPixelAt(shot.getWidth() - 2, shot.getHeight() - 2).getAlpha(), 255) << panel.definition;
            const juce::File file = folder.getChildFile(juce::String(panel.definition) + "-" + suffix + ".png");
            // FileOutputStream appends to a file that exists, so the old picture has to go first.
            file.deleteFile();
            juce::FileOutputStream out(file);
            EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(shot, out))
                << file.getFullPathName();
        }
    }
}

} // namespace
} // namespace VoltariumTest
