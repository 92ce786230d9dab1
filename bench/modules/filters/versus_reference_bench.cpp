// The state-variable and ladder filters beside two published kernels written for four channels in one SSE2
// register (reference_kernels.h), at 1046.5 Hz and 48 kHz in 24-frame blocks with flush-to-zero on, as the engine
// runs them. Every case runs a few blocks in turn within each round, so a load that comes and goes on the machine
// touches all of them alike; each case's figure is its fastest pass. Times are ns per channel-sample. Nothing reads
// the state-variable filter's high-pass, band-pass and notch, so, like the reference pair, it writes two outputs
// per channel (the main output and the four-pole low-pass).
//
// Run alone (--benchmark_filter=VersusReference), pinned to one core (taskset -c N). Under callgrind, set
// KX4_VERSUS_PASSES=1 KX4_VERSUS_ROUNDS=1 and read the inclusive count of each Case* function: it runs
// kBlocksPerRound blocks of its case per call (twice: once to settle, once timed).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/scoped_no_denormals.h"
#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "modules/filters/reference_kernels.h"
#include "support/noise_source.h"

namespace
{

using kx4::bench::CytomicSectionPair;
using kx4::bench::HuovilainenLadder;
using kx4::bench::NoiseSource;

constexpr float kRate = 48000.0f;
constexpr std::size_t kFrames = 24;
constexpr float kCutoffVolts = 2.0f; // 1046.5 Hz
constexpr float kCutoffHz = 1046.5023f;
constexpr int kBlocksPerRound = 64;

/** Every filter of every case, its inputs and its outputs. */
struct Rig
{
    NoiseSource left{1, 5.0f};
    NoiseSource right{2, 5.0f};
    NoiseSource fm{3, 1.0f};

    nd4::StateVariableFilter svf{kRate};
    nd4::MultiChannelStateVariableFilter<2> svfPair{kRate};
    nd4::StateVariableFilter svfFM{kRate};
    nd4::MultiChannelStateVariableFilter<2> svfPairFM{kRate};
    nd4::LadderFilter ladder{kRate};
    nd4::MultiChannelLadderFilter<2> ladderPair{kRate};
    nd4::LadderFilter ladderFM{kRate};
    nd4::MultiChannelLadderFilter<2> ladderPairFM{kRate};
    CytomicSectionPair cytomic;
    HuovilainenLadder<1> huovilainen;
    HuovilainenLadder<2> huovilainen2x;

    float outA[2][kFrames] = {};
    float outB[2][kFrames] = {};

    Rig()
    {
        const auto setUpSvf = [](auto& f, bool withFM) {
            f.inCutoff.value = kCutoffVolts;
            f.inQ.value = 1.0f;
            f.inLPHPMix.value = 5.0f;
            f.inFMAmount.value = withFM ? 5.0f : 0.0f;
        };
        const auto setUpLadder = [](auto& f, bool withFM) {
            f.SetDriveScale(0.3321928f);
            f.inCutoff.value = kCutoffVolts;
            f.inEmphasis.value = 5.0f;
            f.inDrive.value = 3.0f;
            f.inFMAmount.value = withFM ? 5.0f : 0.0f;
        };
        setUpSvf(svf, false);
        setUpSvf(svfPair, false);
        setUpSvf(svfFM, true);
        setUpSvf(svfPairFM, true);
        setUpLadder(ladder, false);
        setUpLadder(ladderPair, false);
        setUpLadder(ladderFM, true);
        setUpLadder(ladderPairFM, true);
        for (auto* f : {&svf, &svfFM})
        {
            f->inAudio.SetSource(&left.buffer);
        }
        for (auto* f : {&svfPair, &svfPairFM})
        {
            f->channel1.inAudio.SetSource(&left.buffer);
            f->channel2.inAudio.SetSource(&right.buffer);
        }
        for (auto* f : {&ladder, &ladderFM})
        {
            f->inAudio.SetSource(&left.buffer);
        }
        for (auto* f : {&ladderPair, &ladderPairFM})
        {
            f->channel1.inAudio.SetSource(&left.buffer);
            f->channel2.inAudio.SetSource(&right.buffer);
        }
        svfFM.inFM.SetSource(&fm.buffer);
        svfPairFM.inFM.SetSource(&fm.buffer);
        ladderFM.inFM.SetSource(&fm.buffer);
        ladderPairFM.inFM.SetSource(&fm.buffer);
    }

