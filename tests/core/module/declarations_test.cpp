// Declaring a module's front panel: names, control kinds and the diagnostics of every declaration mistake.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/module.h"
#include "test_module.h"

namespace
{

using namespace VoltariumTest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Voltarium::Module;

TEST(ModuleDeclarations, TablesAreKeyedByPortNameAndKeepDisplayNames)
{
    // The state is declared before the module and therefore destroyed after it. That order matters
    // because the module refers to the state for its whole life.
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    const TestDsp& dsp = module->GetDSP();

    struct Case
    {
        const Module::NameMap& names;
        const char* portName;
        const void* port;
    };
    // Elements of port arrays are named from one but indexed from zero: "inCV2" is inCV[1] and
    // "outLeds3" is outLeds[2].
    const Case cases[] = {
        {module->GetCVInputs().Names(), "inLevel", &dsp.inLevel},
        {module->GetCVInputs().Names(), "inCV2", &dsp.inCV[1]},
        {module->GetAudioInputs().Names(), "inHybrid", &dsp.inHybrid},
        {module->GetAudioInputs().Names(), "inStereo2", &dsp.inStereo[1]},
        {module->GetMidiInputs().Names(), "inMidi", &dsp.inMidi},
        {module->GetCVOutputs().Names(), "outLevel", &dsp.outLevel},
        {module->GetLeds().Names(), "outLeds3", &dsp.outLeds[2]},
        {module->GetAudioOutputs().Names(), "outStereo1", &dsp.outStereo[0]},
        {module->GetMidiOutputs().Names(), "outMidi", &dsp.outMidi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.portName);
        // An ASSERT, because the lookup by at() below would throw on a missing name and hide which
        // case failed.
        ASSERT_EQ(c.names.count(c.portName), 1u);
        const auto ioId = c.names.at(c.portName);
        // The id of a port is its distance in bytes from the start of the DSP object, so adding it
        // to the object's address must land exactly on the port.
        EXPECT_EQ(reinterpret_cast<const char*>(&dsp) + ioId, c.port);
        EXPECT_EQ(module->GetPortNames().count(c.portName), 1u);
    }

    // Display names are only stored; nothing looks them up.
    EXPECT_EQ(module->GetCVInputs().At("inLevel").displayName, "Level");
    EXPECT_EQ(module->GetCVOutputs().At("outLevel").displayName, "Level");
    EXPECT_EQ(module->GetAudioInputs().At("inStereo1").displayName, "Stereo 1");
    EXPECT_EQ(module->GetAudioInputs().At("inStereo2").displayName, "Stereo 2");
    EXPECT_EQ(module->GetAudioOutputs().At("outStereo2").displayName, "Out 2");
    EXPECT_EQ(module->GetLeds().At("outLeds1").displayName, "Step 1");
    EXPECT_EQ(module->GetLeds().At("outLeds3").displayName, "Step 3");
    EXPECT_EQ(module->GetVarInputDesc("Level"), nullptr);

    // One CV output and one audio output: not terminal, even with its LEDs removed from the count.
    EXPECT_FALSE(module->IsTerminal());
    EXPECT_EQ(module->GetAutomationList(), &TestModule::kAutomation);
}

TEST(ModuleDeclarations, PerBlockListsHoldEveryInputOnceInDeclarationOrder)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);

    // The three lists hold different description types, so the lambda is generic and reduces each
    // entry to the address of its port. Comparing addresses checks order, completeness and
    // duplicates at once.
    const auto portsOf = [](const auto& list) {
        std::vector<const void*> ports;
        for (const auto* desc : list)
            ports.push_back(desc->port);
        return ports;
    };
    const TestDsp& dsp = module->GetDSP();
    EXPECT_EQ(portsOf(module->GetCVInputList()),
              (std::vector<const void*>{&dsp.inLevel, &dsp.inMode, &dsp.inCV[0], &dsp.inCV[1]}));
    EXPECT_EQ(portsOf(module->GetAudioInputList()),
              (std::vector<const void*>{&dsp.inAudio, &dsp.inHybrid, &dsp.inStereo[0], &dsp.inStereo[1]}));
    EXPECT_EQ(portsOf(module->GetMidiInputList()), (std::vector<const void*>{&dsp.inMidi}));

    // The lists point at the table entries themselves, which the wiring changes.
    const auto id = module->GetAudioInputs().Names().at("inHybrid");
    // Position 1 is inHybrid by the order checked above. The comparison is between pointers, as an
    // equal copy would not be enough.
    EXPECT_EQ(module->GetAudioInputList()[1], module->GetAudioInputs().FindById(id));
}

