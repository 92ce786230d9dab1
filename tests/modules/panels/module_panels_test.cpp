// The registered module panels: the factory answers a panel for exactly these types, and each one, built against
// a real module with the caches on the build tree's data folders, binds every control of its definition, finds
// every image and font, and configures its controls by name, all without one message on the error stream.

#include "core/module.h"
#include "core/module_factory.h"
#include "core/update_group.h"
#include "core/shared_value.h"
#include "duredod4/modules/level.h"
#include "gui/buttons/momentary_button.h"
#include "gui/sketch/sketch_control.h"
#include "gui/panel/module_gui.h"
#include "modules/panels/gate_cv_sequencer8_gui.h"
#include "modules/panels/ladder_filter_gui.h"
#include "modules/panels/level_gui.h"
#include "modules/panels/vorrel_filter_gui.h"
#include "support/screenshot.h"

#include "panel_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace
{

// Builds registered panels over real modules and reads back what they show. A test creates the
// module in the fixture's state, drops its own reference and has the factory build the panel with
// the fixture's services; the ladder filter test constructs its panel class directly. Later tests
// change an input value or the DSP underneath, let the panel notice through a notification, a
// timer tick or the message loop, and then check labels, pixels or the value. The table of rows
// drives the first two tests, so a panel added to or removed from the factory needs its row
// changed too.
struct PanelCase
{
    // The factory's key: the same string creates the module and its panel, and it labels the
    // failures of its row.
    const char* type;
    // The size expected of the finished panel; it is compared, not passed to the constructor.
    int width;
    int height;
    const char* helpPage; ///< null: no help page
};

// Full-height panels are 345 high, those of the small row 138; a panel of the small row built with width 0 takes
// its width from its image.
const PanelCase kPanels[] = {
    {"Macros4Small", 176, 138, "macros"},
    {"Voltage4", 60, 345, "voltage-source"},
    {"LFO", 100, 345, "lfo"},
    {"ADSR", 120, 345, "adsr"},
    {"SampleAndHold", 60, 345, "sample-and-hold"},
    {"Quantizer", 60, 345, "quantizer"},
    {"MultiLogic", 50, 345, "logic"},
    {"MultiInverter", 50, 345, "inverter"},
    {"Bias", 50, 345, "bias"},
    {"Scale", 50, 345, "scale"},
    {"Compare", 60, 345, "compare"},
    {"SlewLimiter", 60, 345, "slew-limiter"},
    {"Portamento", 50, 345, "glide"},
    {"OutputEffectReverb", 60, 345, "effects"},
    {"MasterMidiToCV", 222, 138, "keyboard"},
    {"StereoAudioIn", 170, 138, "input"},
    {"Crossfader2Ch", 330, 138, "crossfader"},
    {"MicroLP2Ch", 200, 138, "micro-filters"},
    {"MicroHP2Ch", 200, 138, "micro-filters"},
    {"MicroBP2Ch", 200, 138, "micro-filters"},
    {"MicroNotch2Ch", 200, 138, "micro-filters"},
    {"MicroAP2Ch", 200, 138, "micro-filters"},
    {"EqFilter2Ch", 232, 138, "eq-filter"},
    {"ThreeBandSplitter2Ch", 250, 138, "three-band-splitter"},
    {"SVF2Ch", 160, 345, "state-variable-filter"},
    {"Saturator2Ch", 286, 138, "saturator"},
    {"LPG", 160, 345, "lpg"},
    {"VCA2Ch", 80, 345, "vca"},
    {"Panner", 166, 138, "panner"},
    {"MasterClock", 240, 138, "master-clock"},
    {"Clock", 160, 345, "clock"},
    {"GateSequencer8", 140, 345, "gate-sequencer"},
    {"GateCVSequencer8", 140, 345, "gate-cv-sequencer"},
    {"CompactVCO", 100, 345, "compact-vco"},
    {"ClassicVCO", 160, 345, "classic-vco"},
    {"NoiseSource", 100, 345, "noise"},
    {"Pulse", 160, 345, "pulse"},
    {"OutputEffectDelay", 60, 345, "effects"},
    {"StereoAudioOut", 364, 138, "output"},
    {"LadderFilter2Ch", 160, 345, "ladder-filter"},
    {"Delay2Ch", 60, 345, "delay"},
    {"Crusher2Ch", 306, 138, "crusher"},
    {"VorrelFilter2Ch", 160, 345, "vorrel-filter"},
    {"Mixer5", 100, 345, "mix-5"},
    {"PolarizingMixer5", 120, 345, "polarizing-mix-5"},
    {"MiniMixer", 50, 345, "mix-8"},
    {"DualMixer", 50, 345, "dual-mix"},
    {"StereoMix5", 100, 345, "stereo-mix-5"},
    {"LeftRightToMidSide", 50, 345, "mid-side"},
    {"MidSideToLeftRight", 50, 345, "mid-side"},
    {"Level", 50, 345, "level"},
    {"StereoUtil", 240, 138, "stereo-util"},
    {"OnScreenSmallKeyboard", 222, 138, nullptr},
    {"PatchInfo", 60, 345, "patch-info"},
};

// Adds nothing to the base but a suite name; the base's suite setup points the definition, bitmap
// and font folders at the build data once, before the first test runs.
class ModulePanels : public PanelTest::PanelFixture
{
};

// Collects the types that have a panel from all collections and compares them with the table as
// sets, so the test fails both for a row without a panel and for a panel without a row. The order
// of the rows does not matter.
TEST_F(ModulePanels, TheFactoryAnswersAPanelForExactlyThePanelledTypes)
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    std::vector<std::string> collections = factory.GetCollections();
    // Added by hand so that the types filed under this name are asked about as well.
    collections.push_back("_INTERNAL_");
    // A set, so a type met in more than one collection counts once.
    std::set<std::string> panelled;
    for (const std::string& collection : collections)
    {
        for (const std::string& type : factory.GetTypeNamesForCollection(collection))
        {
            if (factory.HasModuleGUI(type))
                panelled.insert(type);
        }
    }
    std::set<std::string> expected;
    for (const PanelCase& panel : kPanels)
        expected.insert(panel.type);
    EXPECT_EQ(panelled, expected);
}

