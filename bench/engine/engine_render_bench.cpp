// The engine object rendering its default patch as a host drives it: 44.1 kHz, 512-frame calls, stereo in and out,
// one thread. The "realtime" counter is the multiple of real time: seconds of audio rendered per second of work.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <vector>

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

void RenderDefaultPatch(benchmark::State& state)
{
    SetUpOnce();
    Voltarium::Synth synth;
    OrxDSPInterface& engine = synth;
    engine.Initialize(kRate);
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
        engine.Process(&midi, nullptr, inputs, outputs, kFrames, 2, 2, &transport);
        benchmark::DoNotOptimize(outLeft.data());
        ++calls;
    }
    engine.Terminate();
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(RenderDefaultPatch)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

} // namespace
