// The engine object rendering its default patch as a host drives it: 44.1 kHz, 512-frame calls, stereo in and out,
// one thread. The "realtime" counter is the multiple of real time: seconds of audio rendered per second of work.
// Two inputs: silence, and drum-like hits (decaying noise bursts), so the effect build is measured with something to
// process as well.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/scoped_no_denormals.h"
#include "engine/support/build_data_folders.h"
#include "engine/synth.h"

namespace
{

constexpr float kRate = 44100.0f;
constexpr std::uint64_t kFrames = 512;

void SetUpOnce()
{
    // Left running to the end: shutting the framework down from a static destructor would come after the
    // framework's own statics are gone.
    static juce::ScopedJuceInitialiser_GUI* gui = new juce::ScopedJuceInitialiser_GUI();
    (void)gui;
    static const bool done = [] {
        EngineTest::UseBuildDataFolders();
        return true;
    }();
    (void)done;
}

/** Two seconds of stereo hits: a noise burst every quarter second (louder on every fourth), decaying over about
    0.1 s, at most half host full scale. Deterministic. */
std::vector<float> DrumHits(unsigned seed)
{
    const std::size_t frames = static_cast<std::size_t>(2 * kRate);
    const std::size_t spacing = static_cast<std::size_t>(kRate / 4);
    std::vector<float> samples(frames);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    float envelope = 0.0f;
    for (std::size_t i = 0; i < frames; ++i)
    {
        if (i % spacing == 0)
            envelope = (i / spacing) % 4 == 0 ? 1.0f : 0.5f;
        samples[i] = envelope * noise(random);
        envelope *= 0.9995f;
    }
    return samples;
}

void RenderDefaultPatch(benchmark::State& state, bool hits)
{
    SetUpOnce();
    Voltarium::Synth synth;
    OrxDSPInterface& engine = synth;
    engine.Initialize(kRate);
    const std::vector<float> hitsLeft = DrumHits(1);
    const std::vector<float> hitsRight = DrumHits(2);
    std::size_t hitPosition = 0;
    std::vector<float> inLeft(kFrames, 0.0f), inRight(kFrames, 0.0f), outLeft(kFrames), outRight(kFrames);
    float* inputs[] = {inLeft.data(), inRight.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    ProcessTimeInfo transport{};
    transport.playing = true;
    transport.tempo = 120.0;
    MidiEventList midi;
    std::uint64_t calls = 0;
    for (auto _ : state)
    {
        // A note every half second keeps the voice path busy.
        midi.Clear();
        if (calls % 43 == 0)
            midi.Insert(0, (calls / 43) % 2 == 0 ? 0x90 : 0x80, 60, 100, 0, 0.0f);
        transport.position += kFrames / kRate * 2.0;
        if (hits)
        {
            // The host may overwrite its input buffers, so each call gets its slice afresh.
            if (hitPosition + kFrames > hitsLeft.size())
                hitPosition = 0;
            std::copy_n(hitsLeft.begin() + static_cast<std::ptrdiff_t>(hitPosition), kFrames, inLeft.begin());
            std::copy_n(hitsRight.begin() + static_cast<std::ptrdiff_t>(hitPosition), kFrames, inRight.begin());
            hitPosition += kFrames;
        }
        {
            // Every product reaches the engine through the plug-in's process call, which flushes denormals.
            const Voltarium::ScopedNoDenormals noDenormals;
            engine.Process(&midi, nullptr, inputs, outputs, kFrames, 2, 2, &transport);
        }
        benchmark::DoNotOptimize(outLeft.data());
        ++calls;
    }
    engine.Terminate();
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(RenderDefaultPatch, SilentInput, false)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RenderDefaultPatch, DrumHitsInput, true)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

} // namespace