// Goes through the table on one shared state: the modules gather there from row to row, while each
// panel is destroyed at the end of its own pass.
TEST_F(ModulePanels, EachPanelBindsItsWholeDefinitionAgainstARealModule)
{
    for (const PanelCase& c : kPanels)
    {
        SCOPED_TRACE(c.type);
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(c.type, state);
        // A fatal check leaves the whole test, so the rows after a module that cannot be created
        // are not tried.
        ASSERT_NE(module, nullptr);
        // Gives back the reference that came with creation. The plain pointer stays usable because
        // the fixture's graph still holds the module.
        module->Release();

        // Capturing starts after the module exists, so only what the panel's construction prints
        // is counted.
        testing::internal::CaptureStderr();
        std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
            Voltarium::ModuleFactory::GetInstance().CreateModuleGUI(c.type, &services, module));
        const std::string messages = testing::internal::GetCapturedStderr();
        // Checked only after the capture has ended; returning from the test earlier would leave
        // the error stream captured.
        ASSERT_NE(panel, nullptr);
        // No dummy control, no missing port, image or font, no "error in GUI definition".
        EXPECT_EQ(messages, "");
        EXPECT_TRUE(panel->GetPanelImage().isValid());
        EXPECT_EQ(panel->getWidth(), c.width);
        EXPECT_EQ(panel->getHeight(), c.height);
        // A row's page name becomes the last part of the address, so "lfo" must give an address
        // ending in modules/lfo/. The null case is split off first because a null pointer cannot
        // be appended to a string.
        EXPECT_EQ(panel->GetHelpAddress(),
                  c.helpPage == nullptr
                      ? std::string()
                      : std::string("https://manual.orrexa.com/voltarium-kx4/modules/") + c.helpPage + "/");
        // Controls of the definition, or components of the panel's own (the patch information's editors).
        EXPECT_FALSE(panel->GetControlList().empty() && panel->getNumChildComponents() == 0);
    }
}

// The table test does not look at the move strip, so it is checked here; a handle height of 0
// means there is none.
TEST_F(ModulePanels, TheOutputReverbPanelHasNoMoveStrip)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("OutputEffectReverb", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("OutputEffectReverb", &services, module));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetHandleHeight(), 0);
}

