// A filter whose controls stand still reuses what it last read from them; whatever would change that read must
// still reach the sound in the block it happens: a knob, a cable into FM, the ladder's drive scale, a reset and a
// new sample rate. Each filter is run beside the channel it was built from (reference_*), which reads its controls
// every block, through steady blocks, the change, and more blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "duredod4/modules/ladder_filter.h"
#include "duredod4/modules/state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"
#include "modules/ladder_and_svf/reference_ladder_filter.h"
#include "modules/ladder_and_svf/reference_state_variable_filter.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;

/** What happens between the steady blocks and the ones after, done to both filters alike. */
template <typename Filter, typename Reference>
struct Change
{
    const char* name;
    std::function<void(Filter&, Reference&, Source& fm)> apply;
};

/** Largest difference between the two filters' main outputs, and the largest output, over every block. */
template <typename Filter, typename Reference>
std::pair<float, float> RunThrough(const Change<Filter, Reference>& change,
                                   const std::function<void(Filter&, Reference&)>& setUp)
{
    Filter now(kRate);
    Reference before(kRate);
    setUp(now, before);
    Source input;
    Source fm;
    now.inAudio.SetSource(&input.buffer);
    before.inAudio.SetSource(&input.buffer);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-4.0f, 4.0f);
    float largest = 0.0f;
    float peak = 0.0f;
    for (int b = 0; b < 120; ++b)
    {
        if (b == 60)
        {
            change.apply(now, before, fm);
        }
        const std::size_t frames = BlockLength(now.sampleRate);
        for (std::size_t i = 0; i < frames; ++i)
        {
            input.buffer.samples[i] = noise(random);
            fm.buffer.samples[i] = 0.5f * noise(random);
        }
        input.buffer.silentPrefix = 0;
        fm.buffer.silentPrefix = 0;
        now.Process(frames);
        before.Process(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            largest = std::max(largest, std::fabs(now.outAudio.samples[i] - before.outAudio.samples[i]));
            peak = std::max(peak, std::fabs(before.outAudio.samples[i]));
        }
    }
    return {largest, peak};
}

} // namespace

TEST(SteadyControls, StateVariableFilterHearsEveryChangeInItsBlock)
{
    using Filter = nd4::StateVariableFilter;
    using Reference = nd4::reference::StateVariableFilter;
    const Change<Filter, Reference> changes[] = {
        {"cutoff knob", [](Filter& f, Reference& r, Source&) { f.inCutoff.value = r.inCutoff.value = 3.5f; }},
        {"Q knob", [](Filter& f, Reference& r, Source&) { f.inQ.value = r.inQ.value = 4.0f; }},
        {"blend knob", [](Filter& f, Reference& r, Source&) { f.inLPHPMix.value = r.inLPHPMix.value = 9.0f; }},
        {"cable into FM",
         [](Filter& f, Reference& r, Source& fm) {
             f.inFM.SetSource(&fm.buffer);
             r.inFM.SetSource(&fm.buffer);
         }},
        {"reset",
         [](Filter& f, Reference& r, Source&) {
             f.Reset();
             r.Reset();
         }},
        {"sample rate",
         [](Filter& f, Reference& r, Source&) {
             f.SetSampleRate(96000.0f);
             r.SetSampleRate(96000.0f);
         }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        const auto [largest, peak] = RunThrough<Filter, Reference>(change, [](Filter& f, Reference& r) {
            f.inCutoff.value = r.inCutoff.value = 2.0f;
            f.inQ.value = r.inQ.value = 1.0f;
            f.inLPHPMix.value = r.inLPHPMix.value = 2.0f;
            f.inFMAmount.value = r.inFMAmount.value = 8.0f;
        });
        EXPECT_LE(largest, 1e-5f * peak);
        EXPECT_GT(peak, 1.0f);
    }
}

TEST(SteadyControls, LadderHearsEveryChangeInItsBlock)
{
    using Filter = nd4::LadderFilter;
    using Reference = nd4::reference::LadderFilter;
    const Change<Filter, Reference> changes[] = {
        {"cutoff knob", [](Filter& f, Reference& r, Source&) { f.inCutoff.value = r.inCutoff.value = 3.5f; }},
        {"output gain knob",
         [](Filter& f, Reference& r, Source&) { f.inOutputGain.value = r.inOutputGain.value = 1.0f; }},
        {"cable into FM",
         [](Filter& f, Reference& r, Source& fm) {
             f.inFM.SetSource(&fm.buffer);
             r.inFM.SetSource(&fm.buffer);
         }},
        {"drive scale",
         [](Filter& f, Reference& r, Source&) {
             f.SetDriveScale(1.0f);
             r.SetDriveScale(1.0f);
         }},
        {"reset",
         [](Filter& f, Reference& r, Source&) {
             f.Reset();
             r.Reset();
         }},
        {"sample rate",
         [](Filter& f, Reference& r, Source&) {
             f.SetSampleRate(96000.0f);
             r.SetSampleRate(96000.0f);
         }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        const auto [largest, peak] = RunThrough<Filter, Reference>(change, [](Filter& f, Reference& r) {
            f.SetDriveScale(0.3321928f);
            r.SetDriveScale(0.3321928f);
            r.SeedNoise(nd4::LadderFilter::kNoiseSeed);
            f.inCutoff.value = r.inCutoff.value = 2.0f;
            f.inEmphasis.value = r.inEmphasis.value = 6.0f;
            f.inDrive.value = r.inDrive.value = 3.0f;
            f.inFMAmount.value = r.inFMAmount.value = 8.0f;
        });
        // The solve's tolerance leaves some 1e-5 V (see the paired channels' test).
        EXPECT_LE(largest, 2e-4f);
        EXPECT_GT(peak, 1.0f);
    }
}
