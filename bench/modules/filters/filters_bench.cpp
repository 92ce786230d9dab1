// Cost of one internal block of the stereo ladder and state-variable filters, on noise into both channels, and of
// one channel on its own (the stereo filters run both channels in one pass, so a channel costs less there).
// Arguments: sample rate, and the setting: 0 plain (nothing in the FM input), 1 with FM, 2 at full resonance
// (self-oscillating). Items are channel-samples, so the time per item is the cost of one channel for one sample.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "core/synth_state.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "support/noise_source.h"

namespace
{

using kx4::bench::NoiseSource;

/** Runs blocks of a stereo filter (`Channel` the type of its channels) or of one channel on its own. */
template <typename Dsp, typename Channel>
void RunBlocks(benchmark::State& state, Dsp& dsp, Channel& first, Channel* second)
{
    const float rate = static_cast<float>(state.range(0));
    const std::size_t frames = static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(rate));
    NoiseSource left(1);
    NoiseSource right(2);
    NoiseSource fm(3, 1.0f);
    first.inAudio.SetSource(&left.buffer);
    if (second != nullptr)
    {
        second->inAudio.SetSource(&right.buffer);
    }
    if (state.range(1) == 1)
    {
        dsp.inFM.SetSource(&fm.buffer);
    }
    for (auto _ : state)
    {
        dsp.Process(frames);
        benchmark::DoNotOptimize(first.outAudio.samples[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames * (second != nullptr ? 2 : 1)));
}

template <typename Dsp>
void SetUpLadder(benchmark::State& state, Dsp& dsp)
{
    dsp.SetDriveScale(0.3321928f);
    dsp.inCutoff.value = 2.0f;
    dsp.inEmphasis.value = state.range(1) == 2 ? 10.75f : 5.0f;
    dsp.inFMAmount.value = state.range(1) == 1 ? 5.0f : 0.0f;
    dsp.inDrive.value = 3.0f;
}

template <typename Dsp>
void SetUpStateVariable(benchmark::State& state, Dsp& dsp)
{
    dsp.inCutoff.value = 2.0f;
    dsp.inQ.value = state.range(1) == 2 ? 7.0f : 1.0f;
    dsp.inFMAmount.value = state.range(1) == 1 ? 5.0f : 0.0f;
    dsp.inLPHPMix.value = 5.0f;
}

void Ladder(benchmark::State& state)
{
    nd4::MultiChannelLadderFilter<2> dsp(static_cast<float>(state.range(0)));
    SetUpLadder(state, dsp);
    RunBlocks(state, dsp, dsp.channel1, &dsp.channel2);
}

void LadderMono(benchmark::State& state)
{
    nd4::LadderFilter dsp(static_cast<float>(state.range(0)));
    SetUpLadder(state, dsp);
    RunBlocks(state, dsp, dsp, static_cast<nd4::LadderFilter*>(nullptr));
}

void StateVariable(benchmark::State& state)
{
    nd4::MultiChannelStateVariableFilter<2> dsp(static_cast<float>(state.range(0)));
    SetUpStateVariable(state, dsp);
    RunBlocks(state, dsp, dsp.channel1, &dsp.channel2);
}

void StateVariableMono(benchmark::State& state)
{
    nd4::StateVariableFilter dsp(static_cast<float>(state.range(0)));
    SetUpStateVariable(state, dsp);
    RunBlocks(state, dsp, dsp, static_cast<nd4::StateVariableFilter*>(nullptr));
}

} // namespace

BENCHMARK(Ladder)->ArgsProduct({{44100, 48000, 96000}, {0, 1, 2}});
BENCHMARK(LadderMono)->ArgsProduct({{48000}, {0, 1, 2}});
BENCHMARK(StateVariable)->ArgsProduct({{44100, 48000, 96000}, {0, 1, 2}});
BENCHMARK(StateVariableMono)->ArgsProduct({{48000}, {0, 1, 2}});