// The same rule as for the reverb panel, checked on the other output effect.
TEST_F(ModulePanels, TheOutputDelayPanelHasNoMoveStrip)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("OutputEffectDelay", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("OutputEffectDelay", &services, module));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetHandleHeight(), 0);
}

// Reads the range label before and after the quantise switch is turned on beneath the panel.
TEST_F(ModulePanels, TheCVSequencerShowsItsRangeInVoltsOrNotes)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("GateCVSequencer8", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("GateCVSequencer8", &services, module));
    // Casting a null pointer yields null, so the one assertion below catches both a missing panel
    // and a panel of another class.
    auto* sequencer = dynamic_cast<VoltariumGUI::GateCVSequencer8GUI*>(panel.get());
    ASSERT_NE(sequencer, nullptr);
    // With the switch still off the label gives both limits as volts with three decimals.
    EXPECT_EQ(sequencer->GetRangeText(), "-5.000/5.000");

    // Switching quantisation on turns the label into note names.
    auto* quantize = dynamic_cast<orx::UpdateGroupMember*>(sequencer->Get("inQuantize"));
    ASSERT_NE(quantize, nullptr);
    *module->GetCVInputValuePointer("inQuantize") = 10.0f;
    // The value was written straight into the module, past the control, so the change has to be
    // announced by hand before the label can be expected to follow.
    quantize->NotifyValueChanged(false);
    // Only asks that the text changed and still has two parts; the next test checks that the parts
    // are notes.
    EXPECT_NE(sequencer->GetRangeText(), "-5.000/5.000");
    EXPECT_TRUE(sequencer->GetRangeText().contains("/"));
}

// The label and the step knobs follow one rule, the sequencer's own: notes from 2 V of the switch on.
TEST_F(ModulePanels, TheCVSequencerLabelAndStepKnobsShowNotesFromTheSameSwitchValue)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("GateCVSequencer8", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("GateCVSequencer8", &services, module));
    auto* sequencer = dynamic_cast<VoltariumGUI::GateCVSequencer8GUI*>(panel.get());
    ASSERT_NE(sequencer, nullptr);
    auto* quantize = dynamic_cast<orx::UpdateGroupMember*>(sequencer->Get("inQuantize"));
    ASSERT_NE(quantize, nullptr);
    // Built once, before the switch is moved, so it must consult the switch on each Format call
    // rather than remember its state from construction.
    const VoltariumGUI::GateCVSequencer8GUI::CVStepFormatter step(sequencer);
    // Judges by the first character alone: a note starts with a letter from A to G, a voltage such
    // as -5.000 with a sign or a digit.
    const auto isNote = [](const juce::String& text) { return text.isNotEmpty() && text[0] >= 'A' && text[0] <= 'G'; };
    // 1.99 and 2.0 sit on either side of the threshold and show that 2 V itself already counts as
    // on.
    for (const float value : {0.0f, 1.99f, 2.0f, 10.0f})
    {
        *module->GetCVInputValuePointer("inQuantize") = value;
        quantize->NotifyValueChanged(false);
        const bool notes = value >= 2.0f;
        EXPECT_EQ(isNote(sequencer->GetRangeText()), notes) << value << ": " << sequencer->GetRangeText();
        const juce::String knob(step.Format(5.0, 0.5));
        EXPECT_EQ(isNote(knob), notes) << value << ": " << knob;
    }
}

// Constructs the panel class directly, which gives access to its formatter without a cast and
// allows a module of the wrong type to be put under it.
TEST_F(ModulePanels, TheLadderDriveReadsTheDecibelsTheModuleApplies)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("LadderFilter2Ch", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    VoltariumGUI::LadderFilter2ChGUI panel(&services, module);
    // The module sets 2 dB of drive a volt.
    EXPECT_EQ(panel.GetDriveFormatter().Format(10.0, 1.0), "20.0dB");

    // Over a module of another type the panel says so and keeps one octave of gain a volt.
    Voltarium::Module* other = Voltarium::ModuleFactory::GetInstance().CreateModule("SVF2Ch", state);
    ASSERT_NE(other, nullptr);
    other->Release();
    testing::internal::CaptureStderr();
    VoltariumGUI::LadderFilter2ChGUI misplaced(&services, other);
    const std::string messages = testing::internal::GetCapturedStderr();
    // Searches for the line instead of comparing the whole output, so other messages about the
    // mismatched module do not matter.
    EXPECT_NE(messages.find("LadderFilterGUI: Expected module to be of class LadderFilter\n"), std::string::npos);
    // One octave of gain is a doubling, 20 x log10(2) = 6.02 dB, shown with one decimal.
    EXPECT_EQ(misplaced.GetDriveFormatter().Format(1.0, 0.0), "6.0dB");
}

