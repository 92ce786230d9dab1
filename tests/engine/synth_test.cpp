// The engine object as the plug-in kernel drives it: through the engine interface, with patch text in and out
// through the numbered requests. Runs once per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/build_variant.h"
#include "core/module.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "engine/synth.h"
#include "modules/patch_info.h"
#include "engine_interface/orx_parameter_controller_interface.h"

using namespace EngineTest;
using Voltarium::Document;

namespace
{

/** The default patch of the synth build, module ids replaced by <id>. */
const char* const kDefaultSynthPatch = R"({
  connections = {},
  effects = {
    {
      "Module",
      "OutputEffectDelay",
      1,
      90000000,
      "Delay",
      {
        inDelay = {-1,-5,1,1,1,},
        inFeedback = {5,1,1,1,1,},
        inWet = {0,1,1,1,1,},
      },
      {inAudioLeft=5,inAudioRight=5,},
      {},
      "",
    },
    {
      "Module",
      "OutputEffectReverb",
      1,
      90000001,
      "Reverb",
      {
        inDecay = {3.896829128265381,1,1,1,1,},
        inHighFreqDecayRatio = {3.0102999210357666,1,1,1,1,},
        inMix = {0,1,1,1,1,},
      },
      {inAudioLeft=5,inAudioRight=5,},
      {},
      "",
    },
  },
  racks = {
    {
      contents = {
        {
          "Module",
          "MasterMidiToCV",
          1,
          <id>,
          "Mono Keyboard",
          {},
          {},
          {},
          "",
        },
        {
          "Module",
          "StereoAudioOut",
          2,
          <id>,
          "Output",
          {
            inChannelGain1 = {5,1,1,1,1,},
            inChannelGain2 = {5,1,1,1,1,},
            inChannelGain3 = {5,1,1,1,1,},
            inChannelGain4 = {5,1,1,1,1,},
            inChannelPan1 = {0,1,1,1,1,},
            inChannelPan2 = {0,1,1,1,1,},
            inChannelPan3 = {0,1,1,1,1,},
            inChannelPan4 = {0,1,1,1,1,},
            inDryWetCurvePassthrough = {1,1,1,1,1,},
            inDryWetPassthrough = {10,1,1,1,1,},
            inEffectAmount1 = {0,1,1,1,1,},
            inEffectAmount2 = {0,1,1,1,1,},
            inGain = {5,1,1,1,1,},
            inLimiterPassthrough = {0,1,1,1,1,},
          },
          {inAudio1=5,inAudio2=5,inAudio3=5,inAudio4=5,},
          {},
          "",
        },
        {
          "Module",
          "Macros4Small",
          1,
          <id>,
          "Macros 4",
          {
            inValue1 = {0,1,1,1,1,},
            inValue2 = {0,1,1,1,1,},
            inValue3 = {0,1,1,1,1,},
            inValue4 = {0,1,1,1,1,},
          },
          {},
          {},
          "",
        },
        {
          "Module",
          "MasterClock",
          1,
          <id>,
          "Master Clock",
          {
            inDiv = {4,1,1,1,1,},
            inExternalSync = {10,1,1,1,1,},
            inMasterPlay = {-100000,1,1,1,1,},
            inPlay = {0,1,1,1,1,},
            inSwing = {0,1,1,1,1,},
            inTempo = {1,1,1,1,1,},
          },
          {},
          {},
          "",
        },
      },
      size = 0,
    },
    {
      contents = {},
      size = 1,
    },
    {
      contents = {},
      size = 1,
    },
    {
      contents = {},
      size = 1,
    },
  },
  version = "{\n  1,\n  \"Voltarium KX-4\",\n  \"2.0.2\",\n}",
})";

/** What the effect build has in place of the synth build's MIDI-to-CV record: the input module's. */
const char* const kSynthFirstRecord = R"(          "MasterMidiToCV",
          1,
          <id>,
          "Mono Keyboard",
          {},
          {},)";
