// The VST3 shell in process over a stand-in engine that records what it is told: the host requests answered while
// the engine is made, buses and parameters from the engine's answers, the translation of a block's notes,
// parameter changes and transport, channel adaptation, latency announcements, edits from other threads, refused
// states and views.

#include "fake_engine/fake_engine_state.h"
#include "host_objects.h"

#include "shells/vst3/generic_vst3_plugin.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vst3_test
{
namespace
{

// Parameter ids run in blocks: the engine's own 0 to 3, then 16 channels of 130 MIDI parameters (4
// to 2083), then program change at 2084 and bypass at 2085.
constexpr int kN = 4; // the fake engine's parameters
constexpr ParamID kProgramChange = kN + 2080;
constexpr ParamID kBypass = kN + 2081;

// Channel and controller both count from 0. Within a channel 0 to 127 are the CC numbers, 128 is
// channel pressure and 129 is pitch bend, so pitch bend on channel 1 is 4 + 130 + 129 = 263.
ParamID Midi(int channel, int controller)
{
    return static_cast<ParamID>(kN + 130 * channel + controller);
}

// Good for ASCII only: every other UTF-16 unit becomes '?', so an unexpected character shows up as
// a failed comparison. The text must end in a zero unit.
std::string Utf8(const char16* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// A host frame that grants each resize at once by calling back into the view. It counts the view's
// requests only: a size the test gives through onSize directly leaves the count alone.
class Frame final : public IPlugFrame
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        // No interface is offered, not even a run loop, so views under this frame have to work
        // without one.
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        ++resizes;
        return view->onSize(rect);
    }
    int resizes = 0;
};

class ShellWithFakeEngine : public ::testing::Test
{
protected:
    // Runs once, before the first test. The engine's state lives inside the loaded library, so the
    // test must reach the very copy that the shell will load, or it would configure and read a
    // different one.
    static void SetUpTestSuite()
    {
        // The same file the shell loads, beside this program: both get the one handle.
        const auto path = std::filesystem::canonical("/proc/self/exe").parent_path() / "Voltarium KX-4 Synth Shared.bin";
        // RTLD_NODELETE keeps the library mapped even after the shell closes its own handle, so
        // engine_ stays valid from one test to the next.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(handle, nullptr) << dlerror();
        engine_ = reinterpret_cast<FakeEngineState* (*)()>(dlsym(handle, "FakeEngine"))();
    }

    void SetUp() override
    {
        // Stops here when the suite's setup could not load the library. Otherwise the whole state
        // goes back to its defaults, so neither configuration nor records leak from an earlier
        // test.
        ASSERT_NE(engine_, nullptr);
        *engine_ = FakeEngineState{};
    }

    void TearDown() override
    {
        // Null when the test made no instance or has already released its last one. Only
        // component_ is checked, so a test that cleans up by itself must set it back to null.
        if (component_ != nullptr)
        {
            // terminate comes first, while the references are still held. The host and handler are
            // members of the fixture and are destroyed after this, so the plug-in can still call
            // them here.
            component_->terminate();
            processor_->release();
            controller_->release();
            component_->release();
        }
    }

    FakeEngineState& engine() { return *engine_; }

    // Engine configuration has to be in place before this call, because the shell asks the engine
    // while the instance is made. A failed assertion leaves only this helper, not the test that
    // called it.
    void Make(std::u16string hostName = u"Test Host")
    {
        host_ = std::make_unique<HostApplication>(std::move(hostName));
        FUnknown* plugin = GenericVst3Plugin::createInstance(nullptr);
        plugin->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component_));
        plugin->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor_));
        plugin->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller_));
        // createInstance hands over one reference and each query adds another. Dropping the first
        // leaves exactly the three that the cleanup releases.
        plugin->release();
        ASSERT_EQ(component_->initialize(host_.get()), kResultOk);
        // Set after initialize, so handler_.calls holds only what the plug-in reports from here
        // on.
        controller_->setComponentHandler(&handler_);
    }

    // Follows the VST 3 order: setup is given while the component is inactive, then it is
    // activated. To prepare a second time, call setActive(false) first.
    void Prepare(double rate, int32 maxBlock = 512)
    {
        ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
        ASSERT_EQ(processor_->setupProcessing(setup), kResultOk);
        component_->setActive(true);
    }

    /** One block into stereo (or mono) outputs and, for an effect, inputs. */
    void Run(int32 frames, int outputChannels = 2, ProcessContext* context = nullptr, int inputChannels = 2)
    {
        // Both channel pointers are always filled in, and numChannels alone tells the shell how
        // many it may use. At most 8192 frames fit the buffers.
        float* outs[2] = {left_.data(), right_.data()};
        float* ins[2] = {inLeft_.data(), inRight_.data()};
        AudioBusBuffers output{};
        output.numChannels = outputChannels;
        output.channelBuffers32 = outs;
        AudioBusBuffers input{};
        input.numChannels = inputChannels;
        input.channelBuffers32 = ins;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &output;
        // Only one input bus structure exists here, so stereoInputs must stay 0 or 1 in tests that
        // process audio.
        data.numInputs = engine().stereoInputs;
        data.inputs = engine().stereoInputs > 0 ? &input : nullptr;
        data.inputEvents = &events_;
        data.inputParameterChanges = &changes_;
        data.processContext = context;
        EXPECT_EQ(processor_->process(data), kResultOk);
        // Emptied after each block, so a later Run delivers only what was added since.
        events_.clear();
        changes_.clear();
    }

    static inline FakeEngineState* engine_ = nullptr;
    std::unique_ptr<HostApplication> host_;
    IComponent* component_ = nullptr;
    IAudioProcessor* processor_ = nullptr;
    IEditController* controller_ = nullptr;
    ComponentHandler handler_;
    EventList events_;
    ParameterChanges changes_;
    // Outputs start at -1, which tells a sample nobody wrote from written silence (0). The inputs
    // differ in sign, so a value shows which channel it came from.
    std::vector<float> left_ = std::vector<float>(8192, -1.0f);
    std::vector<float> right_ = std::vector<float>(8192, -1.0f);
    std::vector<float> inLeft_ = std::vector<float>(8192, 0.5f);
    std::vector<float> inRight_ = std::vector<float>(8192, -0.5f);
};

