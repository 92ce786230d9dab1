// Cost of one internal block of the output-chain delay and reverb and of the crossfader, on noise input, with the
// controls moving (ramps on) or steady. Argument: sample rate; blocks are floor(0.0005 x rate) frames.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "core/synth_state.h"
#include "duredod4/modules/crossfader.h"
#include "duredod4/modules/standard_delay.h"
#include "duredod4/modules/standard_reverb.h"
#include "support/noise_source.h"

namespace
{

// Gives the frame count passed to every Process call here, so a timed step is one block as the
// graph would size it; 44100 gives 22 frames.
std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(rate));
}

using kx4::bench::NoiseSource;

void Delay(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const bool moving = state.range(1) != 0;
    nd4::StandardDelay delay(rate);
    // The inputs are given pointers to these buffers, so both sources must stay alive for as long
    // as Process is called.
    NoiseSource left(1);
    NoiseSource right(2);
    delay.inAudioLeft.SetSource(&left.buffer);
    delay.inAudioRight.SetSource(&right.buffer);
    delay.inWet.value = 5.0f;
    delay.inFeedback.value = 6.0f;
    delay.inCutoff.value = 4.9344244f;
    const std::size_t frames = BlockLength(rate);
    std::size_t block = 0;
    for (auto _ : state)
    {
        // In the steady case nothing is written here, so inDelay and inPan keep the values they
        // had after construction.
        if (moving)
        {
            // A slowly moving time: one exponential per frame instead of one per block.
            delay.inDelay.value = -2.0f + 0.001f * static_cast<float>(block++ % 100);
            // block was already raised by the line above, so the pan runs one step ahead of the
            // time: the first block has time -2.0 and pan 0.01, the hundredth has time -1.901 and
            // pan 0.
            delay.inPan.value = 0.01f * static_cast<float>(block % 100);
        }
        delay.Process(frames);
        // Makes the compiler treat the output as used, so the processing cannot be dropped.
        benchmark::DoNotOptimize(delay.outAudioLeft.samples[0]);
    }
    // One item is one block, so the reported item rate is blocks per second, whatever the block
    // length.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Reverb(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const bool moving = state.range(1) != 0;
    nd4::StandardReverb reverb(rate);
    NoiseSource left(3);
    NoiseSource right(4);
    reverb.inAudioLeft.SetSource(&left.buffer);
    reverb.inAudioRight.SetSource(&right.buffer);
    reverb.inMix.value = 5.0f;
    reverb.inSize.value = 3.3333333f;
    reverb.inDiffusion.value = 7.903226f;
    reverb.inLowFreqCutoff.value = -2.1244693f;
    const std::size_t frames = BlockLength(rate);
    std::size_t block = 0;
    for (auto _ : state)
    {
        if (moving)
        {
            // Decay and wet move every block: the decay coefficients are recomputed each time.
            reverb.inDecay.value = 3.0f + 0.01f * static_cast<float>(block++ % 100);
            // Uses the raised counter: the first block has decay 3.0 and mix 5.01, the hundredth
            // has decay 3.99 and mix 5.0. This replaces the mix of 5.0 set before the loop.
            reverb.inMix.value = 5.0f + 0.01f * static_cast<float>(block % 100);
        }
        reverb.Process(frames);
        benchmark::DoNotOptimize(reverb.outAudioLeft.samples[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Crossfader(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const int curve = static_cast<int>(state.range(1));
    nd4::Crossfader<2, 4> fader(rate);
    NoiseSource inputs[8] = {NoiseSource(5), NoiseSource(6),  NoiseSource(7),  NoiseSource(8),
                             NoiseSource(9), NoiseSource(10), NoiseSource(11), NoiseSource(12)};
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Sources 0 to 3 feed the four channels of side 0 and sources 4 to 7 those of side 1, so
        // no two channels share a buffer.
        fader.inSignal[0][k].SetSource(&inputs[k].buffer);
        fader.inSignal[1][k].SetSource(&inputs[4 + k].buffer);
    }
    // The curve comes from the second benchmark argument and stays fixed for the run.
    fader.inCrossfadeCurve.value = static_cast<float>(curve);
    const std::size_t frames = BlockLength(rate);
    std::size_t block = 0;
    for (auto _ : state)
    {
        // Sweeps from 0 to 9.9 in steps of 0.1, then jumps back to 0 after 100 blocks. There is no
        // steady case: the position changes on every block.
        fader.inCrossfade.value = 0.1f * static_cast<float>(block++ % 100);
        fader.Process(frames);
        benchmark::DoNotOptimize(fader.outSignal[0].samples[0]);
    }
}

} // namespace

// Every rate is paired with both values of the moving flag, giving eight runs; the rate is
// range(0) and the flag range(1).
BENCHMARK(Delay)->ArgsProduct({{44100, 48000, 96000, 192000}, {0, 1}});
BENCHMARK(Reverb)->ArgsProduct({{44100, 48000, 96000, 192000}, {0, 1}});
BENCHMARK(Crossfader)->ArgsProduct({{44100}, {0, 1, 3}});