TEST(ModuleDeclarations, FreshInputsStartUnconnectedAtTheirDefaults)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);

    const Voltarium::VarInputDesc& level = *module->GetVarInputDesc("inLevel");
    EXPECT_EQ(level.value, 2.5f) << "own value is the port's constructor default, not the knob default";
    EXPECT_EQ(level.controlKind, Voltarium::kControlKnob);
    EXPECT_EQ(level.minimum, 0.0f);
    EXPECT_EQ(level.maximum, 10.0f);
    EXPECT_TRUE(level.hasDefault);
    EXPECT_EQ(level.defaultValue, 5.0f);
    EXPECT_TRUE(level.smooth);
    EXPECT_EQ(level.slotCount, 4u);
    // An unwired slot still points at a readable zero, so its source can be followed without a
    // null check. The null producer is what tells that nothing is connected.
    for (const Voltarium::ModulationSlot& slot : level.slots)
    {
        EXPECT_EQ(slot.amount, 1.0f);
        EXPECT_EQ(*slot.source, 0.0f);
        EXPECT_EQ(slot.producer, nullptr);
    }

    const Voltarium::VarInputDesc& plain = *module->GetVarInputDesc("inCV1");
    EXPECT_EQ(plain.controlKind, Voltarium::kControlNone);
    // Without a control the limits sit at the ends of the float range, and HasRange reports that
    // as no range. Code that scales a control must ask it first, since maximum minus minimum would
    // overflow here.
    EXPECT_FALSE(plain.HasRange());
    EXPECT_EQ(plain.minimum, -3.4028235e38f);
    EXPECT_EQ(plain.maximum, 3.4028235e38f);
    EXPECT_FALSE(plain.smooth);
    EXPECT_EQ(plain.displayName, "CV 1");

    const Voltarium::AudioInputDesc& audio = module->GetAudioInputs().At("inAudio");
    EXPECT_EQ(audio.attenuator, 5.0f);
    EXPECT_EQ(audio.defaultLevel, 0.0f) << "the shared silent buffer";
    EXPECT_EQ(audio.producer, nullptr);
    EXPECT_EQ(audio.transition, 0);
}

// An nd4 class whose inputs default to a constant level, forwarded the way composites share an input.
class LevelDsp final : public nd4::Module<LevelDsp>
{
public:
    // The body runs after the members below have been built by their initialisers, so their
    // addresses and values are ready. The pointers refer to members of this same object, so a
    // plain copy would still point into the original.
    explicit LevelDsp(float rate) : nd4::Module<LevelDsp>(rate)
    {
        // Both pointers are set, so the input reads the constant now and also has it as its
        // default.
        inShared.defaultSource = &level;
        inShared.source = &level;
        // The follower gets no default of its own. Its level can be found only by following the
        // forward to inShared.
        inFollower.Forward(&inShared);
    }

    // Built without an owner or a name, unlike the ports below, so it serves as a plain source of
    // the constant 3 that the default level test expects.
    nd4::OutputBuffer level{nullptr, nullptr, 3.0f};
    nd4::InputBuffer inShared{this, "inShared"};
    nd4::InputBuffer inFollower{this, "inFollower"};
    nd4::InputVar inA{this, "inA", 0.0f};
    nd4::InputVar inB{this, "inB", 0.0f};
    nd4::OutputLed outLed{this, "outLed", 0.0f};
    // Gives the ports "inPair1" and "inPair2", the names under which the tests look up elements 0
    // and 1.
    nd4::CVInputArray<2> inPair{this, "inPair", 0.0f};

    // Both processing functions are empty because these tests look at declarations and produce no
    // audio.
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

// Lets each test supply its declarations as a lambda instead of writing a module class. The lambda
// receives the module and its DSP, so it can name ports directly.
template <typename Fill>
class ScratchModule final : public Voltarium::ModuleWrapper<LevelDsp>
{
public:
    // The callable is stored after the base class has been built, so declarations cannot run
    // during construction. The caller has to invoke FillIO afterwards, as Declare does.
    ScratchModule(Voltarium::SynthState& state, Fill fill) : ModuleWrapper(state), _fill(fill) {}

