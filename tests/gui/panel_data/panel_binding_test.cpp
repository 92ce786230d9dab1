// Every listed panel definition against a real module of its type: each control names a port that its kind of
// control binds to, lies inside the panel without covering another, and every image it loads exists in the build
// tree's data folders.

#include "gui/panel_data/panel_definitions.h"

#include "control_images.h"
#include "panel_list.h"

#include "core/module.h"
#include "core/module_factory.h"
#include "resources/data_files/font_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

namespace VoltariumArt
{
// Names the panel in test output instead of dumping its bytes.
void PrintTo(const PanelEntry& panel, std::ostream* out)
{
    *out << panel.definition;
}
} // namespace VoltariumArt

namespace VoltariumTest
{
namespace
{

using VoltariumArt::PanelEntry;

// The control type names the control factory makes.
const std::set<std::string> kControlTypes = {"led-2d",
                                             "led-red",
                                             "led-orange",
                                             "led-green",
                                             "level-led-green",
                                             "level-led-orange",
                                             "level-led-red",
                                             "push-button-invisible",
                                             "placeholder",
                                             "jack-orange",
                                             "jack-blue",
                                             "jack-grey",
                                             "push-button-green",
                                             "push-button-orange",
                                             "play-button-green-big",
                                             "play-button-green-small",
                                             "3x-knob-modern",
                                             "2x-knob-modern",
                                             "3x-knob-vintage",
                                             "2x-knob-vintage",
                                             "1x-knob-light-grey",
                                             "1x-knob-dark-grey",
                                             "2x-effect-knob",
                                             "white-key",
                                             "black-key",
                                             "text-display-center",
                                             "text-display-right",
                                             "text-display-left",
                                             "mini-level-green-positive",
                                             "mini-level-green-negative",
                                             "mini-level-green-bipolar",
                                             "mini-level-orange-positive",
                                             "mini-level-orange-negative",
                                             "mini-level-orange-bipolar",
                                             "mini-level-red-positive",
                                             "mini-level-red-negative",
                                             "mini-level-red-bipolar"};

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

/** Why the record does not bind to the module the way its kind of control binds; empty when it does. */
std::string BindingFault(Voltarium::Module& m, const DefinitionRecord& r)
{
    // The link is looked up in the module's port tables first; the control type then decides which
    // of the results count. The first rule that applies returns, so later rules can rely on a link
    // that is not empty and a modulation number in range.
    const std::string& t = r.type;
    const bool cvIn = m.GetCVInputs().Has(r.link);
    const bool audioIn = m.GetAudioInputs().Has(r.link);
    const bool midiIn = m.GetMidiInputs().Has(r.link);
    const bool cvOut = m.GetCVOutputs().Has(r.link);
    const bool anyOut = cvOut || m.GetAudioOutputs().Has(r.link) || m.GetMidiOutputs().Has(r.link);
    const bool led = m.GetLeds().Has(r.link);
    // Placeholders leave before the link check because they need no port.
    if (t == "placeholder")
        return {};
    if (r.link.empty())
        return "is bound to nothing";
    // Modulation numbers run from 0 to 4, and a number above 0 needs a CV input to belong to. So 5
    // fails for any link, and 1 fails for a link that is just an audio input.
    if (r.mod < 0 || r.mod > 4 || (r.mod > 0 && !cvIn))
        return "names a modulation input the module lacks";
    if (StartsWith(t, "jack-"))
    {
        // The prefix of the port name sets the direction a socket must have, and the port must
        // then exist in a table of that direction. An input socket may be of any of the three
        // signal kinds.
        if (StartsWith(r.link, "in"))
            return cvIn || audioIn || midiIn ? "" : "names no input";
        // hasMod is tested apart from the number: a record that carries a modulation entry of 0
        // passes the range check above but is still refused on an output.
        if (StartsWith(r.link, "out"))
            return anyOut && !r.hasMod ? "" : "names no output";
        return "names neither an input nor an output";
    }
    // The word is searched for anywhere because these types start with a size, as in
    // "3x-knob-modern". An audio input is accepted too, but only without modulation.
    if (t.find("knob") != std::string::npos && t != "white-key" && t != "black-key")
        return cvIn || (audioIn && r.mod == 0) ? "" : "names no CV input or audio input";
    // These names do not contain "led-", so the next rule would not catch them. Unlike the lamps
    // there, they accept nothing but an LED.
    if (StartsWith(t, "mini-level-"))
        return led ? "" : "names no LED";
    // Found anywhere in the name, so both "led-2d" and "level-led-red" are covered. Such a lamp
    // may show a CV port directly instead of an LED.
    if (t.find("led-") != std::string::npos)
        return led || cvOut || cvIn ? "" : "names no LED, CV output or CV input";
    if (StartsWith(t, "text-display-"))
        return cvIn || cvOut ? "" : "names no CV input or output";
    // A type that matched no rule also ends here, and with a CV input it would pass; the caller
    // checks the type name separately against kControlTypes.
    return cvIn ? "" : "names no CV input"; // push buttons, play buttons and keys
}

// Holds no state; it lets the two parameterised tests below share one list of panels.
class PanelData : public testing::TestWithParam<PanelEntry>
{};

TEST_P(PanelData, EveryControlBindsAPortOfARealModuleAndFitsThePanel)
{
    const PanelEntry& panel = GetParam();
    Voltarium::SynthState state(48000.0f);
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(panel.moduleType, state);
    ASSERT_NE(module, nullptr) << panel.moduleType;
    // This gives up the creator's reference. The checks below still use the module, so they rely
    // on the synth state holding it, and the state has to outlive them.
    module->Release();

    const auto records = ReadDefinition(panel.definition);
    const juce::Rectangle<int> area(0, 0, panel.width, panel.height);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const DefinitionRecord& r = records[i];
        const std::string where = panel.definition + " record " + std::to_string(i + 1) + " (" + r.id + ")";
        // Expectations rather than assertions are used in this loop, so one run reports the faults
        // of all the records and not just the first. Record numbers in the messages count from 1.
        EXPECT_TRUE(kControlTypes.contains(r.type)) << where << ": unknown type " << r.type;
        const std::string fault = BindingFault(*module, r);
        EXPECT_EQ(fault, "") << where << " " << r.type << " '" << r.link << "' " << fault;

        const juce::Rectangle<int> bounds(r.x, r.y, r.w, r.h);
        // The whole box must fit, and touching the edge is allowed: on a panel 120 wide, x 100
        // with width 20 passes and width 21 fails.
        EXPECT_TRUE(area.contains(bounds)) << where << " lies outside the panel";
        // A title of "-" exempts a panel from this check. On the others the top 27 points stay
        // free, so a control at y 26 fails and one at 27 passes.
        if (panel.title != "-")
        {
            EXPECT_GE(r.y, 27) << where << " covers the title strip";
        }
        // Comparing with earlier records alone tests each pair once, 6 pairs for 4 records, and
        // names the later record as the one that covers.
        for (std::size_t j = 0; j < i; ++j)
        {
            const DefinitionRecord& o = records[j];
            // Boxes that merely share an edge do not intersect: one from x 10 with width 20 may be
            // followed by one at x 30.
            EXPECT_FALSE(bounds.intersects(juce::Rectangle<int>(o.x, o.y, o.w, o.h)))
                << where << " covers " << o.id << " of the same panel";
        }
    }
}

TEST_P(PanelData, EveryImageThePanelLoadsExists)
{
    const PanelEntry& panel = GetParam();
    // The panel's own picture lies beside its definition in Modules, while the control pictures
    // checked further down come from Bitmaps.
    const juce::File file = DataFolder("Modules").getChildFile(juce::String(panel.definition) + "@2x.png");
    const juce::Image image = juce::ImageFileFormat::loadFrom(file);
    // Stops here on a missing picture, as its size would tell nothing more.
    ASSERT_TRUE(image.isValid()) << file.getFullPathName();
    // A panel image is twice the panel's size: the panel takes its size from it.
    EXPECT_EQ(image.getWidth(), 2 * panel.width) << panel.definition;
    EXPECT_EQ(image.getHeight(), 2 * panel.height) << panel.definition;

    for (const DefinitionRecord& r : ReadDefinition(panel.definition))
    {
        // A control type may need several pictures or none; with none the loop has nothing to
        // check.
        for (const std::string& name : VoltariumArt::GetImageNamesForControlType(r.type))
        {
            const juce::File control = DataFolder("Bitmaps").getChildFile(juce::String(name) + "@2x.png");
            // The file is decoded, not just looked up, so a damaged picture fails as well as a
            // missing one.
            EXPECT_TRUE(juce::ImageFileFormat::loadFrom(control).isValid())
                << panel.definition << " " << r.type << " loads " << control.getFullPathName();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelData, testing::ValuesIn(VoltariumArt::GetPanelList()),
                         [](const testing::TestParamInfo<PanelEntry>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "mix-4-output" becomes "mix_4_output". Names must also be
                             // unique: two definitions that differ in punctuation alone would
                             // clash. The cast is needed because isalnum is undefined for negative
                             // char values.
                             std::string name;
                             for (char c : info.param.definition)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

/** The links of a definition's records of one kind of control ("jack-", "led-"), with ":m<n>" after a
    modulation link. */
std::set<std::string> LinksOf(const std::string& definition, const std::string& kind)
{
    std::set<std::string> links;
    for (const DefinitionRecord& r : ReadDefinition(definition))
    {
        // A plain link gives "inPan" and the same link with modulation 1 gives "inPan:m1", so a
        // knob's port and its modulation socket stay distinct entries. Matching anywhere in the
        // type lets "led-" find "level-led-green" too.
        if (r.type.find(kind) != std::string::npos)
            links.insert(r.hasMod ? r.link + ":m" + std::to_string(r.mod) : r.link);
    }
    return links;
}

// Sockets and lamps a musician needs that these panels once lacked: each definition shows every audio input and
// output, CV output and MIDI input of its module, and the ones named here besides.
TEST(ProductData, ThePanelsShowEveryJackOfTheirModuleAndTheirStateLamps)
{
    struct Case
    {
        const char* definition;
        const char* moduleType;
        std::vector<std::string> jacks; // beyond the module's audio, CV-output and MIDI ports
        std::vector<std::string> leds;
        std::vector<std::string> notShown; // ports the definition leaves out on purpose
    };
    std::vector<std::string> quantizerLeds;
    // Yields 24 names, an active and a play lamp for each number from 1 to 12.
    for (int n = 1; n <= 12; ++n)
    {
        quantizerLeds.push_back("outActiveLed" + std::to_string(n));
        quantizerLeds.push_back("outPlayLed" + std::to_string(n));
    }
    // CV inputs are not gathered from the module further down, so a socket for one, such as the
    // panner's modulation input, has to be listed here. StereoAudioOut appears twice because two
    // definitions serve it, and only the first is excused from showing the dry/wet outputs.
    const Case cases[] = {
        {"quantizer", "Quantizer", {}, quantizerLeds, {}},
        {"stereo-input", "StereoAudioIn", {}, {}, {}},
        // The synth build has no dry/wet stage, so its panel leaves out the dry/wet pass-through outputs.
        {"mix-4-output", "StereoAudioOut", {}, {"outLimiterPassthroughLed"},
         {"outDryWetPassthrough", "outDryWetCurvePassthrough"}},
        {"mix-4-output-effect", "StereoAudioOut", {}, {"outLimiterPassthroughLed"}, {}},
        {"keyboard-1u", "MasterMidiToCV", {}, {}, {}},
        {"panner", "Panner", {"inPan:m1"}, {}, {}},
    };
    Voltarium::SynthState state(48000.0f);
    for (const Case& c : cases)
    {
        // Adds the definition's name to each failure in this pass, since the messages below name
        // just the port.
        SCOPED_TRACE(c.definition);
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(c.moduleType, state);
        // A failure here leaves the whole test, so the remaining cases are not run.
        ASSERT_NE(module, nullptr);
        module->Release();

        std::vector<std::string> wanted = c.jacks;
        // The tables are reached through pointers, so they are walked in place without being
        // copied. CV inputs are absent, as knobs, buttons and keys can bind to them instead of
        // sockets.
        for (const auto* map : {&module->GetAudioInputs().Names(), &module->GetAudioOutputs().Names(),
                                &module->GetCVOutputs().Names(), &module->GetMidiInputs().Names()})
        {
            for (const auto& entry : *map)
            {
                // The list excuses a port from having a socket but does not forbid one: a
                // definition that shows it anyway still passes.
                if (std::find(c.notShown.begin(), c.notShown.end(), entry.first) == c.notShown.end())
                    wanted.push_back(entry.first);
            }
        }
        const std::set<std::string> jacks = LinksOf(c.definition, "jack-");
        for (const std::string& port : wanted)
            EXPECT_TRUE(jacks.contains(port)) << "no socket for " << port;
        // Only types containing "led-" count as lamps here; a "mini-level-" control bound to the
        // same LED would not satisfy the check.
        const std::set<std::string> leds = LinksOf(c.definition, "led-");
        for (const std::string& led : c.leds)
            EXPECT_TRUE(leds.contains(led)) << "no lamp for " << led;
    }
}

TEST(ProductData, EveryControlAndCableImageIsATwiceSizedPicture)
{
    for (const VoltariumArt::ControlImage& wanted : VoltariumArt::GetControlImages())
    {
        // The list gives sizes in points, so a control listed as 20 by 30 needs a picture of 40 by
        // 60 pixels.
        const juce::File file = DataFolder("Bitmaps").getChildFile(juce::String(wanted.name) + "@2x.png");
        const juce::Image image = juce::ImageFileFormat::loadFrom(file);
        // The first unreadable picture ends the test, whereas wrong sizes are collected over the
        // whole list.
        ASSERT_TRUE(image.isValid()) << file.getFullPathName();
        EXPECT_EQ(image.getWidth(), 2 * wanted.width) << wanted.name;
        EXPECT_EQ(image.getHeight(), 2 * wanted.height) << wanted.name;
    }
}

TEST(ProductData, TheFontsAreUsableFacesUnderTheNamesTheProductAsksFor)
{
    for (const char* name : {"Roboto-Droid-Medium.ttf", "Roboto-Droid-Regular.ttf"})
    {
        // A fresh block for each font, whose bytes then go through IsUsableFontData: a file that
        // is present but is not a usable font fails too.
        juce::MemoryBlock data;
        ASSERT_TRUE(DataFolder("Fonts").getChildFile(name).loadFileAsData(data)) << name;
        EXPECT_TRUE(IsUsableFontData(data.getData(), data.getSize())) << name;
    }
}

} // namespace
} // namespace VoltariumTest