// Covers the same span as kSynthFirstRecord, from the type name through the attenuators, so the
// strings table and the closing text that follow stay in place after the swap.
const char* const kEffectFirstRecord = R"(          "StereoAudioIn",
          1,
          <id>,
          "Input",
          {
            inGain = {5,1,1,1,1,},
          },
          {inAudioLeft=5,inAudioRight=5,},)";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

/** Module ids are random per document; texts are compared with every id replaced. */
std::string WithoutIds(const std::string& text)
{
    // Matches whole words of exactly nine digits. The effect ids 90000000 and 90000001 have eight
    // and stay in the text, so they are compared as they are. The regex is static because building
    // one is slow.
    static const std::regex id("\\b[1-9][0-9]{8}\\b");
    return std::regex_replace(text, id, "<id>");
}

// The two builds differ in the first record of row 0 alone, so one text serves for both. The old
// record must occur in the text word for word: a miss makes find() return npos and replace() throw
// std::out_of_range.
std::string DefaultPatch()
{
    std::string text = kDefaultSynthPatch;
    if (Voltarium::IsEffectBuild())
        text.replace(text.find(kSynthFirstRecord), std::string(kSynthFirstRecord).size(), kEffectFirstRecord);
    return text;
}

// Gives each test its own engine, initialised at 44100 Hz with the default patch running. Tests
// use the engine pointer for what the kernel can reach and synth for the document, undo and
// controller behind it. PatchText() hides the free function of that name, so a test that wants the
// helper must write EngineTest::PatchText.
class Engine : public DocumentTest
{
protected:
    void SetUp() override
    {
        // Keeps start-up output out of the test log. GoogleTest allows one stderr capture at a
        // time, so it must end here before a test opens its own.
        testing::internal::CaptureStderr();
        engine->Initialize(44100.0f);
        testing::internal::GetCapturedStderr();
    }
    // One test has already terminated its engine by this point, so Terminate() must accept a
    // second call.
    void TearDown() override { engine->Terminate(); }

    std::string PatchText()
    {
        std::string text;
        EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestPatchText, nullptr, &text), 1);
        return text;
    }

    /** The answer of loading text through the kernel's request. */
    int Load(const std::string& text, std::string* message = nullptr)
    {
        std::string in = text;
        // Load() must not be called while a test holds its own capture, as GoogleTest aborts on a
        // second one.
        testing::internal::CaptureStderr();
        // The text goes in through the first pointer and the message comes out through the second;
        // a null message means the caller does not want it.
        const int answer = engine->SpecialRequest(OrxDSPInterface::kRequestLoadPatch, &in, message);
        testing::internal::GetCapturedStderr();
        return answer;
    }

    // Owns the engine. It stands before the next member because members are initialised in
    // declaration order and that one reads it.
    std::unique_ptr<Voltarium::Synth> synth = std::make_unique<Voltarium::Synth>();
    OrxDSPInterface* engine = synth.get();
};

// Runs the message loop on this thread for the given time; timers and posted messages are handled
// only while it runs.
void Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

} // namespace

TEST_F(Engine, TheDefaultPatchOfTheBuildReadsLineByLine)
{
    const std::vector<std::string> expected = Lines(DefaultPatch());
    const std::vector<std::string> actual = Lines(WithoutIds(PatchText()));
    // Walks to the longer of the two lists, so a line lacking at the end or a surplus one shows up
    // as a mismatch, and a change is reported with its line number instead of two whole texts.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i)
    {
        EXPECT_EQ(i < actual.size() ? actual[i] : "<missing>", i < expected.size() ? expected[i] : "<none>")
            << "line " << i + 1;
    }
}

