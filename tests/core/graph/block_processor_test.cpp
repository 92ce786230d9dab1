// The engine's host calls: re-blocking with one block of latency, MIDI and transport per block, silence without
// an output module.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/diagnostic_queue.h"
#include "core/graph/graph_test_modules.h"
#include "core/block_processor.h"

using namespace GraphTest;
using Voltarium::BlockProcessor;
using Voltarium::SynthState;

namespace
{

constexpr float kRate = 48000.0f;
// Frames per block at kRate: 0.0005 x 48000 = 24.
constexpr std::uint64_t kBlock = 24;

/** An engine rendering one graph; the graph lives as long as the fixture. */
struct Engine
{
    BlockProcessor synth;
    SynthState state{kRate};

    Engine() { synth.Initialize(kRate); }
    // This body runs before the members are destroyed, so the processor is terminated while the
    // graph it was given still exists.
    ~Engine() { synth.Terminate(); }

    void Start() { ASSERT_TRUE(synth.SetRunningSynthState(&state)); }

    /** One host call with stereo in and out. */
    void Call(std::vector<float>& left, std::vector<float>& right, std::size_t offset, std::size_t frames,
              MidiEventList* midi = nullptr, ProcessTimeInfo* time = nullptr)
    {
        // The same pointers serve as input and output, so a call overwrites its own input. Tests
        // that compare with the input must copy it first, and offset + frames must stay within
        // both vectors.
        float* channels[] = {left.data() + offset, right.data() + offset};
        synth.Process(midi, nullptr, channels, channels, frames, 2, 2, time);
    }
};

/** Host input straight to the host output. */
void BuildThrough(Engine& engine)
{
    HostIn* in = Add<HostIn>(engine.state);
    Sink* out = Add<Sink>(engine.state);
    engine.state.Connect(in, "outSignal1", out, "inSignal1", 0);
    engine.state.Connect(in, "outSignal2", out, "inSignal2", 0);
}

/** A graph that uses every kind of gathering: scratch-fed attenuated input, CV into audio, modulation. */
void BuildBusy(Engine& engine)
{
    SynthState& s = engine.state;
    HostIn* in = Add<HostIn>(s);
    Ramp* ramp = Add<Ramp>(s);
    Ramp* slow = Add<Ramp>(s);
    Pass* pass = Add<Pass>(s);
    Mix* mix = Add<Mix>(s);
    Sink* out = Add<Sink>(s);
    slow->SetInputValue("inRate", 0.0003f);
    s.Connect(ramp, "outAudio", pass, "inAudio", 0);
    s.Connect(slow, "outCV", pass, "inHybrid", 0);
    // The last argument picks the target: 0 is the input itself, 1 its first modulation slot. This
    // wire therefore modulates the rate of ramp, while the one above feeds inHybrid directly.
    s.Connect(slow, "outAudio", ramp, "inRate", 1);
    pass->SetInputValue("inAudio", 3.0f);
    s.Connect(pass, "outAudio", mix, "inA", 0);
    s.Connect(in, "outSignal1", mix, "inB", 0);
    mix->SetInputValue("inB", 4.0f);
    s.Connect(mix, "outAudio", out, "inSignal1", 0);
    s.Connect(in, "outSignal2", out, "inSignal2", 0);
}

// Repeatable for a given seed, so separate runs can be fed identical input. The seed wraps as
// unsigned arithmetic does; its upper 24 bits fit a float exactly, and dividing by 2^24 and
// subtracting 0.5 gives values from -0.5 up to, but not including, 0.5.
std::vector<float> Noise(std::size_t frames, unsigned seed)
{
    std::vector<float> samples(frames);
    for (float& sample : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return samples;
}

} // namespace

TEST(SynthProcess, OutputIsTheInputOneBlockLate)
{
    Engine engine;
    BuildThrough(engine);
    engine.Start();
    EXPECT_EQ(engine.synth.GetLatency(), kBlock);

    // 300 frames are twelve blocks of 24 and half of another, so the call also ends in the middle
    // of a block.
    const std::size_t frames = 300;
    std::vector<float> left = Noise(frames, 1), right = Noise(frames, 2);
    const std::vector<float> inLeft = left, inRight = right;
    engine.Call(left, right, 0, frames); // one buffer for input and output, as hosts may pass

    for (std::size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    // Frame 24 must carry input frame 0, frame 25 input frame 1, and so on. The comparison is
    // exact, because the straight path may not alter a sample.
    for (std::size_t i = kBlock; i < frames; ++i)
    {
        ASSERT_EQ(left[i], inLeft[i - kBlock]) << i;
        ASSERT_EQ(right[i], inRight[i - kBlock]) << i;
    }
}

TEST(SynthProcess, OneFrameAtATimeGivesTheSameStreamAsLargeCalls)
{
    // 6221 frames: the first run makes 6221 calls of one frame, the second three calls of 2048 and
    // one of 77. Neither 2048 nor the total is a multiple of 24, so blocks straddle the calls.
    const std::size_t frames = 3 * 2048 + 77;
    std::vector<float> results[2][2];
    const std::size_t sizes[2] = {1, 2048};
    for (int run = 0; run < 2; ++run)
    {
        Engine engine;
        BuildBusy(engine);
        engine.Start();
        std::vector<float> left = Noise(frames, 3), right = Noise(frames, 4);
        for (std::size_t done = 0; done < frames;)
        {
            const std::size_t n = std::min(sizes[run], frames - done);
            engine.Call(left, right, done, n);
            done += n;
        }
        results[run][0] = left;
        results[run][1] = right;
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        // Compares bits and not values, so even a rounding difference or a changed sign of zero
        // between the two runs fails.
        ASSERT_EQ(std::memcmp(results[0][ch].data(), results[1][ch].data(), frames * sizeof(float)), 0)
            << "channel " << ch;
    }
    // The busy graph produced something other than its delayed input.
    EXPECT_NE(results[0][0][1000], 0.0f);
}

TEST(SynthProcess, WithoutAnAcceptingOutputModuleTheBlockIsSilentAndNothingRuns)
{
    // Covers both ways to have no usable output: no sink at all, and a sink that refuses its
    // buffers.
    for (bool sinkPresent : {false, true})
    {
        Engine engine;
        RunLog log;
        Source* source = Add<Source>(engine.state);
        source->GetDSP().log = &log;
        if (sinkPresent)
            Add<Sink>(engine.state)->GetDSP().acceptsBuffers = false;
        engine.Start();
        // Starts from ones, so the zeros expected below must have been written by the call.
        std::vector<float> left(100, 1.0f), right(100, 1.0f);
        engine.Call(left, right, 0, 100);
        EXPECT_EQ(left, std::vector<float>(100, 0.0f));
        EXPECT_TRUE(log.order.empty());
        // 100 frames span four full blocks of 24, yet the counter stands at 1: it does not advance
        // for each silent block.
        EXPECT_EQ(engine.state.GetBlockCounter(), 1u);
    }

    // Neither initialized nor given a graph, Process must still return 1 and clear the output.
    BlockProcessor idle; // no running graph at all
    std::vector<float> left(30, 1.0f), right(30, 1.0f);
    float* channels[] = {left.data(), right.data()};
    EXPECT_EQ(idle.Process(nullptr, nullptr, channels, channels, 30, 2, 2, nullptr), 1);
    EXPECT_EQ(left, std::vector<float>(30, 0.0f));
}

TEST(SynthProcess, HostMidiReachesTheBlockItFallsIn)
{
    Engine engine;
    BuildThrough(engine);
    HostMidi* receiver = Add<HostMidi>(engine.state);
    engine.Start();

    MidiEventList midi;
    midi.Insert(0, 0x90, 60, 100, 0, 0.0f);
    // Frame 25 lies past the end of the 24-frame call that delivers it, so the processor has to
    // keep the event and hand it over at the next block.
    midi.Insert(kBlock + 1, 0x80, 60, 0, 0, 2.5f); // due in the second block
    std::vector<float> left(kBlock), right(kBlock);
    engine.Call(left, right, 0, kBlock, &midi); // exactly one block per call
    ASSERT_EQ(receiver->GetDSP().lastCount, 1u);
    // Status, note and velocity are packed from the lowest byte upwards: 0x90, 60 and 100 give
    // 0x643C90.
    EXPECT_EQ(receiver->GetDSP().lastEvents[0].message, 0x90u | 60u << 8 | 100u << 16);

    // No MIDI list is passed here, so the event received can come only from what the first call
    // left pending.
    engine.Call(left, right, 0, kBlock);
    ASSERT_EQ(receiver->GetDSP().lastCount, 1u);
    EXPECT_EQ(receiver->GetDSP().lastEvents[0].Status(), 0x80);
    // The float travels as its raw bits in an integer field and is not converted to a number.
    EXPECT_EQ(receiver->GetDSP().lastEvents[0].extra, std::bit_cast<std::uint32_t>(2.5f));

    engine.Call(left, right, 0, kBlock);
    EXPECT_EQ(receiver->GetDSP().lastCount, 0u);
}

TEST(SynthProcess, AtMost100EventsReachOneBlock)
{
    Engine engine;
    BuildThrough(engine);
    HostMidi* receiver = Add<HostMidi>(engine.state);
    engine.Start();

    MidiEventList midi;
    // The offsets cycle through 0 to 23, which puts all 101 events into the first block, one more
    // than it takes.
    for (int i = 0; i < 101; ++i)
        midi.Insert(static_cast<std::uint32_t>(i % kBlock), 0x90, static_cast<std::uint8_t>(i), 1, 0, 0.0f);
    std::vector<float> left(kBlock), right(kBlock);
    ::testing::internal::CaptureStderr();
    engine.Call(left, right, 0, kBlock, &midi);
    Voltarium::DiagnosticQueue::FlushShared(); // lines from the audio path are queued
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to append MIDI event, you might want to increase kMaxMidi\n");
    EXPECT_EQ(receiver->GetDSP().lastCount, 100u);
    engine.Call(left, right, 0, kBlock);
    EXPECT_EQ(receiver->GetDSP().lastCount, 0u); // the lost event does not come later
}

TEST(SynthProcess, TransportFollowsTheHostPerRenderedBlock)
{
    Engine engine;
    BuildThrough(engine);
    engine.Start();
    // A reference, so the checks below see what each call wrote without fetching the record again.
    const SynthState::TransportInfo& record = engine.state.GetTransport();
    std::vector<float> left(kBlock), right(kBlock);

    ProcessTimeInfo stopped{false, 8.0, 90.0};
    engine.Call(left, right, 0, kBlock, nullptr, &stopped);
    EXPECT_FALSE(record.playing);
    EXPECT_EQ(record.tempo, 90.0);

    ProcessTimeInfo playing{true, 8.0, 90.0};
    engine.Call(left, right, 0, kBlock, nullptr, &playing);
    // Playback begins at 8.0, exactly where the host stood while stopped, so this is a start and a
    // restart as well.
    EXPECT_TRUE(record.playing && record.started && record.restart);
    engine.Call(left, right, 0, kBlock, nullptr, &playing);
    EXPECT_TRUE(record.playing);
    // Both flags last for one update: the same host information again leaves playing set and
    // clears them.
    EXPECT_FALSE(record.started || record.restart);

    engine.Call(left, right, 0, kBlock, nullptr, nullptr); // no information: the record stays
    EXPECT_TRUE(record.playing);
}

TEST(HostTransport, RestartOnlyWhenPlaybackBeginsAtOrBeforeTheLastPosition)
{
    struct Case
    {
        double stoppedAt, startsAt;
        bool restart;
    };
    // From a stop at 8.0, starting at 8.0 or back at 4.0 restarts, while starting ahead at 8.5
    // resumes.
    for (const Case& c : {Case{8.0, 8.0, true}, Case{8.0, 8.5, false}, Case{8.0, 4.0, true}})
    {
        Voltarium::HostTransportTracker tracker;
        SynthState::TransportInfo record;
        ProcessTimeInfo host{false, c.stoppedAt, 120.0};
        // The stopped update must come first: it gives the tracker the position that the following
        // start is compared with.
        tracker.Update(&host, record);
        host = {true, c.startsAt, 120.0};
        tracker.Update(&host, record);
        EXPECT_EQ(record.restart, c.restart) << c.stoppedAt << " -> " << c.startsAt;
        host = {false, c.startsAt, 120.0};
        tracker.Update(&host, record);
        EXPECT_TRUE(record.stopped);
        EXPECT_FALSE(record.playing);
    }
    // The first block seen while playing counts as a restart: nothing was known before.
    Voltarium::HostTransportTracker fresh;
    SynthState::TransportInfo record;
    ProcessTimeInfo host{true, 16.0, 120.0};
    fresh.Update(&host, record);
    EXPECT_TRUE(record.restart);
}

// floor(0.0005 x rate) in single precision, held to 1..256 frames: a rate outside the host's range, or no number at
// all, still gives a block the graph and the modules' buffers can take.
TEST(SynthProcess, BlockLengthForEveryRate)
{
    // Worked values: 44100 gives 22.05 and so 22; 1999 gives 0.9995, which floors to 0 and is
    // raised to 1; 514000 gives 257 and is held to 256. NaN fails every ordered comparison, so the
    // limits have to be written such that it ends at 1.
    const struct
    {
        float rate;
        std::uint64_t frames;
    } cases[] = {
        {44100.0f, 22},
        {48000.0f, 24},
        {96000.0f, 48},
        {3999.999755859375f, 2}, // the product rounds up to the whole number in single precision
        {2000.0f, 1},
        {1999.0f, 1},
        {0.0f, 1},
        {-48000.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {512000.0f, 256},
        {514000.0f, 256},
        {std::numeric_limits<float>::infinity(), 256},
        {std::numeric_limits<float>::max(), 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SynthState::BlockLengthForRate(c.rate), c.frames) << c.rate;
}

TEST(SynthProcess, InitializingAgainRetimesTheRunningGraph)
{
    Engine engine;
    BuildThrough(engine);
    engine.Start();
    std::vector<float> left = Noise(200, 7), right = Noise(200, 8);
    // 200 frames are eight blocks of 24 and 8 frames over, so the processor is in the middle of a
    // block when it is initialized again.
    engine.Call(left, right, 0, 200);

    engine.synth.Initialize(96000.0f);
    EXPECT_EQ(engine.synth.GetLatency(), 48u);
    EXPECT_EQ(engine.state.GetBlockLength(), 48u);
    EXPECT_EQ(engine.state.GetSampleRate(), 96000.0f);
    EXPECT_EQ(engine.synth.GetRunningSynthState(), &engine.state);

    left = Noise(200, 9);
    right = Noise(200, 10);
    const std::vector<float> input = left;
    engine.Call(left, right, 0, 200);
    // The stream begins afresh at the new length: 48 silent frames, then the new input from its
    // first frame, with nothing left over from the earlier call. Frame 199 carries input frame 199
    // - 48 = 151.
    EXPECT_EQ(left[47], 0.0f);
    EXPECT_EQ(left[48], input[0]);
    EXPECT_EQ(left[199], input[151]);
}

TEST(SynthProcess, ARateChangeRetimesTheGraphAndReprimes)
{
    Engine engine;
    BuildThrough(engine);
    engine.Start();
    engine.synth.SamplingRateChanged(96000.0f);
    EXPECT_EQ(engine.synth.GetLatency(), 48u);
    EXPECT_EQ(engine.state.GetBlockLength(), 48u);

    std::vector<float> left = Noise(200, 5), right = Noise(200, 6);
    const std::vector<float> input = left;
    engine.Call(left, right, 0, 200);
    EXPECT_EQ(left[47], 0.0f);
    EXPECT_EQ(left[48], input[0]);

    SynthState other{44100.0f};
    ::testing::internal::CaptureStderr();
    // The processor now runs at 96000, so a graph timed for 44100 is refused. The refusal also
    // takes out the graph that was running, as the null check below shows.
    EXPECT_FALSE(engine.synth.SetRunningSynthState(&other));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Setting synth with bad sampling rate (got 44100.000000, expected 96000.000000)\n");
    EXPECT_EQ(engine.synth.GetRunningSynthState(), nullptr);
}

TEST(SynthProcess, ARetireTicketIsReachedOnceTheCallsBegunBeforeItHaveReturned)
{
    Engine engine;
    engine.Start();
    std::vector<float> left(kBlock), right(kBlock);
    engine.Call(left, right, 0, kBlock);
    engine.Call(left, right, 0, kBlock);
    // No call is running here, so every ticket is reached at once; a call begun later reads the new graph.
    ASSERT_TRUE(engine.synth.SetRunningSynthState(nullptr));
    // Take the ticket after the graph has been replaced: a call that begins later then cannot pick
    // up the old one. Its value is the number of calls begun so far, here 2.
    const std::uint64_t ticket = engine.synth.TakeRetireTicket();
    EXPECT_EQ(ticket, 2u);
    EXPECT_TRUE(engine.synth.IsRetireTicketReached(ticket));
    // Ticket 3 stands for a third call, so it is reached once that call has been made and has
    // returned.
    EXPECT_FALSE(engine.synth.IsRetireTicketReached(ticket + 1));
    engine.Call(left, right, 0, kBlock);
    EXPECT_TRUE(engine.synth.IsRetireTicketReached(ticket + 1));
}
