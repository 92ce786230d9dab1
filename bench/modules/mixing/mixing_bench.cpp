// Cost of one internal block (22 frames at 44.1 kHz) of the mixers, the VCA, the panner and the mid/side
// converter, per input channel-sample ("per_channel_sample", in seconds). The shortcuts for silent inputs, zero
// gain and unread outputs are measured separately.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

#include "core/synth_state.h"
#include "duredod4/modules/mid_side.h"
#include "duredod4/modules/mixer.h"
#include "duredod4/modules/multi_channel_vca.h"
#include "duredod4/modules/panner.h"
#include "duredod4/modules/stereo_mixer.h"
#include "support/noise_source.h"

namespace
{

// Each benchmark connects noise to one module, sets its controls and times Process on blocks of
// kFrames. The enum values double as benchmark arguments: the registrations at the end pass them
// in, and the functions cast state.range(0) back to decide which sources and readers stay
// connected. Report then divides the time by input channels and frames, so modules of different
// widths can be compared.
const std::size_t kFrames = static_cast<std::size_t>(Voltarium::SynthState::BlockLengthForRate(44100.0f));

using kx4::bench::NoiseSource;

/** An audio input elsewhere reading the output, so the module computes whole blocks. */
struct Reader
{
    nd4::InputBuffer input;
    explicit Reader(nd4::OutputBuffer& output) { input.SetSource(&output); }
    // A Reader is declared after the module it reads, so it is destroyed first and detaches while
    // the output still exists. In the unread cases this is the second ResetSource on the same
    // input.
    ~Reader() { input.ResetSource(); }
};

// Takes the channels of one block, not a running total, since the counter flag multiplies by the
// iterations itself. With 5 channels a block holds 5 x 22 = 110 channel-samples, so 220 ns per
// block reads as 2e-9 s.
void Report(benchmark::State& state, std::size_t channels)
{
    state.counters["per_channel_sample"] =
        benchmark::Counter(static_cast<double>(channels * kFrames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

enum Inputs
{
    kAudio = 0,
    kSilent = 1,
    // Inputs carry noise as with kAudio, but the mix outputs have no reader.
    kUnread = 2,
};

/** Arguments: input kind, and whether the volumes move (ramps every block). */
template <std::size_t N, bool Bipolar, bool ChannelOutputs>
void Mixer(benchmark::State& state)
{
    const auto inputs = static_cast<Inputs>(state.range(0));
    const bool moving = state.range(1) != 0;
    nd4::Mixer<N, Bipolar, ChannelOutputs> mixer(44100.0f);
    NoiseSource noise(1);
    for (std::size_t j = 0; j < N; ++j)
    {
        if (inputs != kSilent)
        {
            mixer.inSignal[j].SetSource(&noise.buffer);
        }
        mixer.inVolume[j].value = 4.0f + 0.1f * static_cast<float>(j);
    }
    Reader reader(mixer.outMix);
    if (inputs == kUnread)
    {
        reader.input.ResetSource();
    }
    std::size_t block = 0;
    for (auto _ : state)
    {
        if (moving)
        {
            // The increment here means the last volume below sees the next count: the first block
            // sets 4.00 and 5.99, the hundredth 4.99 and 6.00. The two ends move in opposite
            // directions, while the volumes between them keep their starting values.
            mixer.inVolume[0].value = 4.0f + 0.01f * static_cast<float>(block++ % 100);
            mixer.inVolume[N - 1].value = 6.0f - 0.01f * static_cast<float>(block % 100);
        }
        mixer.Process(kFrames);
        benchmark::DoNotOptimize(mixer.outMix.samples[0]);
    }
    Report(state, N);
}

void StereoMixer(benchmark::State& state)
{
    const auto inputs = static_cast<Inputs>(state.range(0));
    nd4::StereoMixer<5, false, false, true> mixer(44100.0f);
    NoiseSource left(2);
    NoiseSource right(3);
    // The silent case skips the whole loop, so its balances also stay at their defaults. Otherwise
    // the five balances run from -2 to 2, with only the middle one at 0.
    for (std::size_t j = 0; j < 5 && inputs != kSilent; ++j)
    {
        mixer.inSignalL[j].SetSource(&left.buffer);
        mixer.inSignalR[j].SetSource(&right.buffer);
        mixer.inBalance[j].value = -2.0f + static_cast<float>(j);
    }
    Reader readerL(mixer.outMixL);
    Reader readerR(mixer.outMixR);
    if (inputs == kUnread)
    {
        readerL.input.ResetSource();
        readerR.input.ResetSource();
    }
    for (auto _ : state)
    {
        mixer.Process(kFrames);
        benchmark::DoNotOptimize(mixer.outMixL.samples[0]);
    }
    // Five stereo pairs make ten input channels.
    Report(state, 10);
}

enum VcaCase
{
    kVcaAudioControl = 0, ///< audio on both signals and on CV A, mode 1
    kVcaSteady = 1,       ///< audio on both signals, bias only
    kVcaRing = 2,         ///< ring mode with audio on CV A
    // Mode and bias match kVcaSteady, but neither signal has a source.
    kVcaSilentSignals = 3,
    // The signals stay connected; the bias is 0 and CV A has no source.
    kVcaZeroGain = 4,
    // Set up like kVcaSteady with both readers detached, so the difference between the two is the
    // effect of unread outputs.
    kVcaUnread = 5,
};

void VCA(benchmark::State& state)
{
    const auto which = static_cast<VcaCase>(state.range(0));
    nd4::MultiChannelVCA<2> vca(44100.0f);
    NoiseSource a(4);
    NoiseSource b(5);
    NoiseSource control(6);
    if (which != kVcaSilentSignals)
    {
        vca.inSignal[0].SetSource(&a.buffer);
        vca.inSignal[1].SetSource(&b.buffer);
    }
    if (which == kVcaAudioControl || which == kVcaRing)
    {
        vca.inAmplitude1.SetSource(&control.buffer);
    }
    vca.inMode.value = which == kVcaRing ? 2.0f : 1.0f;
    vca.inBias.value = which == kVcaZeroGain ? 0.0f : 5.0f;
    Reader reader1(vca.outSignal[0]);
    Reader reader2(vca.outSignal[1]);
    if (which == kVcaUnread)
    {
        reader1.input.ResetSource();
        reader2.input.ResetSource();
    }
    for (auto _ : state)
    {
        vca.Process(kFrames);
        benchmark::DoNotOptimize(vca.outSignal[0].samples[0]);
    }
    Report(state, 2);
}

void Panner(benchmark::State& state)
{
    nd4::Panner panner(44100.0f);
    NoiseSource input(7);
    NoiseSource modulation(8);
    panner.inAudio.SetSource(&input.buffer);
    if (state.range(0) != 0)
    {
        panner.inAudioModulation.SetSource(&modulation.buffer);
    }
    for (auto _ : state)
    {
        panner.Process(kFrames);
        benchmark::DoNotOptimize(panner.outAudio[0].samples[0]);
    }
    // Only the audio input counts as a channel; the modulation input adds to the time but not to
    // the divisor.
    Report(state, 1);
}

void MidSide(benchmark::State& state)
{
    nd4::MidSide ms(44100.0f);
    NoiseSource left(9);
    NoiseSource right(10);
    ms.inAudio1.SetSource(&left.buffer);
    ms.inAudio2.SetSource(&right.buffer);
    for (auto _ : state)
    {
        ms.Process(kFrames);
        benchmark::DoNotOptimize(ms.outAudio1.samples[0]);
    }
    Report(state, 2);
}

} // namespace

BENCHMARK(Mixer<5, false, false>)
    ->ArgNames({"inputs", "moving"})
    ->Args({kAudio, 0})
    ->Args({kAudio, 1})
    ->Args({kSilent, 0})
    ->Args({kUnread, 0});
BENCHMARK(Mixer<5, true, true>)->ArgNames({"inputs", "moving"})->Args({kAudio, 0})->Args({kSilent, 0});
BENCHMARK(Mixer<8, false, false>)->ArgNames({"inputs", "moving"})->Args({kAudio, 0})->Args({kSilent, 0});
BENCHMARK(StereoMixer)->ArgName("inputs")->Arg(kAudio)->Arg(kSilent)->Arg(kUnread);
// DenseRange includes both ends and steps by 1, so a new VcaCase value is run only if it lies
// between these two.
BENCHMARK(VCA)->ArgName("case")->DenseRange(kVcaAudioControl, kVcaUnread);
BENCHMARK(Panner)->ArgName("modulated")->Arg(0)->Arg(1);
BENCHMARK(MidSide);