// The expected block is half a millisecond of samples rounded down: 44100 / 2000 = 22.05 gives 22,
// and 192000 / 2000 gives 96. A change of rate on a running engine and a fresh start must agree.
TEST_F(Engine, LatencyIsOneInternalBlockAtEveryRate)
{
    struct Case
    {
        float rate;
        std::uint64_t block;
    };
    for (const Case& c : {Case{22050.0f, 11}, Case{44100.0f, 22}, Case{48000.0f, 24}, Case{88200.0f, 44},
                          Case{96000.0f, 48}, Case{192000.0f, 96}})
    {
        SCOPED_TRACE(c.rate);
        engine->SamplingRateChanged(c.rate);
        EXPECT_EQ(engine->GetLatency(), c.block);
        Voltarium::Synth fresh;
        testing::internal::CaptureStderr();
        fresh.Initialize(c.rate);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fresh.GetLatency(), c.block);
        // Patches loaded later are built for the new rate, so they run.
        EXPECT_EQ(Load(PatchText()), 1);
        EXPECT_EQ(synth->GetRunningDocument()->GetSynthState().GetBlockLength(), c.block);
        // TearDown() does not know this second engine, so it is terminated by hand.
        fresh.Terminate();
    }
}

// Sets each host parameter in turn and finds its effect by comparing the saved text before and
// after, which shows both that the linked control moves and that nothing else does.
TEST_F(Engine, HostParametersStartAtThePatchValuesAndWriteTheLinkedControl)
{
    struct Case
    {
        std::uint64_t index;
        // The control's value mapped to 0..1, with a range that depends on the control: a gain of
        // 5 and a pan of 0 both start at 0.5, while inDryWetPassthrough at 10 starts at 1.
        float initial;
        const char* input; ///< the control the parameter drives; null for an unlinked parameter
    };
    // Parameters 16, 17 and 22 to 33 are left out as they drive nothing.
    const std::vector<Case> synthCases{
        {0, 0.0f, "inValue1"},         {1, 0.0f, "inValue2"},
        {2, 0.0f, "inValue3"},         {3, 0.0f, "inValue4"},
        {4, 0.5f, "inChannelGain1"},   {5, 0.5f, "inChannelPan1"},
        {6, 0.5f, "inChannelGain2"},   {7, 0.5f, "inChannelPan2"},
        {8, 0.5f, "inChannelGain3"},   {9, 0.5f, "inChannelPan3"},
        {10, 0.5f, "inChannelGain4"},  {11, 0.5f, "inChannelPan4"},
        {12, 0.5f, "inGain"},          {13, 0.0f, "inLimiterPassthrough"},
        {14, 0.0f, "inEffectAmount1"}, {15, 0.0f, "inEffectAmount2"},
        {18, 0.690106f, "inTempo"},    {19, 0.0f, "inPlay"},
        {20, 0.5f, "inSwing"},         {21, 0.666667f, "inDiv"},
    };
    // Here the parameters without a control are 5, 20, 21 and 26 to 37.
    const std::vector<Case> effectCases{
        {0, 0.0f, "inValue1"},
        {1, 0.0f, "inValue2"},
        {2, 0.0f, "inValue3"},
        {3, 0.0f, "inValue4"},
        {4, 0.5f, "inGain"},
        {6, 0.5f, "inChannelGain1"},
        {7, 0.5f, "inChannelPan1"},
        {8, 0.5f, "inChannelGain2"},
        {9, 0.5f, "inChannelPan2"},
        {10, 0.5f, "inChannelGain3"},
        {11, 0.5f, "inChannelPan3"},
        {12, 0.5f, "inChannelGain4"},
        {13, 0.5f, "inChannelPan4"},
        {14, 0.5f, "inGain"},
        {15, 0.0f, "inLimiterPassthrough"},
        {16, 0.0f, "inEffectAmount1"},
        {17, 0.0f, "inEffectAmount2"},
        {18, 1.0f, "inDryWetPassthrough"},
        {19, 0.5f, "inDryWetCurvePassthrough"},
        {22, 0.690106f, "inTempo"},
        {23, 0.0f, "inPlay"},
        {24, 0.5f, "inSwing"},
        {25, 0.666667f, "inDiv"},
    };
    const std::vector<Case>& linked = Voltarium::IsEffectBuild() ? effectCases : synthCases;
    const std::uint64_t count = Voltarium::IsEffectBuild() ? 38 : 34;
    ASSERT_EQ(engine->GetNumParameters(), count);
    EXPECT_EQ(engine->GetNumAutomatedParameters(), count);

    const std::string original = PatchText();
    const std::vector<std::string> before = Lines(original);
    for (std::uint64_t index = 0; index < count; ++index)
    {
        SCOPED_TRACE(index);
        const Case* link = nullptr;
        for (const Case& c : linked)
            link = c.index == index ? &c : link;
        const float initial = link != nullptr ? link->initial : 0.0f;
        EXPECT_NEAR(engine->GetParameter(index), initial, 1e-5f);

        // A value away from the initial one: the linked control's line, and only that line, changes.
        const float wanted = initial < 0.5f ? 1.0f : 0.0f;
        // The new value lies at least 0.5 from the start: 0.0 goes to 1.0, while 0.5 and 0.690106
        // go to 0.0, so a linked control must change its saved line.
        engine->SetParameter(index, wanted);
        EXPECT_NEAR(engine->GetParameter(index), wanted, 1e-5f);
        const std::vector<std::string> after = Lines(PatchText());
        // A value changes text within a line, not the number of lines; the comparison by index
        // below needs equal sizes.
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::string> changed;
        for (std::size_t i = 0; i < after.size(); ++i)
        {
            if (after[i] != before[i])
                changed.push_back(after[i]);
        }
        if (link == nullptr)
        {
            // front() is evaluated only if the expectation fails, and then the list holds a line.
            // The continue skips the reload, as the patch has not changed.
            EXPECT_TRUE(changed.empty()) << changed.front();
            continue;
        }
        ASSERT_EQ(changed.size(), 1u);
        // Controls of modules in racks are indented by 12 spaces, those of effects by 8, so
        // position 12 also shows that the line belongs to a rack module.
        EXPECT_EQ(changed[0].find(std::string(link->input) + " = {"), 12u) << changed[0];
        // Back to the default patch (a round trip through 0..1 need not give the control's exact value back).
        ASSERT_EQ(Load(original), 1);
    }
    // Past the last parameter: nothing is read or written.
    engine->SetParameter(count, 0.75f);
    EXPECT_EQ(engine->GetParameter(count), 0.0f);
    EXPECT_EQ(Lines(PatchText()), before);
}

