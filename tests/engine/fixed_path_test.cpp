// The wires of the fixed input and output path on a bare graph, for the build under test, and what a document
// says of that path while it reads a patch.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/build_variant.h"
#include "core/module.h"
#include "engine/fixed_path.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "engine/support/expected_fixed_path.h"
#include "support/module_rig.h"

using Voltarium::Module;

namespace
{

/** The row-0 and special modules of the build, created in a bare graph. */
struct FixedPathRig
{
    VoltariumTest::ModuleRig rig;
    Voltarium::RowZeroModules row0;
    Voltarium::SpecialModules specials;

    explicit FixedPathRig(bool withOutput = true, bool withClock = true, bool withInput = true)
    {
        if (Voltarium::IsEffectBuild())
        {
            row0.audioIn = withInput ? &rig.Create("StereoAudioIn") : nullptr;
            specials.audioIn = &rig.Create("InternalStereoAudioIn");
            specials.dryWet = &rig.Create("InternalEffectDryWet");
        }
        else
        {
            row0.midiToCV = withInput ? &rig.Create("MasterMidiToCV") : nullptr;
            specials.midiInput = &rig.Create("VoltariumMidiInput");
            specials.keyboard = &rig.Create("OnScreenSmallKeyboard");
        }
        row0.audioOut = withOutput ? &rig.Create("StereoAudioOut") : nullptr;
        row0.clock = withClock ? &rig.Create("MasterClock") : nullptr;
        specials.delay = &rig.Create("OutputEffectDelay");
        specials.reverb = &rig.Create("OutputEffectReverb");
        specials.limiter = &rig.Create("InternalOutputLevelLimiter");
        specials.audioOut = &rig.Create("InternalStereoAudioOut");
    }

    /** Builds the path as the document does; answers what it wrote to the error stream. */
    std::string Wire()
    {
        testing::internal::CaptureStderr();
        if (!Voltarium::IsEffectBuild())
            Voltarium::WireMidiPath(rig.state, specials, row0);
        if (Voltarium::WireAudioPath(rig.state, specials, row0))
            Voltarium::WireTempo(rig.state, specials, row0);
        return testing::internal::GetCapturedStderr();
    }

    std::set<std::string> Wires() const { return EngineTest::WiresOf(rig.state); }
};

using namespace EngineTest;

} // namespace

TEST(FixedPath, WiresTheWholePathOfTheBuild)
{
    FixedPathRig path;
    EXPECT_EQ(path.Wire(), "");
    EXPECT_EQ(path.Wires(), FullFixedPathWires());
    // The delay follows the clock: its time's first modulation amount is -5 whatever it was.
    EXPECT_EQ(*path.specials.delay->GetModulationAmountPointer("inDelay", 0), -5.0f);
}

TEST(FixedPath, AMissingRowZeroModuleSkipsOnlyItsPart)
{
    struct Case
    {
        const char* name;
        bool output, clock, input;
        std::string err;
    };
    const std::string noOutput =
        "CreateInputOutputPaths: failed to find StereoAudioOut module. There will be no audio output.\n";
    const std::string noClock =
        "CreateInputOutputPaths: failed to find MasterClock module. Delay will not be synchronized.\n";
    const std::string noMidi =
        Voltarium::IsEffectBuild()
            ? ""
            : "CreateInputOutputPaths: Failed to find MasterMidiToCV module. MIDI input will not work.\n";
    const Case cases[] = {
        {"no output", false, true, true, noOutput},
        {"no clock", true, false, true, noClock},
        {"no input module", true, true, false, noMidi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixedPathRig path(c.output, c.clock, c.input);
        EXPECT_EQ(path.Wire(), c.err);
        const std::set<std::string> wires = path.Wires();
        auto has = [&wires](const std::string& wire) { return wires.count(wire) != 0; };
        EXPECT_EQ(has(*kOutputChainWires.begin()), c.output);
        EXPECT_EQ(has(*kTempoWires.begin()), c.output && c.clock) << "the tempo is wired after the output chain";
        if (Voltarium::IsEffectBuild())
        {
            EXPECT_EQ(has(*kEffectInputWires.begin()), c.output && c.input);
            EXPECT_EQ(has(*kEffectWires.begin()), c.output) << "the dry/wet wires do not need the input module";
        }
        else
        {
            EXPECT_EQ(has("VoltariumMidiInput.outMidi -> MasterMidiToCV.inMidi"), c.input);
            EXPECT_EQ(has("OutputEffectReverb.outAudioLeft -> InternalOutputLevelLimiter.inAudio1"), c.output);
        }
    }
}

namespace
{

/** The parts of the lines a document writes about the row-0 modules that the fixed path and the host parameters
    join: a missing input, output, clock or macros module, and what the user loses with it. */
const char* const kModuleLines[] = {"CreateInputOutputPaths", "for automation", "MIDI input", "audio output"};

std::string ModuleLinesIn(const std::string& written)
{
    std::string found;
    for (const char* part : kModuleLines)
        if (written.find(part) != std::string::npos)
            found += std::string(part) + "; ";
    return found;
}

class DocumentFixedPath : public DocumentTest
{};

} // namespace

// A patch that is not read is thrown away, and the running one plays on: nothing is said of its modules.
TEST_F(DocumentFixedPath, APatchThatIsNotReadSaysNothingOfModules)
{
    std::vector<BrokenPatch> refused{{"text that is not a patch", "{ this is not llon", {{0, "Corrupted patch data"}}}};
    for (const BrokenPatch& patch : BrokenPatches())
        if (patch.IsError())
            refused.push_back(patch);
    for (const BrokenPatch& patch : refused)
    {
        SCOPED_TRACE(patch.name);
        std::string written;
        auto document = Build(patch.text, 48000.0, &written);
        ASSERT_TRUE(document->HasErrors());
        EXPECT_EQ(document->GetLoadMessages().front().text, patch.messages.front().text);
        EXPECT_EQ(ModuleLinesIn(written), "") << written;
    }
}

// A patch read with warnings plays: row 0 gets its system modules back and the whole path is wired. (Without an
// output module the path says so, as the bare-graph test above shows.)
TEST_F(DocumentFixedPath, APatchReadWithWarningsIsJoinedToTheHost)
{
    for (const BrokenPatch& patch : BrokenPatches())
    {
        if (patch.IsError())
            continue;
        SCOPED_TRACE(patch.name);
        std::string written;
        auto document = Build(patch.text, 48000.0, &written);
        ASSERT_FALSE(document->HasErrors());
        const std::set<std::string> wires = WiresOf(document->GetSynthState());
        for (const std::string& wire : FullFixedPathWires())
            EXPECT_EQ(wires.count(wire), 1u) << wire;
        EXPECT_EQ(ModuleLinesIn(written), "") << written;
    }
}