    void FillIO() override { _fill(*this, GetDSP()); }

private:
    Fill _fill;
};

/** Runs declarations on a fresh module and returns it with what they printed. */
template <typename Fill>
auto Declare(Voltarium::SynthState& state, Fill fill)
{
    // Capturing starts before the module is created, so messages from construction would be seen
    // too.
    CaptureStderr();
    ModulePtr<ScratchModule<Fill>> module(new ScratchModule<Fill>(state, fill));
    // FillIO must come before InitInputPointers, because until the lambda has run the module has
    // no declared inputs.
    module->FillIO();
    module->InitInputPointers();
    // Fetching the text also ends the capture, so a test can call Declare a second time. The
    // module is returned with it and stays alive for the checks.
    return std::make_pair(std::move(module), GetCapturedStderr());
}

TEST(ModuleDeclarations, AudioInputDefaultLevelFollowsTheForwardChain)
{
    auto state = NewState();
    // The lambda takes the Module base class, so the tests use the same declaration interface that
    // any module has.
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        m.DeclareAudioInput("Shared", dsp.inShared);
        m.DeclareAudioInput("Follower", dsp.inFollower);
    });
    EXPECT_EQ(errors, "");
    EXPECT_EQ(module->GetAudioInputs().At("inShared").defaultLevel, 3.0f);
    EXPECT_EQ(module->GetAudioInputs().At("inFollower").defaultLevel, 3.0f);
}

TEST(ModuleDeclarations, ADuplicatePortKeepsItsFirstDescription)
{
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        // The second declaration of inA is reported, yet its knob control and range are still
        // applied to the existing description. The name "First" stays, so the result is a mix of
        // both calls.
        m.DeclareCVInput("First", dsp.inA);
        m.DeclareKnob("Second", dsp.inA, -1.0f, 1.0f);
        m.DeclareAudioInput("In", dsp.inShared);
        m.DeclareAudioInput("Again", dsp.inShared);
        m.DeclareLed("Led", dsp.outLed);
        m.DeclareLed("Led again", dsp.outLed);
    });
    EXPECT_EQ(errors,
              "DeclareCVInput: trying to attach two inputs to the same InputVar (called with displayName Second)\n"
              "DeclareAudioInput: trying to attach two inputs to the same InputBuffer (called with displayName Again)\n"
              "DeclareLed: trying to attach two outputs to the same OutputLed (called with displayName Led again)\n");
    // Stops the test here if the count is wrong, since the checks below dereference the
    // description of inA without looking for null.
    ASSERT_EQ(module->GetCVInputs().size(), 1u);
    // Walked once per block, not once per declaration.
    EXPECT_EQ(module->GetCVInputList().size(), 1u);
    EXPECT_EQ(module->GetAudioInputList().size(), 1u);
    const Voltarium::VarInputDesc& desc = *module->GetVarInputDesc("inA");
    EXPECT_EQ(desc.displayName, "First");
    EXPECT_EQ(desc.controlKind, Voltarium::kControlKnob) << "the knob declaration still applies its control";
    EXPECT_EQ(desc.minimum, -1.0f);
    EXPECT_EQ(module->GetAudioInputs().At("inShared").displayName, "In");
}

TEST(ModuleDeclarations, APortNameUsedTwiceKeepsDesignatingTheFirstPort)
{
    // An LED is registered as a CV output, so declaring it as both gives two descriptions under one name.
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        m.DeclareLed("Led", dsp.outLed);
        m.DeclareCVOutput("Value", dsp.outLed);
    });
    EXPECT_EQ(errors, "Error in Module::DeclareCVInput: module already contains an input or output called outLed.\n");
    // Each table keeps its own description of the port, while the set of names shared by all
    // tables holds outLed once.
    EXPECT_EQ(module->GetLeds().size(), 1u);
    EXPECT_EQ(module->GetCVOutputs().size(), 1u);
    EXPECT_EQ(module->GetPortNames().size(), 1u);
}