// Drives the strip from both sides: values written to the module must move the pointer and light a
// box, and clicks on the strip must write values back.
TEST_F(ModulePanels, TheObjectStripFollowsTheObjectKnobAndSelectsObjects)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("VorrelFilter2Ch", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("VorrelFilter2Ch", &services, module));
    auto* vorrel = dynamic_cast<VoltariumGUI::SharedVorrelFilterGUI*>(panel.get());
    ASSERT_NE(vorrel, nullptr);
    VoltariumGUI::SharedVorrelFilterGUI::VorrelComponent* display = vorrel->GetDisplay();
    ASSERT_NE(display, nullptr);
    // Six boxes of 23 pixels, one for each object; the positions expected below follow from this.
    EXPECT_EQ(display->getWidth(), 138);
    EXPECT_EQ(display->getHeight(), 25);
    // The strip can also be found under the knob's name with a suffix, as a control linked to it.
    EXPECT_EQ(panel->FindLinkedControl("inResonator:display"), display);

    // Points at the module's own input value: the test writes through it to move the strip and
    // reads through it what a click has set.
    float* object = module->GetCVInputValuePointer("inResonator");
    struct Shown
    {
        float object;
        // The expected centre is 11.5 + 11.5 x object, as 2 V span one 23-pixel box: 6 V gives
        // 80.5 and 5.9 V gives 79.35. Values below zero and NaN are held at the first box's
        // centre, 11.5.
        float pointer;
        // The index of the lit box counted from 0, or -1 for none. 5.9 V is 2.95 boxes, close
        // enough to light box 3; 7 V is 3.5 and lights nothing.
        int box;
    };
    // On an object its box lights; between two, none; close to one (within a twentieth of a box), that one.
    for (const Shown& c : {Shown{6.0f, 80.5f, 3}, Shown{7.0f, 92.0f, -1}, Shown{5.9f, 79.35f, 3},
                           Shown{10.0f, 126.5f, 5}, Shown{-1.0f, 11.5f, 0}, Shown{std::nanf(""), 11.5f, 0}})
    {
        SCOPED_TRACE(c.object);
        *object = c.object;
        // The strip picks the value up on the panel's timer tick, so a written value shows only
        // after this call.
        vorrel->ControlTimerTick();
        EXPECT_NEAR(display->GetPointerCentre(), c.pointer, 1e-4);
        EXPECT_EQ(display->GetHighlightedBox(), c.box);
    }

    // A click selects the object under it: two knob volts an object.
    display->SelectObjectAt(130);
    // Pixel 130 lies in box 130 / 23 = 5, and 5 x 2 V = 10 V. Likewise pixel 60 falls in box 2 and
    // gives 4 V.
    EXPECT_EQ(*object, 10.0f);
    display->SelectObjectAt(0);
    EXPECT_EQ(*object, 0.0f);
    display->SelectObjectAt(60);
    EXPECT_EQ(*object, 4.0f);
    // A position left of the strip is held at the first object instead of giving a negative value.
    display->SelectObjectAt(-20);
    EXPECT_EQ(*object, 0.0f);

    // Completes the circle: the click writes 6 V, the tick reads it back, and box 3 lights. The
    // pictures below show this state.
    display->SelectObjectAt(80);
    vorrel->ControlTimerTick();
    EXPECT_EQ(display->GetHighlightedBox(), 3);
    kx4::testing::ShootComponent(*panel, "panels/vorrel-filter-2ch-object-display-1x.png", 1.0f);
    kx4::testing::ShootComponent(*panel, "panels/vorrel-filter-2ch-object-display-2x.png", 2.0f);
}