TEST_F(Engine, BrokenPatchesLoadOnlyWithoutErrorsAndReportTheirFirstMessage)
{
    const std::string original = PatchText();
    for (const BrokenPatch& patch : BrokenPatches())
    {
        SCOPED_TRACE(patch.name);
        // The marker shows whether the engine wrote a message: with nothing to report, the string
        // must still hold it.
        std::string message = "untouched";
        const int answer = Load(patch.text, &message);
        const bool reported = patch.IsError() || Voltarium::HasWarnings(patch.messages);
        EXPECT_EQ(message, reported ? patch.messages.front().text : "untouched");
        if (patch.IsError())
        {
            EXPECT_EQ(answer, 0);
            // The whole text is compared, ids included, so a rebuilt default patch with new random
            // ids would not pass for the old one.
            EXPECT_EQ(PatchText(), original) << "the running patch plays on";
        }
        else
        {
            EXPECT_EQ(answer, 1);
            // A load with warnings still replaces the patch, so the original goes back in before
            // the next case.
            EXPECT_EQ(Load(original), 1);
        }
    }
}

TEST_F(Engine, AFailedLoadNeverReplacesTheRunningPatch)
{
    // A running patch of the user's own, unlike any default.
    Document* running = synth->GetRunningDocument();
    Voltarium::Module* source = running->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    ASSERT_NE(source, nullptr);
    source->SetInputValue("inValue1", 0.25f);
    const std::string before = PatchText();

    std::string manyModules;
    for (int i = 0; i < 253; ++i)
        manyModules += VoltageRecord(std::to_string(300000000 + i)) + ",";
    struct Refused
    {
        const char* kind;
        std::string text;
        std::string message;
    };
    // The five texts fail at different depths: the first lacks its closing brace, the second
    // breaks a size limit, the third has format number 2, and the last two have a string or a
    // number where a table belongs.
    const Refused refused[] = {
        {"bad text", before.substr(0, before.size() - 3), "Corrupted patch data"},
        {"bounds", PatchWithRow1(manyModules), "Patch too large: more than 256 modules."},
        {"a type this version does not know",
         "{version={2,\"Voltarium KX-4\",\"3.0.0\"},racks={},connections={}}",
         "Preset was created with a more recent version: Voltarium KX-4 v3.0.0."},
        {"rack contents of the wrong type", EngineTest::PatchText("{size=0,contents=\"x\"}"), "Unexpected error"},
        {"cables of the wrong type", "{version={1,\"a\",\"b\"},racks={},connections=5}", "Unexpected error"},
    };
    for (const Refused& c : refused)
    {
        SCOPED_TRACE(c.kind);
        std::string message;
        EXPECT_EQ(Load(c.text, &message), 0);
        EXPECT_EQ(message, c.message);
        // The pointer must be the same too: equal text alone could come from a document rebuilt
        // from the old patch.
        EXPECT_EQ(synth->GetRunningDocument(), running);
        EXPECT_EQ(PatchText(), before);
    }

    // An undo snapshot holding a value of no known kind is refused the same way.
    auto snapshot = std::make_shared<orx::Llon>(*running->SerializeToLlon());
    // Patch text has no way to write kind 7, so the damage is made in the serialised tree, which
    // goes to SetFullPatch() directly.
    snapshot->Index("racks").Index(std::size_t{0}).kind = static_cast<orx::Llon::Kind>(7);
    testing::internal::CaptureStderr();
    synth->SetFullPatch(snapshot);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(synth->GetRunningDocument(), running);
    EXPECT_EQ(PatchText(), before);

    // An unknown module type or a cable that cannot be wired costs only that module or cable: the rest of the patch
    // loads, with a warning, and replaces the running one.
    const std::string unknownType = PatchWithRow1(
        VoltageRecord("200000001") + ",{\"Module\",\"Theremin\",1,200000002,\"Theremin\",{},{},{},\"\"}");
    const std::string badCable = PatchWithWire("200000001,\"outNothing\",200000002,\"inValue1\",0");
    // Loads that succeed put new documents in place, so the running pointer from above must not be
    // used from here on.
    for (const std::string& text : {unknownType, badCable})
    {
        std::string message;
        EXPECT_EQ(Load(text, &message), 1);
        EXPECT_NE(message, "");
        EXPECT_NE(PatchText().find("200000001"), std::string::npos);
        EXPECT_EQ(Load(before), 1);
    }
}