TEST(ModuleDeclarations, ControlDeclarationsSetKindRangeDefaultAndSteps)
{
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        // No default is passed here, so hasDefault must stay false; the pan knob below passes 0.5
        // and must report it.
        m.DeclareSquareLawKnob("Square", dsp.inA, 0.0f, 10.0f);
        m.DeclarePanKnob("Pan", dsp.inB, -5.0f, 5.0f, 0.5f);
        m.DeclareButton("Button", dsp.inPair[0]);
        // The declaration returns an object that can be adjusted further. The later call replaces
        // the switch's control kind, but its two positions, 0 and 10, remain in the value list.
        m.DeclareTwoPositionSwitch("Switch", dsp.inPair[1]).SetControlKind(42);
    });
    EXPECT_EQ(errors, "");

    const auto& square = *module->GetVarInputDesc("inA");
    EXPECT_EQ(square.controlKind, Voltarium::kControlSquareLawKnob);
    EXPECT_FALSE(square.hasDefault);
    EXPECT_TRUE(square.HasRange());
    const auto& pan = *module->GetVarInputDesc("inB");
    EXPECT_EQ(pan.controlKind, Voltarium::kControlPanKnob);
    EXPECT_EQ(pan.minimum, -5.0f);
    EXPECT_TRUE(pan.hasDefault);
    EXPECT_EQ(pan.defaultValue, 0.5f);
    const auto& button = *module->GetVarInputDesc("inPair1");
    EXPECT_EQ(button.controlKind, Voltarium::kControlButton);
    // A button has neither a range nor smoothing, unlike the inLevel knob checked earlier, which
    // has both.
    EXPECT_FALSE(button.smooth);
    EXPECT_FALSE(button.HasRange());
    const auto& toggle = *module->GetVarInputDesc("inPair2");
    EXPECT_EQ(toggle.controlKind, 42u) << "any kind is stored unchecked";
    EXPECT_EQ(toggle.valueList, (std::vector<float>{0.0f, 10.0f}));
}

TEST(ModuleDeclarations, RenamedIOAcceptsOnlyAnUnusedOldNameForADeclaredPort)
{
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        m.DeclareCVInput("A", dsp.inA);
        m.DeclareCVInput("B", dsp.inB);
        // Of the four calls this one alone takes effect. The second fails because inB is a current
        // name, the third because its target does not exist. The fourth repeats an old name and is
        // ignored without a message, which is why just two lines are expected.
        m.DeclareRenamedIO("inHold", "inA");
        m.DeclareRenamedIO("inB", "inA");
        m.DeclareRenamedIO("inOld", "inMissing");
        m.DeclareRenamedIO("inHold", "inB");
    });
    EXPECT_EQ(errors, "Error in Module::DeclareRenamedIO: inB is already the name of a valid I/O.\n"
                      "Error in Module::DeclareRenamedIO: inMissing is not a valid I/O name.\n");
    EXPECT_EQ(module->GetRenamedPorts(), (std::unordered_map<std::string, std::string>{{"inHold", "inA"}}))
        << "a second translation of an old name leaves the first";

    // Lookups use current names only.
    EXPECT_EQ(module->GetVarInputDesc("inHold"), nullptr);
    EXPECT_EQ(module->GetCVInputValuePointer("inHold"), nullptr);
    EXPECT_FALSE(module->HasCVInput("inHold"));
    EXPECT_TRUE(module->HasCVInput("inA"));
}

TEST(ModuleDeclarations, MultiChannelLinksReportProblemsAndStillRecord)
{
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        m.DeclareCVInput("A", dsp.inA);
        m.DeclareCVInput("B", dsp.inB);
        m.DeclareAudioInput("In", dsp.inShared);
        m.DeclareLed("Led", dsp.outLed);
        m.SetupMultiChannel(dsp.inA, dsp.inB);             // port form
        m.SetupMultiChannel("inA", "inShared");            // already linked, and another kind
        m.SetupMultiChannel(std::string("inB"), "inNone"); // name form, undeclared second
        m.SetupMultiChannel(dsp.inPair[0], dsp.inPair[1]); // registered, never declared
    });
    // The calls do not map one to one to messages. The first is silent, the second breaks two
    // rules and gives two lines, the third gives one, and the fourth gives one for each undeclared
    // port.
    EXPECT_EQ(errors, "Error in Module::SetupMultiChannel: I/O inA is already in a multi-channel list.\n"
                      "Error in Module::SetupMultiChannel: I/O inA and inShared don't have the same type.\n"
                      "Error in Module::SetupMultiChannel: I/O inNone doesn't exist.\n"
                      "Error in Module::SetupMultiChannel: I/O inPair1 doesn't exist.\n"
                      "Error in Module::SetupMultiChannel: I/O inPair2 doesn't exist.\n");
    // Next and previous links live in separate maps, and an entry already present is kept. After
    // the second call inA still leads to inB, although inShared now names inA as its previous
    // channel. After an error the two maps therefore need not mirror each other.
    EXPECT_EQ(module->GetNextChannelLinks().at("inA"), "inB") << "the first link stays";
    EXPECT_EQ(module->GetPreviousChannelLinks().at("inB"), "inA");
    EXPECT_EQ(module->GetPreviousChannelLinks().at("inShared"), "inA") << "the previous-link entry is added";
    EXPECT_EQ(module->GetNextChannelLinks().at("inB"), "inNone");
    EXPECT_EQ(module->GetNextChannelLinks().at("inPair1"), "inPair2");
}