TEST_F(ShellWithFakeEngine, AnswersTheEnginesRequestsWhileItIsMade)
{
    // 4 + 30 x 2 bytes: the 64-byte field keeps the whole characters that fit.
    Make(u"Host" + std::u16string(30, u'\u00FC'));
    // These answers were stored by the engine while Make ran, so they show what the host callback
    // returned before the shell had a finished instance.
    EXPECT_EQ(engine().probeAnswer, 0x4F525821); // 'ORX!'
    EXPECT_EQ(engine().wrapperTypeAnswer, 1);
    EXPECT_EQ(engine().wrapperType, "VST3");
    EXPECT_FALSE(engine().sawResvd1DuringCreation);
    std::string expected = "Host";
    // "Host" and 29 two-byte characters take 4 + 58 = 62 bytes. The 30th would fill all 64 and
    // leave no room for the terminating zero, so it is dropped whole rather than cut in half.
    for (int i = 0; i < 29; ++i)
        expected += "\xC3\xBC";
    EXPECT_EQ(engine().productString, expected);
    // Together with the check on sawResvd1DuringCreation this fixes the order: resvd1 is filled
    // only once the engine has been made, so the callback must answer earlier requests without it.
    EXPECT_EQ(engine().effect->resvd1 != 0, true);
}

