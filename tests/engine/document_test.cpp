// The document of the build under test: its default modules, fixed path, host parameters, module creation and
// ids, settings, and the patch text it takes the effects' settings from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "core/build_variant.h"
#include "core/module.h"
#include "core/shared_value.h"
#include "core/block_processor.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "engine/support/expected_fixed_path.h"
#include "gui/knob/knob.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/panel_menu.h"
#include "gui/rack/rack_system.h"
#include "gui/sketch/sketch_control.h"
#include "engine_interface/orx_parameter_controller_interface.h"

using namespace EngineTest;
using Voltarium::Document;
using Voltarium::Module;

namespace
{

// The type of the first module in row 0, the one place where the default row depends on the build.
const char* InputType()
{
    return Voltarium::IsEffectBuild() ? "StereoAudioIn" : "MasterMidiToCV";
}

/** Every module of the document: rack panels and special modules. */
std::vector<Module*> AllModules(Document& document)
{
    std::vector<Module*> modules;
    for (std::size_t row = 0; row < document.GetRackSystem().GetNumRacks(); ++row)
        for (VoltariumGUI::ModuleGUI* panel : document.GetRackSystem().GetModulesInRack(row))
            modules.push_back(panel->GetModule());
    const Voltarium::SpecialModules& s = document.GetSpecialModules();
    // Some of these pointers are null, and which ones depends on the build, so the null entries
    // are left out and callers can use the result unchecked.
    for (Module* m : {s.midiInput, s.keyboard, s.audioIn, s.dryWet, s.delay, s.reverb, s.limiter, s.audioOut})
        if (m != nullptr)
            modules.push_back(m);
    return modules;
}

// Stands in for the host. It writes each call into one list, so a test can compare the kind, the
// parameter index and the order of calls in a single step.
class RecordingController : public OrxParameterControllerInterface
{
public:
    void BeginParameterChange(std::uint64_t index) override { events.push_back("begin " + std::to_string(index)); }
    void EndParameterChange(std::uint64_t index) override { events.push_back("end " + std::to_string(index)); }
    void SetParameter(std::uint64_t index, float value) override
    {
        events.push_back("changed " + std::to_string(index));
        lastValue = value;
    }
    // Ignores the index and returns the value set last; this is enough while a test moves a single
    // parameter.
    float GetParameter(std::uint64_t) override { return lastValue; }

    std::vector<std::string> events;
    // Lies outside the normalized range of 0 to 1, so a SetParameter call that did not happen
    // shows up in the comparison.
    float lastValue = -1.0f;
};

} // namespace