TEST(ModuleDeclarations, MultiChannelByUnregisteredNameOrPortLinksNothing)
{
    // Has no owner and no name, so the module cannot find it among its ports. Being static, it can
    // be used in the lambda below without a capture.
    static nd4::InputVar foreign{nullptr, nullptr, 0.0f};
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        m.DeclareCVInput("A", dsp.inA);
        // Unlike the std::string form in the test above, which reports an unknown name but still
        // records the link, this form must first find both names among the registered ports and
        // gives up if one is missing.
        m.SetupMultiChannel("inA", static_cast<const char*>("inUnknown"));
        m.SetupMultiChannel(dsp.inA, foreign);
    });
    const std::string line = "Error in Module::SetupMultiChannel(IOType, IOType): could not find name of one of the "
                             "IO in module. This may have been called from Module::SetupMultiChannel(IOArrayType).\n";
    // Both calls end in the same message, one for the unknown name and one for the foreign port,
    // hence the line twice.
    EXPECT_EQ(errors, line + line);
    EXPECT_TRUE(module->GetNextChannelLinks().empty());
    EXPECT_TRUE(module->GetPreviousChannelLinks().empty());
}

TEST(ModuleDeclarations, StereoFriendlyMarksEveryElementEvenUndeclared)
{
    auto state = NewState();
    auto module = Make<TestModule>(*state);
    // Marking a port array enters each element under its own name, and the channels of the same
    // array are linked in order, as the two checks below show.
    EXPECT_EQ(module->GetStereoFriendlyPorts(), (std::unordered_set<std::string>{"inStereo1", "inStereo2"}));
    EXPECT_EQ(module->GetNextChannelLinks().at("inStereo1"), "inStereo2");
    EXPECT_EQ(module->GetNextChannelLinks().at("outStereo1"), "outStereo2");

    auto [scratch, errors] = Declare(*state, [](Module& m, LevelDsp& dsp) {
        // Declares just the first element of the pair, so that marking the whole array meets one
        // declared and one undeclared port.
        m.DeclareCVInput("Pair 1", dsp.inPair[0]);
        m.SetIsStereoFriendly(dsp.inPair);
        m.SetIsStereoFriendly(dsp.inA);
    });
    EXPECT_EQ(errors, "Error in Module::SetIsStereoFriendly: I/O inPair2 doesn't exist.\n"
                      "Error in Module::SetIsStereoFriendly: I/O inA doesn't exist.\n");
    // The messages are warnings: inPair2 and inA were reported as missing, yet they are in the
    // set. A reader of this set cannot assume that each name in it has a description.
    EXPECT_EQ(scratch->GetStereoFriendlyPorts(), (std::unordered_set<std::string>{"inPair1", "inPair2", "inA"}));
}

TEST(ModuleDeclarations, AModuleWithoutIOIsValidAndTerminal)
{
    auto state = NewState();
    auto [module, errors] = Declare(*state, [](Module&, LevelDsp&) {});
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(module->IsTerminal());
    EXPECT_TRUE(module->GetPortNames().empty());
    // The pointer made in Declare takes over the count a new module starts with. A count of 2 here
    // would mean that the module is not freed when the pointer goes away.
    EXPECT_EQ(module->GetRefCount(), 1u);
    EXPECT_EQ(&module->GetSynthState(), state.get());
    EXPECT_EQ(module->GetDSPBase(), &module->GetDSP());
    // ScratchModule hands on nothing but the state, so the rate reaches the LevelDsp constructor
    // through ModuleWrapper.
    EXPECT_EQ(module->GetDSPBase()->sampleRate, 48000.0f);
    EXPECT_EQ(module->GetStateVersion(), 0u);
    EXPECT_TRUE(module->GetTypeName().empty());

    auto [ledsOnly, ledErrors] = Declare(*state, [](Module& m, LevelDsp& dsp) { m.DeclareLed("Led", dsp.outLed); });
    EXPECT_TRUE(ledsOnly->IsTerminal()) << "LEDs are not outputs for the graph";
}

} // namespace
