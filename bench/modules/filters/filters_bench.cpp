// Cost of one internal block of the stereo ladder and state-variable filters, on noise into both channels.
// Arguments: sample rate, and the setting: 0 plain, 1 with FM, 2 at full resonance (self-oscillating).
// Items are channel-samples, so the time per item is the cost of one channel for one sample.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "core/synth_state.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "support/noise_source.h"

namespace
{

using voltarium::bench::NoiseSource;

template <typename Dsp>
void RunBlocks(benchmark::State& state, Dsp& dsp)
{
    const float rate = static_cast<float>(state.range(0));
    const std::size_t frames = static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(rate));
    NoiseSource left(1);
    NoiseSource right(2);
    NoiseSource fm(3, 1.0f);
    dsp.channel1.inAudio.SetSource(&left.buffer);
    dsp.channel2.inAudio.SetSource(&right.buffer);
    dsp.inFM.SetSource(&fm.buffer);
    for (auto _ : state)
    {
        dsp.Process(frames);
        benchmark::DoNotOptimize(dsp.channel1.outAudio.samples[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames * 2));
}

void Ladder(benchmark::State& state)
{
    nd4::MultiChannelLadderFilter<2> dsp(static_cast<float>(state.range(0)));
    dsp.SetDriveScale(0.3321928f);
    dsp.inCutoff.value = 2.0f;
    dsp.inEmphasis.value = state.range(1) == 2 ? 10.75f : 5.0f;
    dsp.inFMAmount.value = state.range(1) == 1 ? 5.0f : 0.0f;
    dsp.inDrive.value = 3.0f;
    RunBlocks(state, dsp);
}

void StateVariable(benchmark::State& state)
{
    nd4::MultiChannelStateVariableFilter<2> dsp(static_cast<float>(state.range(0)));
    dsp.inCutoff.value = 2.0f;
    dsp.inQ.value = state.range(1) == 2 ? 7.0f : 1.0f;
    dsp.inFMAmount.value = state.range(1) == 1 ? 5.0f : 0.0f;
    dsp.inLPHPMix.value = 5.0f;
    RunBlocks(state, dsp);
}

} // namespace

BENCHMARK(Ladder)->ArgsProduct({{44100, 96000}, {0, 1, 2}});
BENCHMARK(StateVariable)->ArgsProduct({{44100, 96000}, {0, 1, 2}});