TEST_F(DocumentTest, DefaultDocumentHoldsTheSystemModulesAndTheWholeFixedPath)
{
    std::string err;
    // An empty patch text asks for the default document. The messages of the build go to err,
    // which must stay empty.
    auto document = Build("", 48000.0, &err);
    EXPECT_EQ(err, "") << "nothing is missing in a default document";
    EXPECT_TRUE(document->GetLoadMessages().empty());
    EXPECT_EQ(document->GetProgramName(), "Voltarium KX-4");
    EXPECT_EQ(document->GetProgramVersion(), 0x20002u);

    EXPECT_EQ(RowTypes(*document, 0),
              (std::vector<std::string>{InputType(), "StereoAudioOut", "Macros4Small", "MasterClock"}));
    for (std::size_t row = 1; row < 4; ++row)
        EXPECT_TRUE(RowTypes(*document, row).empty()) << row;

    const Voltarium::SpecialModules& s = document->GetSpecialModules();
    const bool effect = Voltarium::IsEffectBuild();
    // The two builds differ in how sound gets in: the effect has an audio input and a dry/wet
    // module, the synthesizer a MIDI input and a keyboard.
    EXPECT_EQ(s.audioIn != nullptr, effect);
    EXPECT_EQ(s.dryWet != nullptr, effect);
    EXPECT_EQ(s.midiInput != nullptr, !effect);
    EXPECT_EQ(s.keyboard != nullptr, !effect);
    // These four exist in both builds. ASSERT is used because the lines below dereference s.delay.
    for (Module* m : {s.delay, s.reverb, s.limiter, s.audioOut})
        ASSERT_NE(m, nullptr);
    for (Module* m : {s.midiInput, s.keyboard, s.audioIn, s.dryWet, s.delay, s.reverb, s.limiter, s.audioOut})
    {
        if (m != nullptr)
        {
            EXPECT_TRUE(m->HasTag("VoltariumGUI::ConnectionHandler.Ignored")) << m->GetTypeName();
        }
    }
    // The number is the same in both builds: two modules that depend on the build plus the four
    // common ones make the six special modules.
    EXPECT_EQ(document->GetSynthState().GetModuleCount(), 10u) << "four in row 0, six special";

    EXPECT_EQ(WiresOf(document->GetSynthState()), FullFixedPathWires());
    // The fixed path modulates the delay time by this amount. A later test checks that a patch
    // cannot change it.
    EXPECT_EQ(*s.delay->GetModulationAmountPointer("inDelay", 0), -5.0f);
    // One block lasts half a millisecond: 48000 / 2000 = 24 frames.
    EXPECT_EQ(document->GetSynthState().GetBlockLength(), 24u);
}

TEST_F(DocumentTest, EveryHostParameterDrivesTheInputItIsMeantFor)
{
    auto document = Build();
    Voltarium::AutomationHandler& handler = document->GetAutomationHandler();
    // Collects the indices that have a link, so that the second loop can check the remaining ones.
    std::set<std::uint64_t> linked;
    for (const ExpectedLink& e : ExpectedHostLinks())
    {
        SCOPED_TRACE(testing::Message() << e.type << " " << e.input << " at " << e.index);
        Module& module = RowZero(*document, e.type);
        // Compares addresses: the link must lead to the storage of this module's input, not to
        // another input that happens to hold the same value.
        ASSERT_EQ(handler.GetLink(e.index).value, module.GetCVInputValuePointer(e.input));
        // Through the handler as the host drives it: the top of the range reaches the input.
        handler.SetParameter(e.index, 1.0f);
        const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(e.input);
        // The expected value is computed from the input's own description, so the test holds for
        // inputs with different ranges.
        EXPECT_EQ(module.GetInputValue(e.input), Voltarium::AutomationHandler::NormalizedToValue(1.0f, desc));
        linked.insert(e.index);
    }
    // Checks the other direction: a parameter that is not in the expected table must have no
    // target, so a link added by mistake is found as well.
    for (std::uint64_t index = 0; index < static_cast<std::uint64_t>(Voltarium::GetNumHostParameters()); ++index)
    {
        if (linked.count(index) == 0)
        {
            EXPECT_EQ(handler.GetLink(index).value, nullptr) << index;
        }
    }
}

