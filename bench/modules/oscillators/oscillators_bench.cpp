// Cost per sample of the sound sources at 44100 Hz in engine-sized blocks (22 frames). Items are samples, so
// 1e9 / items_per_second is the time per sample in nanoseconds.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "duredod4/modules/classic_oscillator.h"
#include "duredod4/modules/compact_oscillator.h"
#include "duredod4/modules/noise_source.h"
#include "duredod4/modules/pulse.h"

namespace
{

constexpr float kRate = 44100.0f;
constexpr std::size_t kBlock = 22;

// Setup runs once on the freshly built module, before the timed loop, so the inputs it sets hold
// for the whole run. The same object then renders block after block, and its state carries over
// from one iteration to the next.
template <typename Dsp, typename Setup>
void RunBlocks(benchmark::State& state, Setup setup)
{
    Dsp dsp(kRate);
    setup(dsp);
    for (auto _ : state)
    {
        dsp.Process(kBlock);
        // Acts as a read of all reachable memory, so the compiler has to treat the samples just
        // written as used.
        benchmark::ClobberMemory();
    }
    // Each iteration renders 22 samples, so 1000 iterations are reported as 22000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

void CompactDefaults(benchmark::State& state)
{
    RunBlocks<nd4::CompactOscillator>(state, [](nd4::CompactOscillator&) {});
}

void CompactShapeAndSubFM(benchmark::State& state)
{
    RunBlocks<nd4::CompactOscillator>(state, [](nd4::CompactOscillator& dsp) {
        dsp.inWaveshape.value = 5.0f;
        dsp.inSubFM.value = 7.0f;
        dsp.inFrequency.value = 2.0f;
    });
}

void ClassicDefaults(benchmark::State& state)
{
    RunBlocks<nd4::ClassicOscillator>(state, [](nd4::ClassicOscillator&) {});
}

void ClassicHighNote(benchmark::State& state)
{
    RunBlocks<nd4::ClassicOscillator>(state, [](nd4::ClassicOscillator& dsp) { dsp.inFrequency.value = 4.0f; });
}

void NoiseDefaults(benchmark::State& state)
{
    RunBlocks<nd4::NoiseSource>(state, [](nd4::NoiseSource&) {});
}

void NoiseBothFilters(benchmark::State& state)
{
    RunBlocks<nd4::NoiseSource>(state, [](nd4::NoiseSource& dsp) { dsp.inLowpassFreq.value = 3.0f; });
}

void PulseRinging(benchmark::State& state)
{
    RunBlocks<nd4::Pulse>(state, [](nd4::Pulse& dsp) {
        dsp.inPulseLength.value = 16.60964f;
        dsp.inX100.value = 10.0f; // one long pulse: the filter runs on every sample
        // One untimed block runs with the trigger at its initial value, so the step to 5.0 falls
        // between two blocks. The trigger is never lowered again, which leaves this as the only
        // step in the measurement.
        dsp.Process(kBlock);
        dsp.inTrig.value = 5.0f;
    });
}

} // namespace

BENCHMARK(CompactDefaults);
BENCHMARK(CompactShapeAndSubFM);
BENCHMARK(ClassicDefaults);
BENCHMARK(ClassicHighNote);
BENCHMARK(NoiseDefaults);
BENCHMARK(NoiseBothFilters);
BENCHMARK(PulseRinging);
