// Cost per channel-sample of the output limiter alone at 44.1 kHz in internal blocks (22 frames), on noise in both
// channels: below its threshold (the envelope rests, the gain stays 1) and above it (limiting on every sample).

#include <benchmark/benchmark.h>

#include <cstddef>

#include "core/synth_state.h"
#include "duredod4/modules/output_level_limiter.h"
#include "support/noise_source.h"

namespace
{

constexpr float kRate = 44100.0f;
constexpr std::size_t kChannels = 2;

void Limiter(benchmark::State& state)
{
    const bool loud = state.range(0) != 0;
    nd4::OutputLevelLimiter<2> dsp(kRate);
    kx4::bench::NoiseSource left(1, loud ? 40.0f : 10.0f);
    kx4::bench::NoiseSource right(2, loud ? 40.0f : 10.0f);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    const std::size_t frames = static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(kRate));
    for (auto _ : state)
    {
        dsp.Process(frames);
        benchmark::ClobberMemory();
    }
    state.counters["per_channel_sample"] =
        benchmark::Counter(static_cast<double>(frames * kChannels),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(Limiter)->ArgName("loud")->Arg(0)->Arg(1);