TEST_F(Engine, APatchThatCouldNotBeReadBackIsNotSaved)
{
    Document* running = synth->GetRunningDocument();
    // Two texts of 9437184 bytes make 18874368, over the limit of 16777216 that loading enforces,
    // so saving has to apply the same limit.
    const std::string longText(9 << 20, 't');
    for (int i = 0; i < 2; ++i)
    {
        Voltarium::Module* info = running->CreateModuleInRack("PatchInfo", 1, Document::kAppend);
        ASSERT_NE(info, nullptr);
        // Set on the module alone: laying out megabytes of text in the panel's editor takes minutes.
        dynamic_cast<VoltariumModules::PatchInfo&>(*info).SetDescription(longText);
    }
    std::string text = "the last saved patch";
    testing::internal::CaptureStderr();
    // Calls the request directly because the fixture's PatchText() expects the answer 1.
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestPatchText, nullptr, &text), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Voltarium::Synth: Patch cannot be saved. Patch too large: more than 16777216 bytes of saved text.\n");
    // A refused save leaves the caller's string alone, so an earlier saved text is not lost.
    EXPECT_EQ(text, "the last saved patch");
}

TEST_F(Engine, UndoAndRedoOfAnAddedModuleBringTheSameIdBack)
{
    const std::string before = PatchText();
    Document* document = synth->GetRunningDocument();
    // Begin and finalize bracket the change as one undo step, so the module has to be created
    // between them.
    synth->BeginFullPatchCommand("Add Module");
    Voltarium::Module* module = document->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    ASSERT_NE(module, nullptr);
    // Read now, because Undo() replaces the document and the module pointer goes with it.
    const std::string id = std::to_string(document->GetIdForModule(module));
    synth->FinalizeFullPatchCommand("", "");
    const std::string added = PatchText();
    ASSERT_NE(added.find(id), std::string::npos);

    testing::internal::CaptureStderr();
    synth->Undo();
    // The addresses can be compared since a replaced document is deleted from the message loop
    // after a delay, and the loop does not run here, so its memory is not reused yet.
    EXPECT_NE(synth->GetRunningDocument(), document) << "undo makes a new document the running one";
    EXPECT_EQ(PatchText(), before);
    synth->Redo();
    testing::internal::GetCapturedStderr();
    // Equal text includes the module ids, so this line proves that redo brings back the same id
    // and not a new one.
    EXPECT_EQ(PatchText(), added);
    EXPECT_FALSE(synth->HasRedoItems());
}

