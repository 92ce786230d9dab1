// Cost of one internal block of the micro filters, the equalizer, the three-band splitter and the stereo utility
// on stereo noise, reported per channel-sample. Arguments: sample rate, then the case (FM off or on, slope, ...).
// Blocks are floor(0.0005 x rate) frames.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "core/synth_state.h"
#include "duredod4/modules/eq_filter.h"
#include "duredod4/modules/micro_filter.h"
#include "duredod4/modules/stereo_util.h"
#include "duredod4/modules/three_band_splitter.h"
#include "support/noise_source.h"

namespace
{

// Each benchmark builds one two-channel module, connects noise buffers to its inputs and sets its
// controls before the timed loop starts, so that only the processing of blocks is measured.
// RunBlocks holds the shared loop and turns elapsed time into a figure per channel-sample;
// EqPeaking has a second loop of its own for a gain that changes between blocks. A block is 22
// frames at 44100 and 48 at 96000.
std::size_t BlockLength(float rate)
{
    return static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(rate));
}

using kx4::bench::NoiseSource;

/** Runs blocks of `dsp` and reports nanoseconds per channel-sample. */
template <typename Dsp>
void RunBlocks(benchmark::State& state, Dsp& dsp, std::size_t frames, const nd4::OutputBuffer& output)
{
    for (auto _ : state)
    {
        dsp.Process(frames);
        // Handing one output sample to the benchmark library keeps the result observable, so the
        // compiler cannot discard the block's work.
        benchmark::DoNotOptimize(output.samples[0]);
    }
    // The factor 2 is the channel count, so dsp must be a stereo module.
    const double channelSamples = static_cast<double>(state.iterations()) * static_cast<double>(frames) * 2.0;
    // kIsRate divides by the elapsed seconds and kInvert flips the quotient, so the 1e-9 scale
    // leaves nanoseconds: 44 million channel-samples in 0.088 s give 0.044 / 0.088 = 0.5, shown as
    // 2.
    state.counters["ns_per_channel_sample"] =
        benchmark::Counter(channelSamples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Arguments: rate, slope (0, 1, 2), FM off (0) or on (1). */
void MicroLowPass(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::MicroFilter<2, nd4::MicroResponse::lowPass> dsp(rate);
    NoiseSource left(1, 25.0f);
    NoiseSource right(2, 25.0f);
    NoiseSource fm(3, 5.0f);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    if (state.range(2) != 0)
    {
        dsp.inFM.SetSource(&fm.buffer);
    }
    dsp.inSlope.value = static_cast<float>(state.range(1));
    dsp.inQ.value = 2.0f;
    RunBlocks(state, dsp, BlockLength(rate), dsp.outAudio[0]);
}

/** Arguments: rate, FM off (0) or on (1), gain steady (0) or moving every block (1). */
void EqPeaking(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::EqFilter<2> dsp(rate);
    NoiseSource left(4, 25.0f);
    NoiseSource right(5, 25.0f);
    NoiseSource fm(6, 5.0f);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    if (state.range(1) != 0)
    {
        dsp.inFM.SetSource(&fm.buffer);
    }
    dsp.inGain.value = 2.0f;
    const std::size_t frames = BlockLength(rate);
    // The steady case must return after RunBlocks, because a benchmark::State can be iterated only
    // once per run.
    if (state.range(2) == 0)
    {
        RunBlocks(state, dsp, frames, dsp.outAudio[0]);
        return;
    }
    std::size_t block = 0;
    for (auto _ : state)
    {
        // The gain climbs from 2.00 to 2.99 in steps of 0.01 and drops back to 2.00 at block 100,
        // so successive blocks always differ in gain.
        dsp.inGain.value = 2.0f + 0.01f * static_cast<float>(block++ % 100);
        dsp.Process(frames);
        benchmark::DoNotOptimize(dsp.outAudio[0].samples[0]);
    }
    const double channelSamples = static_cast<double>(state.iterations()) * static_cast<double>(frames) * 2.0;
    state.counters["ns_per_channel_sample"] =
        benchmark::Counter(channelSamples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The time is divided by the two input channels, not by the six band outputs, so the figure covers
// the whole split of one channel.
void Splitter(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::ThreeBandSplitter<2, nd4::AnalogComputerLinkwitzRiley4<2>> dsp(rate);
    NoiseSource left(7, 25.0f);
    NoiseSource right(8, 25.0f);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    RunBlocks(state, dsp, BlockLength(rate), dsp.outAudioLow[0]);
}

void StereoUtility(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    nd4::StereoUtil dsp(rate);
    NoiseSource left(9, 25.0f);
    NoiseSource right(10, 25.0f);
    dsp.inAudio[0].SetSource(&left.buffer);
    dsp.inAudio[1].SetSource(&right.buffer);
    dsp.inBassMono.value = 0.0f;
    dsp.inStereoWidth.value = 4.0f;
    RunBlocks(state, dsp, BlockLength(rate), dsp.outAudio[0]);
}

} // namespace

BENCHMARK(MicroLowPass)->ArgsProduct({{44100, 96000}, {0, 1, 2}, {0, 1}});
BENCHMARK(EqPeaking)->ArgsProduct({{44100, 96000}, {0, 1}, {0, 1}});
BENCHMARK(Splitter)->ArgsProduct({{44100, 96000}});
BENCHMARK(StereoUtility)->ArgsProduct({{44100, 96000}});