TEST_F(DocumentTest, AConstantPatchedToTheOutputReachesTheHostAtThePanLawValue)
{
    constexpr float kCentre = 0.70710677f; // -3 dB per side at centre
    constexpr float kHost = 0.04f;         // 25 V is the host's full scale
    for (double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        auto document = Build("", rate);
        // Row 0 belongs to the system modules. With any row allowed, the new module must land in
        // row 1, the first row below it.
        Module* source = document->CreateModuleInRack("Voltage4", Document::kAnyRack, Document::kAppend);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(RowTypes(*document, 1), std::vector<std::string>{"Voltage4"});
        Module& out = RowZero(*document, "StereoAudioOut");
        ASSERT_TRUE(document->GetSynthState().Connect(source, "outValueUni1", &out, "inAudio1", 0));
        source->SetInputValue("inValue1", 5.0f);
        if (Voltarium::IsEffectBuild())
            out.SetInputValue("inDryWetPassthrough", 10.0f); // all wet: the host input is silent here

        Voltarium::BlockProcessor synth;
        // The order matters: the processor gets its sample rate first and then the graph, because
        // it refuses a graph whose block length differs from its own.
        ASSERT_TRUE(synth.Initialize(static_cast<float>(rate)));
        ASSERT_TRUE(synth.SetRunningSynthState(&document->GetSynthState()));
        const std::size_t block = document->GetSynthState().GetBlockLength();
        // 40 blocks are 880 frames at 44.1 kHz and 960 at 48 kHz.
        const std::size_t frames = 40 * block;
        // The outputs start at -1, far from the expected level, so a frame that was not written
        // cannot pass for a correct one.
        std::vector<float> left(frames, -1.0f), right(frames, -1.0f), silence(frames, 0.0f);
        float* outputs[] = {left.data(), right.data()};
        float* inputs[] = {silence.data(), silence.data()};
        // The synthesizer build is given no input channels, the effect build two silent ones.
        synth.Process(nullptr, nullptr, inputs, outputs, frames, Voltarium::IsEffectBuild() ? 2 : 0, 2, nullptr);
        // Takes the graph out of the processor before the document that owns it is destroyed at
        // the end of the loop body.
        synth.SetRunningSynthState(nullptr);
        // The crossfader glides to its position over its first blocks; the last blocks are settled.
        for (std::size_t i = frames - 10 * block; i < frames; ++i)
        {
            // 5 V * 0.70710677 * 0.04 gives about 0.1414 on both sides.
            ASSERT_NEAR(left[i], 5.0f * kCentre * kHost, 1e-6f) << i;
            ASSERT_NEAR(right[i], 5.0f * kCentre * kHost, 1e-6f) << i;
        }
    }
}

TEST_F(DocumentTest, IdsAreDistinctInRangeAndNeverReused)
{
    auto document = Build();
    auto other = Build();
    // Shared by the whole test: the ids of the default modules stay in it while more modules are
    // created, so a repeat is found across both stages.
    std::unordered_set<std::uint32_t> ids;
    for (Module* module : AllModules(*document))
    {
        const std::uint32_t id = document->GetIdForModule(module);
        EXPECT_GE(id, Voltarium::ModuleIds::kModuleIdStart) << module->GetTypeName();
        EXPECT_LE(id, Voltarium::ModuleIds::kModuleIdEnd) << module->GetTypeName();
        // insert reports false for an id that is already in the set, which makes this the check
        // for duplicates.
        EXPECT_TRUE(ids.insert(id).second) << module->GetTypeName();
    }
    EXPECT_EQ(ids.size(), document->GetSynthState().GetModuleCount());
    // Each document seeds its own generator from the system's random source.
    EXPECT_NE(document->GetIdForModule(&RowZero(*document, "StereoAudioOut")),
              other->GetIdForModule(&RowZero(*other, "StereoAudioOut")));

    // Ids a patch brings are kept apart from every id the document gives, before and after.
    Module* loaded = document->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    // An id in use by another module of the same document must be refused with a message; a free
    // id is then accepted without one being expected.
    const std::uint32_t clockId = document->GetIdForModule(&RowZero(*document, "MasterClock"));
    testing::internal::CaptureStderr();
    document->ReplaceIdForModule(loaded, clockId);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Document::ReplaceIdForModule error: new id " + std::to_string(clockId) + " already in use.\n");
    document->ReplaceIdForModule(loaded, 123456789);
    EXPECT_EQ(document->GetIdForModule(loaded), 123456789u);
    for (int i = 0; i < 20; ++i)
    {
        // Here a full row shows as a null result, not as an exception, so the loop may end before
        // 20 modules.
        Module* module = document->CreateModuleInRack("Voltage4", 2, Document::kAppend);
        if (module == nullptr)
            break; // the row is full
        const std::uint32_t id = document->GetIdForModule(module);
        EXPECT_NE(id, 123456789u);
        EXPECT_TRUE(ids.insert(id).second);
    }
}