// Runs the DSP by hand and then ticks the panel, since the meter draws from the range the module
// has measured. The order is process, tick, look at pixels.
TEST_F(ModulePanels, TheLevelMeterDrawsTheRangeAndAsksForAFreshOne)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("Level", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("Level", &services, module));
    auto* level = dynamic_cast<VoltariumGUI::LevelGUI*>(panel.get());
    ASSERT_NE(level, nullptr);
    VoltariumGUI::LevelGUI::LevelComponent* meter = level->GetMeter();
    ASSERT_NE(meter, nullptr);
    // A reference, so the pixel reads below see the meter's current image after each tick.
    const juce::Image& image = meter->image;
    // The image has two pixels for each component pixel in both directions. This is fatal because
    // the rows read below are worked out from the image height.
    ASSERT_EQ(image.getWidth(), 2 * meter->getWidth());
    ASSERT_EQ(image.getHeight(), 2 * meter->getHeight());
    const int h = image.getHeight();
    // A cast to a reference throws on a module of another type, so no null check follows.
    auto& dsp = dynamic_cast<Voltarium::ModuleWrapper<nd4::Level>&>(*module).GetDSP();

    // An unconnected input: a bar at zero, in the middle of the bipolar scale.
    dsp.Process(24);
    level->ControlTimerTick();
    const juce::Colour bar(VoltariumGUI::LevelGUI::kBarColour);
    // Zero in bipolar mode is a bar two rows high about the middle: rows 179 and 180 of a 360-row
    // image, of which h / 2 is the lower. The last column shows that the bar spans the full width.
    EXPECT_EQ(image.getPixelAt(image.getWidth() - 1, h / 2), bar);
    EXPECT_EQ(image.getPixelAt(0, h / 2 - 10).getAlpha(), 0);

    // The next tick fades it into a trail.
    level->ControlTimerTick();
    // One row above the bar, which was clear before: the fade spreads each row up to three rows
    // away.
    EXPECT_GT(image.getPixelAt(0, h / 2 - 2).getAlpha(), 0);

    // Switching to unipolar wipes the trail: only the new bar at the bottom remains.
    // The rack gathers the switch into the port; here the port reads the value directly.
    float unipolarMode = 10.0f;
    // The port keeps the address, not the value, so the variable must stay alive for as long as
    // the module is processed.
    dsp.inMode.source = &unipolarMode;
    // The new mode has to pass through the DSP before the tick.
    dsp.Process(24);
    level->ControlTimerTick();
    // This row held the bar a moment ago; a fade alone would leave some alpha here, so zero shows
    // that the image was cleared.
    EXPECT_EQ(image.getPixelAt(0, h / 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(0, h - 1), bar);

    kx4::testing::ShootComponent(*panel, "panels/level-meter-1x.png", 1.0f);
    kx4::testing::ShootComponent(*panel, "panels/level-meter-2x.png", 2.0f);
}

// Clicks each of the twelve keys twice and follows the module's input from 10 to 0 and back to 10.
TEST_F(ModulePanels, EachQuantizerKeySwitchesItsNoteOffAndOnAgain)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("Quantizer", state);
    ASSERT_NE(module, nullptr);
    module->Release();
    std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("Quantizer", &services, module));
    ASSERT_NE(panel, nullptr);
    for (int n = 1; n <= 12; ++n)
    {
        // The inputs are numbered from 1, so the names run from inActive1 to inActive12.
        const std::string name = "inActive" + std::to_string(n);
        SCOPED_TRACE(name);
        auto* key = dynamic_cast<VoltariumGUI::MomentaryButton*>(panel->Get(name));
        ASSERT_NE(key, nullptr);
        // The whole key face takes the press.
        EXPECT_TRUE(key->hitTest(1, 1));
        // Together with the check before it, this tests two opposite corners, one pixel inside the
        // edge.
        EXPECT_TRUE(key->hitTest(key->getWidth() - 2, key->getHeight() - 2));
        const float* active = module->GetCVInputValuePointer(name);
        ASSERT_NE(active, nullptr);
        // Each note starts switched on; the checks after the clicks rely on it.
        ASSERT_EQ(Voltarium::LoadShared(*active), 10.0f);
        key->triggerClick();
        // triggerClick only posts a message, so the value cannot change until the message loop has
        // run; the 20 ms give it time to arrive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(Voltarium::LoadShared(*active), 0.0f);
        key->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(Voltarium::LoadShared(*active), 10.0f);
    }
}

} // namespace
