// A sample-rate change reaches a running graph through its queue: the audio thread re-times every module between
// two blocks while another thread changes the rate, and the module storage the new rate needs is allocated off the
// audio thread. Run under the thread sanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "core/block_processor.h"
#include "core/graph/graph_test_modules.h"

using namespace GraphTest;

namespace
{

constexpr float kRates[] = {44100.0f, 96000.0f, 22050.0f, 48000.0f, 192000.0f};

} // namespace

TEST(RateChange, RunningGraphIsRetimedBetweenBlocks)
{
    Voltarium::BlockProcessor synth;
    synth.Initialize(kRates[0]);
    Voltarium::SynthState graph(kRates[0]);
    Sink* sink = Add<Sink>(graph);
    RateSized* sized = Add<RateSized>(graph);
    graph.Connect(sized, "outAudio", sink, "inSignal1", 0);
    graph.Connect(sized, "outAudio", sink, "inSignal2", 0);
    ASSERT_TRUE(synth.SetRunningSynthState(&graph));

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> calls{0};
    std::atomic<std::uint64_t> nonFinite{0};
    std::thread audio([&] {
        std::vector<float> left(512), right(512);
        float* outputs[] = {left.data(), right.data()};
        std::uint64_t n = 0;
        while (!stop.load(std::memory_order_acquire))
        {
            const std::uint64_t frames = 1 + (n++ * 37) % 512;
            synth.Process(nullptr, nullptr, nullptr, outputs, frames, 0, 2, nullptr);
            for (std::uint64_t i = 0; i < frames; ++i)
            {
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                    nonFinite.fetch_add(1, std::memory_order_relaxed);
            }
            calls.fetch_add(1, std::memory_order_release);
        }
    });

    float rate = kRates[0];
    for (int i = 1; i <= 60; ++i)
    {
        // The engine's own order: the graph first, then the block processor; every fifth change keeps the rate,
        // which resets every module instead.
        if (i % 5 != 0)
            rate = kRates[i % std::size(kRates)];
        graph.SetSampleRate(rate, Voltarium::SynthState::BlockLengthForRate(rate));
        synth.SamplingRateChanged(rate);
        const std::uint64_t seen = calls.load(std::memory_order_acquire);
        while (i % 2 == 0 && calls.load(std::memory_order_acquire) < seen + 3)
            std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();

    // This thread is the audio thread now: one more call applies whatever is still queued.
    std::vector<float> left(64), right(64);
    float* outputs[] = {left.data(), right.data()};
    std::uint64_t length = Voltarium::SynthState::BlockLengthForRate(rate);
    sized->GetDSP().expectedFrames = &length;
    synth.Process(nullptr, nullptr, nullptr, outputs, 64, 0, 2, nullptr);
    EXPECT_FALSE(graph.HasPendingOperations());
    EXPECT_EQ(graph.GetRenderBlockLength(), length);
    EXPECT_EQ(sized->GetDSP().sampleRate, rate);
    EXPECT_EQ(sized->GetDSP().line.size(), RateSizedDsp::LengthFor(rate));
    EXPECT_EQ(sized->GetDSP().mismatches, 0u);
    EXPECT_EQ(nonFinite.load(), 0u);
    EXPECT_GT(calls.load(), 30u);
    synth.Terminate();
}

TEST(RateChange, StoppedGraphIsRetimedAtOnce)
{
    Voltarium::SynthState graph(44100.0f);
    RateSized* sized = Add<RateSized>(graph);
    graph.SetSampleRate(96000.0f, 48);
    EXPECT_EQ(graph.GetRenderBlockLength(), 48u);
    EXPECT_EQ(graph.GetBlockLength(), 48u);
    EXPECT_EQ(sized->GetDSP().sampleRate, 96000.0f);
    EXPECT_EQ(sized->GetDSP().line.size(), RateSizedDsp::LengthFor(96000.0f));
    EXPECT_FALSE(graph.HasPendingOperations());
}

TEST(RateChange, RunningGraphKeepsItsTimingUntilTheQueueIsApplied)
{
    Voltarium::SynthState graph(44100.0f);
    RateSized* sized = Add<RateSized>(graph);
    graph.SetRunning();
    graph.SetSampleRate(96000.0f, 48);
    graph.SetSampleRate(48000.0f, 24); // the last change wins
    // New modules are built for the rate the graph is set to.
    EXPECT_EQ(graph.GetSampleRate(), 48000.0f);
    RateSized* late = Add<RateSized>(graph);
    EXPECT_EQ(late->GetDSP().sampleRate, 48000.0f);
    EXPECT_EQ(graph.GetRenderBlockLength(), 22u);
    EXPECT_EQ(sized->GetDSP().sampleRate, 44100.0f);

    graph.TryProcessOperations();
    EXPECT_EQ(graph.GetRenderBlockLength(), 24u);
    EXPECT_EQ(sized->GetDSP().sampleRate, 48000.0f);
    EXPECT_EQ(sized->GetDSP().line.size(), RateSizedDsp::LengthFor(48000.0f));
    graph.SetStopped();
}