TEST_F(Engine, RequestsAnswerAsTheKernelExpects)
{
    struct Opacity
    {
        std::uint64_t level;
        float opacity;
    };
    // Opacity is level / 256, so 128 gives 0.5, but 255 and above give exactly 1.0 instead of 255
    // / 256. These fractions are exact in a float, so EXPECT_EQ is enough.
    for (const Opacity& c : {Opacity{0, 0.0f}, Opacity{128, 0.5f}, Opacity{254, 254.0f / 256.0f}, Opacity{255, 1.0f},
                             Opacity{100000, 1.0f}})
    {
        std::uint64_t level = c.level;
        EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestCableOpacity, nullptr, &level), 1);
        EXPECT_EQ(synth->GetWireOpacity(), c.opacity) << c.level;
    }
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestCableOpacity, nullptr, nullptr), 1);
    EXPECT_EQ(synth->GetWireOpacity(), 1.0f);

    std::string text = "kept";
    // Requests given null pointers here, or an unknown number, answer 0 and leave the string as it
    // was.
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestPatchText, nullptr, nullptr), 0);
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestLoadPatch, nullptr, &text), 0);
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestLuaState, nullptr, nullptr), 0);
    EXPECT_EQ(engine->SpecialRequest(12345, &text, &text), 0);
    EXPECT_EQ(text, "kept");

    // A controller the engine cannot mirror leaves automation off, with a line.
    class OtherController : public OrxParameterControllerInterface
    {
        void SetParameter(std::uint64_t, float) override {}
        float GetParameter(std::uint64_t) override { return 0.0f; }
    } other;
    testing::internal::CaptureStderr();
    // The answer is 1 although the controller is turned down; the refusal shows in the error line
    // and the null controller below.
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestParameterController, &other, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Voltarium::Synth::SetParameterController only supports multiParameterController. Automation will be "
              "disabled.\n");
    EXPECT_EQ(synth->GetParameterController(), nullptr);

    // Without a running patch there is no text to give.
    engine->Terminate();
    EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestPatchText, nullptr, &text), 0);
    EXPECT_EQ(text, "kept");
}

TEST_F(Engine, AReplacedDocumentGoesAfterAFifthOfASecondOnTheMessageThread)
{
    // A SafePointer turns null when its component is deleted, so the rack system tells when its
    // document is gone without the test touching freed memory.
    juce::Component::SafePointer<juce::Component> replaced(&synth->GetRunningDocument()->GetRackSystem());
    ASSERT_EQ(Load(PatchText()), 1);
    // 100 ms is half the delay of 200 ms, so the old rack system must still be there.
    Pump(100);
    EXPECT_NE(replaced.getComponent(), nullptr) << "deleted too early";
    // Waits about 40 x 50 = 2000 ms at most and stops once the pointer is null, so a slow machine
    // gets ample time and a fast one does not wait it out.
    for (int i = 0; i < 40 && replaced != nullptr; ++i)
        Pump(50);
    EXPECT_EQ(replaced.getComponent(), nullptr);
}