    template <typename Kernel>
    void RunReference(Kernel& kernel, std::size_t channels, float parameter) noexcept
    {
        const float* in[] = {left.buffer.samples, right.buffer.samples};
        float* a[] = {outA[0], outA[1]};
        float* b[] = {outB[0], outB[1]};
        kernel.SetCoefficients(kCutoffHz, kRate, parameter);
        kernel.Process(in, a, b, channels, kFrames);
    }
};

// One function per case, kept out of line so that callgrind counts each on its own.
#define VERSUS_CASE(name, body)                                                                                      \
    __attribute__((noinline)) void name(Rig& rig) noexcept                                                           \
    {                                                                                                                \
        for (int block = 0; block < kBlocksPerRound; ++block)                                                        \
        {                                                                                                            \
            body;                                                                                                    \
        }                                                                                                            \
        benchmark::ClobberMemory();                                                                                  \
    }

// Damping 0.5 is the engine filter's Q of 1 V; resonance 0.5 is 4 x 0.5 = 2 of feedback, the ladder's 5 V.
VERSUS_CASE(CaseSvf1, rig.svf.Process(kFrames))
VERSUS_CASE(CaseSvf2, rig.svfPair.Process(kFrames))
VERSUS_CASE(CaseSvfFM1, rig.svfFM.Process(kFrames))
VERSUS_CASE(CaseSvfFM2, rig.svfPairFM.Process(kFrames))
VERSUS_CASE(CaseCytomic1, rig.RunReference(rig.cytomic, 1, 0.5f))
VERSUS_CASE(CaseCytomic2, rig.RunReference(rig.cytomic, 2, 0.5f))
VERSUS_CASE(CaseLadder1, rig.ladder.Process(kFrames))
VERSUS_CASE(CaseLadder2, rig.ladderPair.Process(kFrames))
VERSUS_CASE(CaseLadderFM1, rig.ladderFM.Process(kFrames))
VERSUS_CASE(CaseLadderFM2, rig.ladderPairFM.Process(kFrames))
VERSUS_CASE(CaseHuovilainen1, rig.RunReference(rig.huovilainen, 1, 0.5f))
VERSUS_CASE(CaseHuovilainen2, rig.RunReference(rig.huovilainen, 2, 0.5f))
VERSUS_CASE(CaseHuovilainen2x1, rig.RunReference(rig.huovilainen2x, 1, 0.5f))
VERSUS_CASE(CaseHuovilainen2x2, rig.RunReference(rig.huovilainen2x, 2, 0.5f))

struct Case
{
    const char* name;
    int channels;
    void (*run)(Rig&) noexcept;
    double best = 0.0; ///< ns per channel-sample of the fastest pass
};

int Setting(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

void VersusReference(benchmark::State& state)
{
    const Voltarium::ScopedNoDenormals noDenormals;
    const int passes = Setting("KX4_VERSUS_PASSES", 5);
    const int rounds = Setting("KX4_VERSUS_ROUNDS", 41);
    auto rig = std::make_unique<Rig>();
    std::vector<Case> cases = {
        {"svf", 1, CaseSvf1},
        {"svf", 2, CaseSvf2},
        {"cytomic pair", 1, CaseCytomic1},
        {"cytomic pair", 2, CaseCytomic2},
        {"svf fm", 1, CaseSvfFM1},
        {"svf fm", 2, CaseSvfFM2},
        {"ladder", 1, CaseLadder1},
        {"ladder", 2, CaseLadder2},
        {"huovilainen", 1, CaseHuovilainen1},
        {"huovilainen", 2, CaseHuovilainen2},
        {"ladder fm", 1, CaseLadderFM1},
        {"ladder fm", 2, CaseLadderFM2},
        {"huovilainen 2x oversampled", 1, CaseHuovilainen2x1},
        {"huovilainen 2x oversampled", 2, CaseHuovilainen2x2},
    };
    const std::size_t all = cases.size();
    // KX4_VERSUS_ONLY=<name> keeps the cases of that name (for callgrind's line counts).
    if (const char* only = std::getenv("KX4_VERSUS_ONLY"); only != nullptr)
    {
        std::erase_if(cases, [&](const Case& c) { return std::string(c.name) != only; });
    }
    for (Case& c : cases)
    {
        c.run(*rig); // settle
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            std::vector<double> total(cases.size(), 0.0);
            for (int round = 0; round < rounds; ++round)
            {
                for (std::size_t c = 0; c < cases.size(); ++c)
                {
                    const auto start = Clock::now();
                    cases[c].run(*rig);
                    total[c] += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
                }
            }
            for (std::size_t c = 0; c < cases.size(); ++c)
            {
                const double perSample =
                    total[c] / (static_cast<double>(rounds) * kBlocksPerRound * kFrames * cases[c].channels);
                cases[c].best = pass == 0 ? perSample : std::min(cases[c].best, perSample);
            }
        }
    }
    if (cases.size() != all) // the table needs every case
    {
        return;
    }
    for (const Case& c : cases)
    {
        state.counters[std::string(c.name) + " " + std::to_string(c.channels)] = c.best;
    }
    const auto ratio = [&](std::size_t ours, std::size_t theirs) { return cases[ours].best / cases[theirs].best; };
    std::printf("| ns per channel-sample | 1 channel | 2 channels |\n|---|---|---|\n");
    for (std::size_t c = 0; c < cases.size(); c += 2)
    {
        std::printf("| %s | %.2f | %.2f |\n", cases[c].name, cases[c].best, cases[c + 1].best);
    }
    std::printf("| svf / cytomic pair | %.2f | %.2f |\n", ratio(0, 2), ratio(1, 3));
    std::printf("| ladder / huovilainen | %.2f | %.2f |\n", ratio(6, 8), ratio(7, 9));
    std::printf("| svf fm / svf | %.2f | %.2f |\n", ratio(4, 0), ratio(5, 1));
    std::printf("| ladder fm / ladder | %.2f | %.2f |\n", ratio(10, 6), ratio(11, 7));
}

} // namespace

BENCHMARK(VersusReference)->Iterations(1)->Unit(benchmark::kMillisecond);