TEST_F(ShellWithFakeEngine, BusesComeFromTheEnginesIoQueryOrTheDefaults)
{
    struct Case
    {
        bool ioConfig;
        int stereoInputs;
        int inputBuses;
    };
    // Each input count is tried with and without an answer to the engine's io query. The expected
    // buses are the same both ways, so the defaults must follow the engine's input count too.
    for (const Case c : {Case{true, 0, 0}, Case{true, 1, 1}, Case{false, 0, 0}, Case{false, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << "ioConfig " << c.ioConfig << ", inputs " << c.stereoInputs);
        *engine_ = FakeEngineState{};
        engine().answersIoConfig = c.ioConfig;
        engine().stereoInputs = c.stereoInputs;
        Make();
        ASSERT_EQ(component_->getBusCount(kAudio, kInput), c.inputBuses);
        ASSERT_EQ(component_->getBusCount(kAudio, kOutput), 1);
        ASSERT_EQ(component_->getBusCount(kEvent, kInput), 1);
        BusInfo info{};
        ASSERT_EQ(component_->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
        EXPECT_EQ(Utf8(info.name), "Output");
        EXPECT_EQ(info.channelCount, 2);
        if (c.inputBuses > 0)
        {
            ASSERT_EQ(component_->getBusInfo(kAudio, kInput, 0, info), kResultOk);
            EXPECT_EQ(Utf8(info.name), "Input");
        }
        // With a single output bus, index 1 is the first one out of range.
        EXPECT_EQ(component_->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
        component_->terminate();
        processor_->release();
        controller_->release();
        component_->release();
        // Tells TearDown that this instance is gone. Without it the last one would be terminated
        // and released twice.
        component_ = nullptr;
    }
}

TEST_F(ShellWithFakeEngine, ParameterTitlesAndTextsAreDecodedFromUtf8)
{
    Make();
    // 4 + 16 × 130 + 2 = 2086: the engine's parameters, the MIDI ones, program change and bypass.
    ASSERT_EQ(controller_->getParameterCount(), kN + 2082); // the fake engine offers bypass
    ParameterInfo info{};
    ASSERT_EQ(controller_->getParameterInfo(0, info), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.title)), u"Gr\u00FC\u00DF");
    // The float literal is deliberate: 0.1f widened to double is about 0.1000000015, which a
    // comparison with the double 0.1 would reject.
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.1f);
    String128 text{};
    ASSERT_EQ(controller_->getParamStringByValue(0, 0.5, text), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"3\u2009dB");
    ASSERT_EQ(controller_->getParamStringByValue(1, 0.5, text), kResultOk); // no text from the engine
    // When the engine gives no text, the shell writes the normalised value itself with two
    // decimals.
    EXPECT_EQ(Utf8(text), "0.50");
    EXPECT_EQ(controller_->getParamStringByValue(99999, 0.5, text), kResultFalse);

    // Values from the host reach the engine within 0..1; the engine's value is what the host reads back.
    EXPECT_EQ(controller_->setParamNormalized(3, 1.5), kResultOk);
    EXPECT_EQ(engine().parameters[3], 1.0f);
    EXPECT_EQ(controller_->setParamNormalized(3, 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(controller_->getParamNormalized(3), 0.25);
    EXPECT_EQ(controller_->setParamNormalized(99999, 0.5), kResultFalse);
}

// Notes and parameter changes reach the shell in separate lists, and each parameter has its own
// queue. The engine must get one list ordered by sample offset, with notes ahead of a program
// change at the same offset.
TEST_F(ShellWithFakeEngine, ABlocksNotesAndParameterChangesBecomeOrderedMidiEvents)
{
    Make();
    Prepare(48000.0);
    // Velocity 1.0 becomes 127 and 0.5 becomes 64 (63.5 rounded up). The length of 100 samples
    // travels along as noteLength.
    events_.noteOn(5, 0, 60, 1.0f, 100);
    events_.noteOn(5, 20, 61, 0.5f);       // channel clamped to 15
    events_.noteOn(6, 0, 62, 0.0f);        // a note-on keeps velocity 1
    events_.noteOn(7, 0, 128, 1.0f);       // pitch outside 0..127: skipped
    events_.noteOn(7, 0, -1, 1.0f);        // skipped
    events_.noteOff(8, -3, 60);            // channel clamped to 0
    // This queue is added first although its last point is at 5, so passing the queues on in the
    // order they were added would give the wrong sequence.
    changes_.add(kProgramChange, 1, 0.2);  // only the last point counts
    changes_.add(kProgramChange, 5, 0.5);  // program 64, after the notes at 5
    changes_.add(Midi(0, 7), 2, 1.0);      // CC 7 = 127
    // Pitch bend has 14 bits, sent low seven first. The middle, 8192, is 64 × 128 + 0 and gives
    // bytes 0 and 64; the top, 16383, gives 127 and 127.
    changes_.add(Midi(1, 129), 3, 0.5);    // pitch bend: 0, 64
    changes_.add(Midi(2, 129), 4, 1.0);    // pitch bend: 127, 127
    changes_.add(Midi(3, 128), 9, 0.5);    // channel pressure 64
    changes_.add(2, 0, 0.9);               // an engine parameter, set at once
    changes_.add(kBypass, 0, 1.0);
    Run(64);

    // Fields are delta, flags, noteLength, status, two data bytes and noteOffVelocity. The status
    // holds the clamped channel in its low half: channel 20 becomes 15, hence 0x9F. Note-ons carry
    // a note-off velocity of 64, the other messages 0.
    const std::vector<FakeMidi> expected = {
        {2, 0, 0, 0xB0, 7, 127, 0},   {3, 0, 0, 0xE1, 0, 64, 0},   {4, 0, 0, 0xE2, 127, 127, 0},
        {5, 0, 100, 0x90, 60, 127, 64}, {5, 0, 0, 0x9F, 61, 64, 64}, {5, 0, 0, 0xC0, 64, 0, 0},
        {6, 0, 0, 0x90, 62, 1, 64},   {8, 0, 0, 0x80, 60, 0, 0},   {9, 0, 0, 0xD3, 64, 0, 0},
    };
    // An assertion, not an expectation: the loop below indexes the engine's list by the size of
    // the expected one.
    ASSERT_EQ(engine().events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const FakeMidi& got = engine().events[i];
        const FakeMidi& want = expected[i];
        EXPECT_EQ(got.delta, want.delta) << i;
        EXPECT_EQ(got.status, want.status) << i;
        EXPECT_EQ(got.data1, want.data1) << i;
        EXPECT_EQ(got.data2, want.data2) << i;
        EXPECT_EQ(got.noteLength, want.noteLength) << i;
        EXPECT_EQ(got.noteOffVelocity, want.noteOffVelocity) << i;
    }
    EXPECT_FLOAT_EQ(engine().parameters[2], 0.9f);
    EXPECT_EQ(engine().bypass, 1);
    // The block is not split at its events: all of them go over with their offsets ahead of one
    // process call.
    EXPECT_EQ(engine().processCalls, 1);

    // A block of no samples still delivers its events, and processes no audio.
    engine().events.clear();
    events_.noteOn(0, 0, 64, 1.0f);
    // The top value 1.0 gives program 127, the highest that a MIDI data byte can hold.
    changes_.add(kProgramChange, 0, 1.0);
    Run(0);
    ASSERT_EQ(engine().events.size(), 2u);
    EXPECT_EQ(engine().events[1].status, 0xC0);
    EXPECT_EQ(engine().events[1].data1, 127);
    // Still the one call from the first block, since the counter was not reset along with the
    // events.
    EXPECT_EQ(engine().processCalls, 1);
}

TEST_F(ShellWithFakeEngine, TheTransportHonoursItsValidityFlags)
{
    Make();
    Prepare(48000.0);
    ProcessContext context{};
    // No musical position is marked valid, so the shell has to count quarter notes itself from the
    // moment playback starts.
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.timeSigNumerator = 3;
    context.timeSigDenominator = 4;
    Run(512, 2, &context);
    EXPECT_EQ(engine().time.ppqPos, 0.0); // playback starts here
    // The first block reports position 0 without kVstPpqPosValid. The time signature is passed on
    // in its fields, but no flag for it is expected.
    EXPECT_EQ(engine().time.flags, kVstTempoValid | kVstTransportPlaying);
    EXPECT_EQ(engine().time.timeSigNumerator, 3);

    Run(512, 2, &context);
    // The position is that of the block's start, so the second block shows the length of the
    // first: 512 × 120 / (60 × 48000), about 0.0213 quarter notes.
    EXPECT_DOUBLE_EQ(engine().time.ppqPos, 512.0 * 120.0 / (60.0 * 48000.0));
    EXPECT_EQ(engine().time.flags, kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying);

    // A zero tempo and rate, and a time signature not marked valid, change nothing.
    const double before = engine().time.ppqPos;
    // The zeros would stop the position or divide by zero if they were used. The shell keeps 120
    // and 48000 from the earlier blocks and advances by the same step.
    context.tempo = 0.0;
    context.sampleRate = 0.0;
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    context.timeSigNumerator = 0;
    Run(512, 2, &context);
    EXPECT_TRUE(std::isfinite(engine().time.ppqPos));
    EXPECT_DOUBLE_EQ(engine().time.ppqPos, before + 512.0 * 120.0 / (60.0 * 48000.0));
    EXPECT_EQ(engine().time.tempo, 120.0);
    EXPECT_EQ(engine().time.sampleRate, 48000.0);
    EXPECT_EQ(engine().time.timeSigNumerator, 3);
}

TEST_F(ShellWithFakeEngine, AdaptsMonoAndMissingChannels)
{
    Make();
    Prepare(48000.0);
    // A mono output hears both engine outputs, halved.
    Run(256, 1);
    // The mono sample is half the sum of both engine channels. The right one is 0.75, as the
    // stereo block below shows, so 0.5 means that the left one is 0.25.
    EXPECT_FLOAT_EQ(left_[0], 0.5f);
    EXPECT_FLOAT_EQ(left_[255], 0.5f);

    // A block longer than the host announced that needs the adaptation buffers is silence, not an allocation.
    std::fill(left_.begin(), left_.end(), -1.0f);
    // 8192 frames against the 512 given to setupProcessing. The call still returns kResultOk, and
    // the output is zeroed to its last sample instead of keeping the -1 filled in above.
    Run(8192, 1);
    // Unchanged from the first block: the engine was not asked to process the oversized one.
    EXPECT_EQ(engine().processCalls, 1);
    EXPECT_EQ(left_[0], 0.0f);
    EXPECT_EQ(left_[8191], 0.0f);
    // Stereo needs no buffer of the shell's, so any length plays.
    Run(8192, 2);
    EXPECT_EQ(engine().processCalls, 2);
    EXPECT_EQ(right_[8191], 0.75f);
}

TEST_F(ShellWithFakeEngine, AMonoInputFeedsBothEngineInputs)
{
    engine().stereoInputs = 1;
    Make();
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement surround = SpeakerArr::k51;
    // The refusal of 5.1 must not get in the way of the valid request that follows it.
    // Arrangements are settled before the component is set up and activated.
    EXPECT_EQ(processor_->setBusArrangements(&surround, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(processor_->setBusArrangements(&mono, 1, &stereo, 1), kResultOk);
    Prepare(48000.0);
    Run(64, 2, nullptr, 1);
    EXPECT_EQ(engine().inputsSeen[0], 0.5f);
    // The right input buffer holds -0.5, so 0.5 here proves that the left channel was fed to both
    // engine inputs.
    EXPECT_EQ(engine().inputsSeen[1], 0.5f);
    // The arrangement is still mono, but this block brings two channels. The channel count in the
    // block's own buffers decides, so the engine gets the real right channel.
    Run(64, 2, nullptr, 2);
    EXPECT_EQ(engine().inputsSeen[1], -0.5f);
}

// The host is told to ask again only if activation leaves the engine with a different delay from
// the one last reported. An unchanged delay causes no restart request.
TEST_F(ShellWithFakeEngine, ALatencyChangedByTheRateIsAnnounced)
{
    Make();
    EXPECT_EQ(processor_->getLatencySamples(), 22u);
    Prepare(44100.0);
    EXPECT_TRUE(handler_.calls.empty()); // still 22
    // Setup may not change while the component is active, so it is switched off before the second
    // rate.
    component_->setActive(false);
    Prepare(48000.0);
    ASSERT_EQ(handler_.calls.size(), 1u);
    EXPECT_EQ(handler_.calls[0].what, "restart");
    // The handler keeps restart flags in its floating-point value field, so they are cast back
    // before the comparison.
    EXPECT_EQ(static_cast<int32>(handler_.calls[0].value), kLatencyChanged);
    EXPECT_EQ(processor_->getLatencySamples(), 24u);
}

TEST_F(ShellWithFakeEngine, EditsFromOtherThreadsReachTheHostOnItsOwnThread)
{
    Make();
    // Every delivered call has to carry this id, whichever thread the engine reported the edit
    // from.
    const auto ui = std::this_thread::get_id();
    std::thread worker([this] {
        // The parameter travels in the callback's index argument and its new value in the last
        // one. The shell must queue all four requests, as the host's handler may be called only on
        // the user-interface thread.
        engine().host(engine().effect, audioMasterBeginEdit, 1, 0, nullptr, 0.0f);
        engine().host(engine().effect, audioMasterAutomate, 1, 0, nullptr, 0.2f);
        engine().host(engine().effect, audioMasterEndEdit, 1, 0, nullptr, 0.0f);
        engine().host(engine().effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    });
    // Joining first means that all four edits are queued and nothing else runs while
    // handler_.calls is read.
    worker.join();
    EXPECT_TRUE(handler_.calls.empty());

    // The next call on the user-interface thread delivers them, in order, there; then two made on this thread. The
    // engine's word that many values changed asks the host to read them again, and records none.
    controller_->getParamNormalized(0);
    engine().host(engine().effect, audioMasterAutomate, 3, 0, nullptr, 0.4f);
    engine().host(engine().effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    // Four calls queued by the worker and two made directly. A lone automate gives a lone perform:
    // no begin or end is added around it.
    ASSERT_EQ(handler_.calls.size(), 6u);
    const char* kinds[] = {"begin", "perform", "end", "restart", "perform", "restart"};
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(handler_.calls[i].what, kinds[i]);
        EXPECT_EQ(handler_.calls[i].thread, ui);
    }
    EXPECT_EQ(handler_.calls[1].id, 1u);
    // 0.2f is also what the engine holds for parameter 1 by default, as 0.4f is for parameter 3,
    // so the edit and the engine's state agree.
    EXPECT_DOUBLE_EQ(handler_.calls[1].value, 0.2f); // the engine's value
    EXPECT_EQ(static_cast<int32>(handler_.calls[3].value), kParamValuesChanged);
    EXPECT_EQ(handler_.calls[4].id, 3u);
    EXPECT_EQ(static_cast<int32>(handler_.calls[5].value), kParamValuesChanged);
}

TEST_F(ShellWithFakeEngine, ProgramChangeTextsAreTheEnginesProgramNames)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> programs;
        bool namesEachProgram;
        int current;
        std::vector<std::string> texts; // of the steps 0, 1, 2, 3, 127 and 128
    };
    // A program's name can be had by number or, for the current program alone, by asking for the
    // current name. In the last case program 1 is current, so only step 1 has a text; the others
    // stay empty rather than repeat it.
    const Case cases[] = {
        {"one program, named as the current one", {"Default"}, false, 0, {"Default", "", "", "", "", ""}},
        {"programs named by number", {"Init", "Pad", "Bass"}, true, 2, {"Init", "Pad", "Bass", "", "", ""}},
        {"only the current program named", {"Init", "Pad", "Bass"}, false, 1, {"", "Pad", "", "", "", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        *engine_ = FakeEngineState{};
        engine().programs = c.programs;
        engine().namesEachProgram = c.namesEachProgram;
        engine().currentProgram = c.current;
        Make();
        ParameterInfo info{};
        ASSERT_EQ(controller_->getParameterInfo(kProgramChange, info), kResultOk);
        ASSERT_EQ(info.id, kProgramChange);
        // 128 steps mean 129 values, 0 to 128, so step i is normalised as i / 128.
        ASSERT_EQ(info.stepCount, 128);
        // 3 is the first step past a list of three programs, 127 the last MIDI program, and 128
        // the top of the parameter, which names none.
        const int steps[] = {0, 1, 2, 3, 127, 128};
        for (std::size_t i = 0; i < std::size(steps); ++i)
        {
            String128 text{};
            // As a host names its presets: the step's normalised value.
            ASSERT_EQ(controller_->getParamStringByValue(kProgramChange, steps[i] / 128.0, text), kResultOk);
            // A step without a program still returns kResultOk, with an empty text.
            EXPECT_EQ(Utf8(text), c.texts[i]) << "step " << steps[i];
        }
        component_->terminate();
        processor_->release();
        controller_->release();
        component_->release();
        component_ = nullptr;
    }
}

TEST_F(ShellWithFakeEngine, MidiMappingParametersAreHiddenAndStillMapped)
{
    Make();
    // What a host lists: parameters it can automate or shows as read-only outputs, not hidden ones.
    int listed = 0;
    for (int32 index = 0; index < controller_->getParameterCount(); ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ(controller_->getParameterInfo(index, info), kResultOk);
        const bool listable = (info.flags & (ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly)) != 0;
        if (listable && (info.flags & ParameterInfo::kIsHidden) == 0)
            ++listed;
        // Covers ids 4 to 2083. The flags are compared as a whole, so a MIDI parameter must be
        // hidden and must not also be automatable.
        if (info.id >= Midi(0, 0) && info.id <= Midi(15, 129))
        {
            EXPECT_EQ(info.flags, ParameterInfo::kIsHidden) << info.id;
        }
    }
    // Program change is not in this count, so it is not offered to the user as an automatable
    // parameter either.
    EXPECT_EQ(listed, kN + 1); // the engine's parameters and Bypass

    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(controller_->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
    ParamID id = 0;
    // Bus 0, channel 0, controller 1: the assigned id is 4 + 0 + 1 = 5.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 1, id), kResultOk);
    EXPECT_EQ(id, Midi(0, 1));
    // Gives back the reference that queryInterface added. Left out, the plug-in would outlive
    // TearDown.
    mapping->release();

    // CC 1 on channel 1 still reaches the engine through its parameter.
    Prepare(48000.0);
    changes_.add(Midi(0, 1), 0, 1.0);
    Run(64);
    ASSERT_EQ(engine().events.size(), 1u);
    EXPECT_EQ(engine().events[0].status, 0xB0);
    EXPECT_EQ(engine().events[0].data1, 1);
    EXPECT_EQ(engine().events[0].data2, 127);
}

TEST_F(ShellWithFakeEngine, AStateTheEngineRefusesIsReportedAsRefused)
{
    Make();
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    int32 written = 0;
    // Writing leaves the stream's position at its end and nobody rewinds it, so setState has to
    // find the start of the data by itself.
    stream->write(const_cast<char*>("bad chunk"), 9, &written);
    EXPECT_EQ(component_->setState(stream), kResultFalse);
    EXPECT_EQ(engine().chunk, "fake chunk");

    IPtr<MemoryStream> good = owned(new MemoryStream());
    // 9 characters of chunk and 8 of the "--bypass" suffix. The shell removes the suffix before
    // the engine sees the chunk, and turns bypass on because of it.
    good->write(const_cast<char*>("new chunk--bypass"), 17, &written);
    EXPECT_EQ(component_->setState(good), kResultOk);
    EXPECT_EQ(engine().chunk, "new chunk");
    EXPECT_EQ(controller_->getParamNormalized(kBypass), 1.0);

    IPtr<MemoryStream> empty = owned(new MemoryStream());
    EXPECT_EQ(component_->setState(empty), kResultFalse);
}

TEST_F(ShellWithFakeEngine, ARefusedPresetOrBankSaysWhyOnTheStandardOutput)
{
    Make();
    std::string bank(160, '\0'); // a bank header whose fxMagic is no bank's
    // The header starts with a four-byte signature and a four-byte size, which puts fxMagic at
    // offset 8. A right signature with a wrong fxMagic gets past the first check and fails at the
    // second.
    bank.replace(0, 4, "CcnK");
    bank.replace(8, 4, "FxCk");
    const struct
    {
        std::string data, message;
    } cases[] = {
        {"VST3 preset data", "Loading vst2 preset in vst3 not supported.\n"},
        {bank, "Wrong fxMagic.\n"},
    };
    for (const auto& c : cases)
    {
        IPtr<MemoryStream> stream = owned(new MemoryStream());
        int32 written = 0;
        // The size is passed explicitly because the bank is mostly zero bytes, and counting up to
        // a terminator would stop after its signature.
        stream->write(const_cast<char*>(c.data.data()), static_cast<int32>(c.data.size()), &written);
        // Starts just before the call, so that the captured text is what setState alone printed.
        // It must be paired with GetCapturedStdout, which also restores the output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(component_->setState(stream), kResultFalse);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(engine().chunk, "fake chunk");
    }
}

TEST_F(ShellWithFakeEngine, ResizesGoToTheLastViewAndAReleasedViewIsForgotten)
{
    Make();
    EXPECT_EQ(controller_->createView("other"), nullptr);
    IPlugView* first = controller_->createView(ViewType::kEditor);
    IPlugView* second = controller_->createView(ViewType::kEditor);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(first->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    // The views keep pointers to these frames, so both views are released before the frames go out
    // of scope.
    Frame firstFrame, secondFrame;
    first->setFrame(&firstFrame);
    second->setFrame(&secondFrame);
    ViewRect rect(0, 0, 10, 10);
    EXPECT_EQ(second->onSize(&rect), kResultOk); // the host's own size: nothing to show it in yet
    EXPECT_TRUE(engine().hostSizes.empty());

    // Width goes in the index argument and height in the value argument. The answer 1 tells the
    // engine that a frame accepted the resize.
    EXPECT_EQ(engine().host(engine().effect, audioMasterSizeWindow, 300, 200, nullptr, 0.0f), 1);
    EXPECT_EQ(secondFrame.resizes, 1);
    EXPECT_EQ(firstFrame.resizes, 0);

    second->release();
    // The older view does not take over once the newest is gone: the request is answered with 0
    // and no frame hears of it.
    EXPECT_EQ(engine().host(engine().effect, audioMasterSizeWindow, 300, 200, nullptr, 0.0f), 0);
    EXPECT_EQ(firstFrame.resizes, 0);
    first->release();
}

TEST_F(ShellWithFakeEngine, TheViewIsResizableNeverBelowTheEditorsSmallestAndTakesTheHostsSizeAndScale)
{
    Make();
    IPlugView* view = controller_->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    Frame frame;
    view->setFrame(&frame);
    EXPECT_EQ(view->canResize(), kResultTrue);
    engine().smallestWidth = 0;
    ViewRect tiny(0, 0, 10, 10);
    EXPECT_EQ(view->checkSizeConstraint(&tiny), kResultTrue); // no smallest size known yet
    EXPECT_EQ(tiny.getWidth(), 10);

    engine().smallestWidth = 400;
    engine().smallestHeight = 300;
    const struct
    {
        ViewRect asked;
        int width, height;
    } cases[] = {
        {{0, 0, 10, 10}, 400, 300},
        {{5, 5, 905, 205}, 900, 300},
        {{0, 0, 1000, 700}, 1000, 700},
    };
    // Copied on purpose, because checkSizeConstraint writes the corrected size back into the
    // rectangle it is given.
    for (auto c : cases)
    {
        EXPECT_EQ(view->checkSizeConstraint(&c.asked), kResultTrue);
        EXPECT_EQ(c.asked.getWidth(), c.width);
        EXPECT_EQ(c.asked.getHeight(), c.height);
    }

    // Attached, the host's sizes reach the engine, and so does its scale.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(0x1234), kPlatformTypeX11EmbedWindowID), kResultOk);
    ViewRect given(0, 0, 1000, 700);
    EXPECT_EQ(view->onSize(&given), kResultOk);
    // Exactly one size: attaching reports none by itself, and the one given through onSize is
    // passed on once.
    ASSERT_EQ(engine().hostSizes.size(), 1u);
    EXPECT_EQ(engine().hostSizes.back(), std::make_pair(1000, 700));
    EXPECT_EQ(frame.resizes, 0); // the host's own size is not asked back

    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
    EXPECT_EQ(scaling->setContentScaleFactor(1.5f), kResultTrue);
    EXPECT_EQ(engine().hostScale, 1.5f);
    scaling->release();

    // Detaching must close the engine's editor at once, without waiting for the view's last
    // reference to go.
    view->removed();
    EXPECT_FALSE(engine().editorOpen);
    engine().smallestWidth = 0;
    engine().hostSizes.clear();
    view->release();
}

} // namespace
} // namespace vst3_test
