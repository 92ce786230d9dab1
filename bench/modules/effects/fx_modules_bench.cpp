// Cost per channel-sample of the stereo delay, saturator (plain and oversampled), crusher, Vorrel filter and
// low-pass gate at 44.1 kHz in internal blocks (22 frames), on noise in both channels. The "per_channel_sample"
// counter is the time of one channel-sample.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "core/synth_state.h"
#include "duredod4/modules/audio_delay.h"
#include "duredod4/modules/crusher.h"
#include "duredod4/modules/lpg.h"
#include "duredod4/modules/multi_channel_vorrel_filter.h"
#include "duredod4/modules/saturator.h"
#include "support/noise_source.h"

namespace
{

constexpr float kRate = 44100.0f;
// Must match the channel count of the modules below, because Report divides the time by it.
constexpr std::size_t kChannels = 2;

std::size_t BlockLength()
{
    return static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(kRate));
}

using kx4::bench::NoiseSource;

// The rate flag multiplies the count by the iterations and divides by the elapsed time; kInvert
// turns that into time per channel-sample. With 22 frames and 2 channels the count is 44, so a
// block of 440 ns reports 10 ns.
void Report(benchmark::State& state, std::size_t frames)
{
    state.counters["per_channel_sample"] =
        benchmark::Counter(static_cast<double>(frames * kChannels),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The shared timing loop. The caller connects inputs and sets fixed controls first; moveControls
// then gets the block index, from 0, before each Process call, and its cost is timed too.
template <typename Dsp, typename Setup>
void Run(benchmark::State& state, Dsp& dsp, Setup&& moveControls)
{
    const std::size_t frames = BlockLength();
    std::size_t block = 0;
    for (auto _ : state)
    {
        moveControls(block++);
        dsp.Process(frames);
        // Forces pending writes to memory to count as needed, so the work is kept without Run
        // having to know the name of any module's output.
        benchmark::ClobberMemory();
    }
    Report(state, frames);
}

void StereoDelay(benchmark::State& state)
{
    nd4::AudioDelay<20, 2> dsp(kRate);
    NoiseSource left(1);
    NoiseSource right(2);
    dsp.inSignal[0].SetSource(&left.buffer);
    dsp.inSignal[1].SetSource(&right.buffer);
    dsp.inFeedbackAmount.value = 5.0f;
    dsp.inLowPassCutoff.value = 4.0f;
    dsp.inHighPassCutoff.value = -2.0f;
    const bool moving = state.range(0) != 0;
    // Capturing by reference is sound because Run calls the lambda only before it returns, while
    // dsp and moving still exist.
    Run(state, dsp, [&](std::size_t block) {
        if (moving)
        {
            // Climbs from -2.0 to -1.901 over 100 blocks, then jumps back.
            dsp.inDelayTime.value = -2.0f + 0.001f * static_cast<float>(block % 100);
        }
    });
}

void Saturator(benchmark::State& state)
{
    nd4::Saturator<2> dsp(kRate);
    NoiseSource left(3);
    NoiseSource right(4);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    // The argument becomes a control value of 10 or 0, set before Run so that one mode holds for
    // the whole measurement.
    dsp.inHighQuality.value = state.range(0) != 0 ? 10.0f : 0.0f;
    dsp.inSaturationGain.value = 3.0f;
    dsp.inMix.value = 7.0f;
    // The controls stay fixed here, but Run still needs something to call.
    Run(state, dsp, [](std::size_t) {});
}

void Crusher(benchmark::State& state)
{
    nd4::Crusher<2> dsp(kRate);
    NoiseSource left(5);
    NoiseSource right(6);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    dsp.inDownsamplingRate.value = 4.0f;
    dsp.inBitcrush.value = 4.0f;
    dsp.inMix.value = 8.0f;
    Run(state, dsp, [](std::size_t) {});
}

void VorrelFilter(benchmark::State& state)
{
    nd4::MultiChannelVorrelFilter<2> dsp(kRate);
    NoiseSource left(7);
    NoiseSource right(8);
    // The audio inputs belong to the two channel objects, while the control moved below belongs to
    // the outer module.
    dsp.channel1.inAudio.SetSource(&left.buffer);
    dsp.channel2.inAudio.SetSource(&right.buffer);
    // Goes from 0 to 9.9 in steps of 0.1 and starts over every 100 blocks, so each block sees a
    // changed control.
    Run(state, dsp, [&](std::size_t block) { dsp.inResonator.value = 0.1f * static_cast<float>(block % 100); });
}

void LowPassGate(benchmark::State& state)
{
    nd4::LPG dsp(kRate);
    NoiseSource left(9);
    NoiseSource right(10);
    dsp.inSignal1.SetSource(&left.buffer);
    dsp.inSignal2.SetSource(&right.buffer);
    Run(state, dsp, [&](std::size_t block) { dsp.inCV1.value = 0.1f * static_cast<float>(block % 100); });
}

} // namespace

// The argument name appears in the results, as in StereoDelay/moving:1.
BENCHMARK(StereoDelay)->ArgName("moving")->Arg(0)->Arg(1);
BENCHMARK(Saturator)->ArgName("oversampled")->Arg(0)->Arg(1);
BENCHMARK(Crusher);
BENCHMARK(VorrelFilter);
BENCHMARK(LowPassGate);