TEST_F(DocumentTest, ARemovedModuleTakesItsIdAlong)
{
    auto document = Build();
    Module* removed = document->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    ASSERT_NE(removed, nullptr);
    // Gives the module a known id, so that the test can ask for the same id again after the
    // removal.
    document->ReplaceIdForModule(removed, 123456789);

    // Removed as the panel menu removes it.
    VoltariumGUI::ModuleGUI* panel = document->FindPanel(removed);
    ASSERT_NE(panel, nullptr);
    VoltariumGUI::HandlePanelMenuOption(*panel, VoltariumGUI::kPanelMenuRemove);
    // 0 is the answer for a module the document has no id for. The pointer serves just as a key
    // here.
    EXPECT_EQ(document->GetIdForModule(removed), 0u);

    // The id is free again: a module read from a patch may take it.
    Module* next = document->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    ASSERT_NE(next, nullptr);
    testing::internal::CaptureStderr();
    document->ReplaceIdForModule(next, 123456789);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(document->GetIdForModule(next), 123456789u);
}

TEST_F(DocumentTest, ModulesThatCannotBePlacedLeaveNothingBehind)
{
    auto document = Build();
    Voltarium::SynthState& state = document->GetSynthState();
    // Taken before the attempts; after a failure the count must be back at this value.
    const std::size_t modules = state.GetModuleCount();

    struct Case
    {
        const char* type;
        const char* error;
    };
    // The two cases fail at different stages. The first type cannot be created at all. The second
    // is created as a module but has no panel, so the half-finished work has to be undone.
    const Case cases[] = {
        {"NoSuchModuleType", "Could not create module of type NoSuchModuleType"},
        {"InternalOutputLevelLimiter", "Could not create module GUI for type InternalOutputLevelLimiter"}, // no panel
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        testing::internal::CaptureStderr();
        try
        {
            document->CreateModuleInRack(c.type, Document::kAnyRack, Document::kAppend);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        // Ends the capture on both paths, since googletest allows one stderr capture at a time.
        // The text itself is dropped; the exception carries what is compared.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.GetModuleCount(), modules) << "the module is not left in the graph";
    }

    // Fill the rows; the module that finds no room is taken out again and the result says why.
    std::int32_t result = -1;
    Module* placed = nullptr;
    int count = 0;
    // The limit of 100 ends the loop if the rows were not to fill up. In that case placed is not
    // null, and the check below fails.
    do
    {
        placed = document->CreateModuleInRack("Voltage4", Document::kAnyRack, Document::kAppend, nullptr, &result);
        ++count;
    } while (placed != nullptr && count < 100);
    EXPECT_EQ(placed, nullptr);
    EXPECT_EQ(result, Voltarium::kNoSpaceLeft);
    // count includes the attempt that failed. If 12 modules fit, the loop ends with count = 13 and
    // the graph has grown by 12.
    EXPECT_EQ(state.GetModuleCount(), modules + static_cast<std::size_t>(count - 1));
}

TEST_F(DocumentTest, SavedValuesApplyAndTheirResultIsReported)
{
    auto document = Build();
    Voltarium::UserValues values;
    values.stateVersion = 1;
    // Values are stored as lists, even for an input with a single value.
    values.cvValues["inValue2"] = {7.5f};
    // Set to -1 so that a result the call did not write cannot be mistaken for a good one.
    std::int32_t result = -1;
    Module* module = document->CreateModuleInRack("Voltage4", 1, 0, &values, &result);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(result, Voltarium::kLoadGood);
    EXPECT_EQ(module->GetInputValue("inValue2"), 7.5f);
    values.cvValues["noSuchInput"] = {1.0f};
    // The known value is still in the set next to the unknown one. The unknown name changes the
    // result code but is no reason to throw.
    document->CreateModuleInRack("Voltage4", 1, 0, &values, &result);
    EXPECT_EQ(result, Voltarium::kLoadUnknownValues);
}

TEST_F(DocumentTest, RowZeroLookupsFindTheFirstModuleOfAType)
{
    auto document = Build();
    VoltariumGUI::ModuleGUI* first = document->FindModuleInSmallRack("MasterClock");
    ASSERT_NE(first, nullptr);
    // Appended, so it comes after the existing clock. The lookup has to go on returning the
    // earlier panel.
    ASSERT_NE(document->CreateModuleInRack("MasterClock", 0, Document::kAppend), nullptr);
    EXPECT_EQ(RowTypes(*document, 0).size(), 5u);
    EXPECT_EQ(document->FindModuleInSmallRack("MasterClock"), first);
    // Type names are compared with regard to case. Voltage4 is a valid type, but row 0 has no such
    // module, so it also gives null.
    EXPECT_EQ(document->FindModuleInSmallRack("masterclock"), nullptr);
    EXPECT_EQ(document->FindModuleInSmallRack("Voltage4"), nullptr);
    EXPECT_EQ(document->FindPanel(first->GetModule()), first);
}

TEST_F(DocumentTest, InputGainBelongsToTheEffectBuild)
{
    auto document = Build();
    // Called in both builds: without an audio input the call has no effect, and the gain reads as
    // 0.
    document->SetInputGain(7.0f);
    if (Voltarium::IsEffectBuild())
    {
        EXPECT_EQ(document->GetInputGain(), 7.0f);
        // The gain is kept in the input module itself, so the document's getter and the module's
        // input must agree.
        EXPECT_EQ(RowZero(*document, "StereoAudioIn").GetInputValue("inGain"), 7.0f);
    }
    else
    {
        EXPECT_EQ(document->GetInputGain(), 0.0f);
    }
}

TEST_F(DocumentTest, SpecialPanelsByPath)
{
    auto document = Build();
    const Voltarium::SpecialModules& s = document->GetSpecialModules();
    // Turns a path into the module behind its panel. An unknown path gives a null panel, which
    // dynamic_cast passes on as null, so the result can be compared directly with a module pointer
    // that may be null.
    auto moduleOf = [&](const char* path) -> Module* {
        auto* panel = dynamic_cast<VoltariumGUI::ModuleGUI*>(document->GetSpecialModuleGUI(path));
        return panel != nullptr ? panel->GetModule() : nullptr;
    };
    EXPECT_EQ(moduleOf("Effect/Reverb"), s.reverb);
    EXPECT_EQ(moduleOf("Effect/Delay"), s.delay);
    EXPECT_EQ(moduleOf("Keyboard/Small"), s.keyboard); // none in the effect build
    // Asks for the component itself. The check above would also pass if the path led to a
    // component that is not a module panel.
    EXPECT_EQ(document->GetSpecialModuleGUI("Keyboard/Small") != nullptr, !Voltarium::IsEffectBuild());
    // Paths are compared with regard to case, and an empty path finds nothing.
    EXPECT_EQ(document->GetSpecialModuleGUI("effect/reverb"), nullptr);
    EXPECT_EQ(document->GetSpecialModuleGUI(""), nullptr);
}

TEST_F(DocumentTest, GesturesOnLinkedControlsReachTheParameterController)
{
    auto document = Build();
    Voltarium::AutomationHandler& handler = document->GetAutomationHandler();
    // The address of the input's value identifies the control. The handler finds the parameter
    // index from it, here 2 for inValue3.
    const float* value = RowZero(*document, "Macros4Small").GetCVInputValuePointer("inValue3");
    handler.ReportBeginChange(value); // no controller yet: nothing happens
    RecordingController controller;
    document->SetParameterController(&controller);
    handler.ReportBeginChange(value);
    // The control reports its value in its own units, and the controller receives it normalized:
    // 2.5 arrives as 0.25.
    handler.ReportValueChanged(value, 2.5f);
    handler.ReportEndChange(value);
    EXPECT_EQ(controller.events, (std::vector<std::string>{"begin 2", "changed 2", "end 2"}));
    EXPECT_FLOAT_EQ(controller.lastValue, 0.25f);
    // Removes the controller before it goes out of scope; it is declared after the document and so
    // is destroyed first. Later gestures must then reach nobody, and the list keeps its three
    // entries.
    document->SetParameterController(nullptr);
    handler.ReportEndChange(value);
    EXPECT_EQ(controller.events.size(), 3u);
}

// The engine refuses a document whose block length differs from its own, so both must compute it alike at every
// rate: just below a multiple of 2 kHz the single-precision product rounds up to the whole number, and outside
// 2 kHz..514 kHz the length is held to 1..256 frames.
TEST_F(DocumentTest, TheEngineAcceptsTheDocumentAtEveryRate)
{
    // 44100 / 2000 = 22.05 is cut to 22. The rate 3999.999755859375 is the closest float below
    // 4000: exact division gives 1.9999999, which would be cut to 1, while the float product
    // rounds to 2. At 1 kHz the result 0.5 is raised to 1, and at 1 MHz 500 is lowered to 256.
    const struct
    {
        double rate;
        std::uint64_t blockLength;
    } cases[] = {
        {44100.0, 22},          {48000.0, 24},         {96000.0, 48}, {192000.0, 96},
        {3999.999755859375, 2}, {23999.998046875, 12}, {1000.0, 1},   {1.0e6, 256},
    };
    for (const auto& c : cases)
    {
        auto document = Build("", c.rate);
        EXPECT_EQ(document->GetSynthState().GetBlockLength(), c.blockLength) << c.rate;
        // The length is computed on construction and again here. Setting the same rate a second
        // time must lead to the same length.
        document->SetSampleRate(c.rate);
        EXPECT_EQ(document->GetSynthState().GetBlockLength(), c.blockLength) << c.rate;
        Voltarium::BlockProcessor synth;
        // The engine gets the rate as a float, while the document gets it as a double; this is
        // where the two could come apart.
        synth.Initialize(static_cast<float>(c.rate));
        // A false result means that the engine refused the graph because the block lengths differ.
        EXPECT_TRUE(synth.SetRunningSynthState(&document->GetSynthState())) << c.rate;
        synth.SetRunningSynthState(nullptr);
    }
}

TEST_F(DocumentTest, SettingsPassToGraphAndCables)
{
    auto document = Build();
    document->SetSampleRate(44100.0);
    EXPECT_EQ(document->GetSynthState().GetSampleRate(), 44100.0f);
    // The document was built for another rate, so the change from 24 to 22 shows that the block
    // length follows a later rate change.
    EXPECT_EQ(document->GetSynthState().GetBlockLength(), 22u);

    VoltariumGUI::ConnectionHandler& cables = *document->GetRackSystem().GetConnectionHandler();
    document->SetWireOpacity(0.5f);
    EXPECT_EQ(cables.GetWireOpacity(), 0.5f);

    Voltarium::GlobalMidiSettings midi;
    midi.mpeEnabled = true;
    document->SetGlobalMidiSettings(midi);
    EXPECT_TRUE(document->GetSynthState().GetGlobalMidiSettings().mpeEnabled);

    // Changing settings does not count as moving a control, so nothing is reported as changed.
    EXPECT_FALSE(document->CheckIfControlChanged());
}

TEST_F(DocumentTest, TheEffectsOfAPatchGiveTheOutputEffectsTheirValues)
{
    // The delay carries two values for inDelay, the second of them a modulation amount of 7. It
    // must not replace the fixed amount of -5, which is checked for all cases below.
    const std::string delay1 =
        "{\"Module\",\"OutputEffectDelay\",1,90000000,\"\",{inWet={3},inDelay={1,7}},{},{},\"\"}";
    const std::string delay2 = "{\"Module\",\"OutputEffectDelay\",1,90000000,\"\",{inWet={4}},{},{},\"\"}";
    const std::string reverb = "{\"Module\",\"OutputEffectReverb\",1,90000001,\"\",{inMix={6}},{},{},\"\"}";
    struct Case
    {
        const char* name;
        std::string effects;
        float delayWet, reverbMix;
        // The codes of the load messages in the order they are expected; an empty list means that
        // the patch loads without any message.
        std::vector<std::int32_t> codes;
    };
    // A default document supplies the values that are expected wherever a case does not set one,
    // so the test does not depend on the defaults themselves.
    auto defaults = Build();
    const float wet = defaults->GetSpecialModules().delay->GetInputValue("inWet");
    const float mix = defaults->GetSpecialModules().reverb->GetInputValue("inMix");
    // Both delays carry the same id and are applied in order, so 4 replaces 3. An item that is no
    // table is skipped with code 4, and the reverb before it still applies. In the last case inWet
    // is a bare number and not a list, which gives code 7 and leaves the default.
    const Case cases[] = {
        {"both", "{" + delay1 + "," + reverb + "}", 3.0f, 6.0f, {}},
        {"the later delay wins", "{" + delay1 + "," + delay2 + "}", 4.0f, mix, {}},
        {"an item that is not a table", "{" + reverb + ",17}", wet, 6.0f, {4}},
        {"values that do not convert",
         "{{\"Module\",\"OutputEffectDelay\",1,90000000,\"\",{inWet=1},{},{},\"\"}}",
         wet,
         mix,
         {7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto document =
            Build("{version={1,\"Voltarium KX-4\",\"2.0.2\"},racks={},connections={},effects=" + c.effects + "}");
        const Voltarium::SpecialModules& s = document->GetSpecialModules();
        EXPECT_EQ(s.delay->GetInputValue("inWet"), c.delayWet);
        EXPECT_EQ(s.reverb->GetInputValue("inMix"), c.reverbMix);
        EXPECT_EQ(*s.delay->GetModulationAmountPointer("inDelay", 0), -5.0f) << "the tempo link is fixed";
        std::vector<std::int32_t> codes;
        for (const Voltarium::LoadMessage& message : document->GetLoadMessages())
            codes.push_back(message.code);
        EXPECT_EQ(codes, c.codes);
        // Faulty effect items are warnings: the document stays usable, and there is a warning
        // exactly when a code is expected.
        EXPECT_FALSE(document->HasErrors());
        EXPECT_EQ(document->HasWarnings(), !c.codes.empty());
    }
}

TEST_F(DocumentTest, TheOutputsEffectKnobsRemoteTheEffectsOwnAmountKnobs)
{
    // An empty row 0 is filled with the system modules; the effects' saved amounts differ from the output's.
    const std::string effects = PatchText("{size=0,contents={}}", "",
                                          "{\"Module\",\"OutputEffectDelay\",1,90000000,\"\",{inWet={3}},{},{},\"\"},"
                                          "{\"Module\",\"OutputEffectReverb\",1,90000001,\"\",{inMix={6}},{},{},\"\"}");
    std::string err;
    auto document = Build(effects, 48000.0, &err);
    EXPECT_EQ(err, "");
    VoltariumGUI::ModuleGUI* output = document->FindModuleInSmallRack("StereoAudioOut");
    ASSERT_NE(output, nullptr);
    // Ties an effect's amount input to the output module's knob that controls it, with the amount
    // saved in the patch.
    struct Pair
    {
        const char* path;
        const char* effectInput;
        const char* outputInput;
        float saved;
    };
    // The saved amounts 3 and 6 differ from each other, so a swap of the two knobs would be
    // noticed.
    for (const Pair& p : {Pair{"Effect/Delay", "inWet", "inEffectAmount1", 3.0f},
                          Pair{"Effect/Reverb", "inMix", "inEffectAmount2", 6.0f}})
    {
        SCOPED_TRACE(p.path);
        auto* effect = dynamic_cast<VoltariumGUI::ModuleGUI*>(document->GetSpecialModuleGUI(p.path));
        ASSERT_NE(effect, nullptr);
        auto* effectKnob = dynamic_cast<VoltariumGUI::Knob*>(effect->Get(p.effectInput));
        auto* outputKnob = dynamic_cast<VoltariumGUI::Knob*>(output->Get(p.outputInput));
        // ASSERT is needed, since both pointers are used below and either cast gives null if the
        // control is missing or is no knob.
        ASSERT_TRUE(effectKnob != nullptr && outputKnob != nullptr);

        // The output's knob starts at the effect's saved amount, and each knob then moves the other's input.
        EXPECT_EQ(output->GetModule()->GetInputValue(p.outputInput), p.saved);
        // 7 and then 2 differ from the saved amounts and from each other, so each comparison can
        // pass only if the other side really moved.
        effectKnob->SetValue(7.0, true);
        EXPECT_EQ(output->GetModule()->GetInputValue(p.outputInput), 7.0f);
        outputKnob->SetValue(2.0, true);
        EXPECT_EQ(effect->GetModule()->GetInputValue(p.effectInput), 2.0f);
    }
}

TEST_F(DocumentTest, UnreadablePatchTextIsAnError)
{
    // The first text breaks off inside a table and cannot be parsed. The second is a complete
    // value but not a table. Both are errors with code 0, unlike a bad item inside the effects
    // list, which is just a warning.
    for (const char* text : {"{effects=", "17"})
    {
        SCOPED_TRACE(text);
        auto document = Build(text);
        EXPECT_TRUE(document->HasErrors());
        ASSERT_FALSE(document->GetLoadMessages().empty());
        EXPECT_EQ(document->GetLoadMessages()[0].code, 0);
    }
}

TEST_F(DocumentTest, ScrollingBringsAPanelFullyIntoTheViewport)
{
    auto document = Build();
    juce::Viewport viewport;
    viewport.setBounds(0, 0, 400, 300);
    // false leaves the ownership of the rack system with the document; the viewport must not
    // delete it.
    viewport.setViewedComponent(&document->GetRackSystem(), false);
    VoltariumGUI::ModuleGUI* clock = document->FindModuleInSmallRack("MasterClock");
    ASSERT_NE(clock, nullptr);
    const juce::Rectangle<int> before = viewport.getViewArea();
    // A precondition of the test: with the clock already in view, scrolling would have nothing to
    // do and the checks would prove nothing.
    ASSERT_FALSE(before.contains(clock->getBounds())) << "the clock starts out of view";

    document->ScrollModuleIntoView(clock->GetModule());
    const juce::Rectangle<int> area = viewport.getViewArea();
    // The panel's centre is placed at the centre of the view. A panel at x = 900 with a width of
    // 100 in a view 400 wide would give 900 + 50 - 200 = 750.
    EXPECT_EQ(area.getX(), clock->getX() + clock->getWidth() / 2 - before.getWidth() / 2);
    EXPECT_EQ(area.getY(), 0) << "the view cannot go above the rack";
    EXPECT_TRUE(area.contains(clock->getBounds().translated(0, 0)));

    // Visible already, or without a panel: nothing moves.
    document->ScrollModuleIntoView(clock->GetModule());
    // The limiter is a module of the document but has no panel, so there is no position to scroll
    // to.
    document->ScrollModuleIntoView(document->GetSpecialModules().limiter);
    EXPECT_EQ(viewport.getViewArea(), area);
    // Takes the rack system out of the viewport while both still exist.
    viewport.setViewedComponent(nullptr, false);
}
