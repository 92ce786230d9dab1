// The stereo filters run both channels in one pass; each channel must sound as the single-channel filter it was
// built from (kept as reference_*), sample for sample within a stated tolerance, over the settings whose code
// paths differ: plain, FM with and without a cable, self-modulation with moving blends, saturation,
// self-oscillation and its decay, and one silent channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"
#include "modules/ladder_and_svf/reference_ladder_filter.h"
#include "modules/ladder_and_svf/reference_state_variable_filter.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;
constexpr std::size_t kBlocks = 4000; // two seconds: long enough for a self-oscillation to build and settle

/** Noise into both channels (and FM when wired), a new block each time. */
struct Inputs
{
    Source left;
    Source right;
    Source fm;
    std::mt19937 random{7};

    void Next(std::size_t frames, float level, bool rightWired)
    {
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (std::size_t i = 0; i < frames; ++i)
        {
            left.buffer.samples[i] = level * noise(random);
            right.buffer.samples[i] = rightWired ? level * noise(random) : 0.0f;
            fm.buffer.samples[i] = 2.0f * noise(random);
        }
        left.buffer.silentPrefix = 0;
        right.buffer.silentPrefix = 0;
        fm.buffer.silentPrefix = 0;
    }
};

/** The largest difference between outputs of the stereo filter and of the reference channels, and their levels. */
struct Comparison
{
    float largest = 0.0f;
    float peak = 0.0f; ///< of the reference outputs
    double gotSquares = 0.0;
    double wantSquares = 0.0;
    std::string where;

    void Compare(const nd4::OutputBuffer& got, const nd4::OutputBuffer& want, std::size_t frames,
                 const std::string& name, std::size_t block)
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float difference = std::fabs(got.samples[i] - want.samples[i]);
            peak = std::max(peak, std::fabs(want.samples[i]));
            gotSquares += static_cast<double>(got.samples[i]) * got.samples[i];
            wantSquares += static_cast<double>(want.samples[i]) * want.samples[i];
            if (!(difference <= largest))
            {
                largest = difference;
                where = name + " block " + std::to_string(block) + " frame " + std::to_string(i);
            }
        }
    }
};

} // namespace

TEST(PairedChannels, StateVariableFilterSoundsAsItsSingleChannels)
{
    struct Case
    {
        const char* name;
        float q;
        float level;
        float fmAmount;
        bool fmWired;
        float growl;
        bool blendsMove;
        bool rightWired;
        float laterQ;    ///< Q from the second half on
        float tolerance; ///< largest difference, as a share of the largest output; 0 compares levels only
    };
    // Rounding now differs by an ulp here and there. Where the filter forgets its past that stays near 1e-6 of
    // the level; a self-oscillation keeps it, as a phase drift of about 1e-3 rad in two seconds (a frequency
    // within 1e-6); heavy growl with FM is chaotic, and one ulp at the input already changes every later sample
    // of the old filter, so there only the level is compared.
    const Case cases[] = {
        {"plain", 1.0f, 5.0f, 0.0f, false, 0.0f, false, true, 1.0f, 1e-5f},
        {"fm wired", 2.0f, 5.0f, 5.0f, true, 0.0f, false, true, 2.0f, 1e-5f},
        {"fm amount, no cable", 2.0f, 5.0f, 5.0f, false, 0.0f, false, true, 2.0f, 1e-5f},
        {"light growl, moving blends", 1.0f, 5.0f, 1.0f, true, 1.0f, true, true, 1.0f, 1e-5f},
        {"heavy growl", 3.0f, 5.0f, 3.0f, true, 6.0f, true, true, 3.0f, 0.0f},
        {"saturating", 4.5f, 40.0f, 0.0f, false, 0.0f, false, true, 4.5f, 1e-5f},
        {"self-oscillation, then decay", 7.0f, 0.001f, 0.0f, false, 0.0f, false, true, 3.0f, 1e-2f},
        {"one silent channel", 6.0f, 5.0f, 0.0f, false, 0.0f, true, false, 6.0f, 1e-4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::MultiChannelStateVariableFilter<2> dsp(kRate);
        nd4::reference::StateVariableFilter left(kRate);
        nd4::reference::StateVariableFilter right(kRate);
        nd4::StateVariableFilter single(kRate); // the same kernel, one channel alone
        const OutputReaders readers({&dsp.channel1.outHighpass, &dsp.channel1.outBandpass, &dsp.channel1.outNotch,
                                     &dsp.channel2.outHighpass, &dsp.channel2.outBandpass, &dsp.channel2.outNotch,
                                     &single.outHighpass, &single.outBandpass, &single.outNotch});
        Inputs inputs;
        dsp.channel1.inAudio.SetSource(&inputs.left.buffer);
        left.inAudio.SetSource(&inputs.left.buffer);
        single.inAudio.SetSource(&inputs.left.buffer);
        if (c.rightWired)
        {
            dsp.channel2.inAudio.SetSource(&inputs.right.buffer);
            right.inAudio.SetSource(&inputs.right.buffer);
        }
        if (c.fmWired)
        {
            dsp.inFM.SetSource(&inputs.fm.buffer);
            left.inFM.SetSource(&inputs.fm.buffer);
            right.inFM.SetSource(&inputs.fm.buffer);
            single.inFM.SetSource(&inputs.fm.buffer);
        }
        const std::size_t frames = BlockLength(kRate);
        Comparison comparison;
        Comparison alone;
        float regulated = 0.0f;
        float led = 0.0f;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            const float q = b < kBlocks / 2 ? c.q : c.laterQ;
            const float wave = std::sin(0.01f * static_cast<float>(b));
            const float lphp = c.blendsMove ? 5.0f + 5.0f * wave : 5.0f;
            const float bpMix = c.blendsMove ? 0.5f - 0.5f * wave : 0.0f;
            dsp.inCutoff.value = 2.0f;
            dsp.inQ.value = q;
            dsp.inLPHPMix.value = lphp;
            dsp.inBPMix.value = bpMix;
            dsp.inSelfModulation.value = c.growl;
            dsp.inFMAmount.value = c.fmAmount;
            const auto set = [&](auto& f) {
                f.inCutoff.value = 2.0f;
                f.inQ.value = q;
                f.inLPHPMix.value = lphp;
                f.inBPMix.value = bpMix;
                f.inSelfModulation.value = c.growl;
                f.inFMAmount.value = c.fmAmount;
            };
            set(left);
            set(right);
            set(single);
            inputs.Next(frames, c.level, c.rightWired);
            dsp.Process(frames);
            left.Process(frames);
            right.Process(frames);
            const auto compare = [&](const nd4::StateVariableFilter& got,
                                     const nd4::reference::StateVariableFilter& want, const std::string& channel) {
                comparison.Compare(got.outAudio, want.outAudio, frames, channel + " main", b);
                comparison.Compare(got.outLowpass, want.outLowpass, frames, channel + " low-pass", b);
                comparison.Compare(got.outHighpass, want.outHighpass, frames, channel + " high-pass", b);
                comparison.Compare(got.outBandpass, want.outBandpass, frames, channel + " band-pass", b);
                comparison.Compare(got.outNotch, want.outNotch, frames, channel + " notch", b);
                led = std::max(led, std::fabs(got.outFilterClip.value - want.outFilterClip.value));
            };
            compare(dsp.channel1, left, "left");
            compare(dsp.channel2, right, "right");
            regulated = std::max(regulated, dsp.channel1.GetRegulationGain());
        }
        EXPECT_EQ(alone.largest, 0.0f) << "a channel alone differs from the pair: " << alone.where;
        if (c.tolerance > 0.0f)
        {
            EXPECT_LE(comparison.largest, c.tolerance * comparison.peak) << comparison.where;
            EXPECT_LE(led, 0.05f);
        }
        EXPECT_NEAR(std::sqrt(comparison.gotSquares), std::sqrt(comparison.wantSquares),
                    0.02 * std::sqrt(comparison.wantSquares));
        if (c.q >= 7.0f)
        {
            EXPECT_GT(regulated, 0.01f) << "the case never reached the regulation";
        }
    }
}

TEST(PairedChannels, LadderFilterSoundsAsItsSingleChannels)
{
    struct Case
    {
        const char* name;
        float emphasis;
        float level;
        float drive;
        float fmAmount;
        bool fmWired;
        bool controlsMove; ///< slope (through the fold beyond 0..10), output gain and drive
        bool rightWired;
        float tolerance; ///< largest difference in volts; 0 compares levels only
    };
    // The solve now ends once what its last step can have left is below 1e-7 inside the filter, where the old one
    // took a second step to confirm, so a sample may differ by some 1e-5 V (-100 dB); a self-oscillation keeps
    // that as a drift of its phase, so there only the level is compared.
    const Case cases[] = {
        {"plain", 5.0f, 5.0f, 3.0f, 0.0f, false, false, true, 2e-4f},
        {"fm wired", 5.0f, 5.0f, 3.0f, 5.0f, true, false, true, 2e-4f},
        {"fm amount, no cable", 5.0f, 5.0f, 3.0f, 5.0f, false, false, true, 2e-4f},
        {"moving slope, gain and drive", 7.0f, 5.0f, 3.0f, 0.0f, false, true, true, 2e-4f},
        {"clipping", 8.0f, 20.0f, 10.0f, 0.0f, false, false, true, 2e-4f},
        {"self-oscillation", 10.75f, 0.0f, 0.0f, 0.0f, false, false, true, 0.0f},
        {"one silent channel", 9.0f, 5.0f, 3.0f, 2.0f, true, true, false, 2e-4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::MultiChannelLadderFilter<2> dsp(kRate);
        dsp.SetDriveScale(0.3321928f);
        nd4::reference::LadderFilter left(kRate);
        nd4::reference::LadderFilter right(kRate);
        nd4::LadderFilter single(kRate); // the same kernel, one channel alone
        single.SetDriveScale(0.3321928f);
        // The noise floor that starts a self-oscillation has its own fixed seed in each channel.
        left.SeedNoise(nd4::LadderFilter::kNoiseSeed);
        right.SeedNoise(nd4::MultiChannelLadderFilter<2>::kSecondChannelNoiseSeed);
        Inputs inputs;
        dsp.channel1.inAudio.SetSource(&inputs.left.buffer);
        left.inAudio.SetSource(&inputs.left.buffer);
        single.inAudio.SetSource(&inputs.left.buffer);
        if (c.rightWired)
        {
            dsp.channel2.inAudio.SetSource(&inputs.right.buffer);
            right.inAudio.SetSource(&inputs.right.buffer);
        }
        if (c.fmWired)
        {
            dsp.inFM.SetSource(&inputs.fm.buffer);
            left.inFM.SetSource(&inputs.fm.buffer);
            right.inFM.SetSource(&inputs.fm.buffer);
            single.inFM.SetSource(&inputs.fm.buffer);
        }
        const std::size_t frames = BlockLength(kRate);
        Comparison comparison;
        Comparison alone;
        float led = 0.0f;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            const float wave = std::sin(0.01f * static_cast<float>(b));
            const float slope = c.controlsMove ? 5.0f + 8.0f * wave : 10.0f;
            const float gain = c.controlsMove ? wave : 0.0f;
            const float drive = c.controlsMove ? c.drive + 2.0f * wave : c.drive;
            const auto set = [&](auto& f) {
                f.inCutoff.value = 2.0f;
                f.inEmphasis.value = c.emphasis;
                f.inDrive.value = drive;
                f.inSlope.value = slope;
                f.inOutputGain.value = gain;
                f.inFMAmount.value = c.fmAmount;
            };
            set(dsp);
            set(left);
            set(right);
            set(single);
            left.SetDriveScale(0.3321928f);
            right.SetDriveScale(0.3321928f);
            inputs.Next(frames, c.level, c.rightWired);
            dsp.Process(frames);
            left.Process(frames);
            right.Process(frames);
            single.Process(frames);
            alone.Compare(single.outAudio, dsp.channel1.outAudio, frames, "main", b);
            alone.Compare(single.outFilter24, dsp.channel1.outFilter24, frames, "24", b);
            alone.Compare(single.outFilter6, dsp.channel1.outFilter6, frames, "6", b);
            const auto compare = [&](const nd4::LadderFilter& got, const nd4::reference::LadderFilter& want,
                                     const std::string& channel) {
                comparison.Compare(got.outAudio, want.outAudio, frames, channel + " out", b);
                comparison.Compare(got.outFilter24, want.outFilter24, frames, channel + " 24", b);
                comparison.Compare(got.outFilter18, want.outFilter18, frames, channel + " 18", b);
                comparison.Compare(got.outFilter12, want.outFilter12, frames, channel + " 12", b);
                comparison.Compare(got.outFilter6, want.outFilter6, frames, channel + " 6", b);
                led = std::max(led, std::fabs(got.outFilterClipLed.value - want.outFilterClipLed.value));
            };
            compare(dsp.channel1, left, "left");
            compare(dsp.channel2, right, "right");
        }
        // Each lane takes exactly the steps it would take alone.
        EXPECT_EQ(alone.largest, 0.0f) << "a channel alone differs from the pair: " << alone.where;
        if (c.tolerance > 0.0f)
        {
            EXPECT_LE(comparison.largest, c.tolerance) << comparison.where;
            EXPECT_LE(led, 1e-3f);
        }
        EXPECT_NEAR(std::sqrt(comparison.gotSquares), std::sqrt(comparison.wantSquares),
                    0.02 * std::sqrt(comparison.wantSquares));
        EXPECT_GT(comparison.peak, 1.0f) << "the case made no sound";
    }
}

TEST(PairedChannels, StateVariableFilterPairEqualsItsChannelsAloneAtLongerBlocks)
{
    // Above 64 kHz a block is longer than the stretch of FM coefficients worked out at a time, so the pair carries
    // the second section's coefficients from one stretch into the next.
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        for (bool fmWired : {false, true})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, FM " << fmWired);
            nd4::MultiChannelStateVariableFilter<2> dsp(rate);
            nd4::StateVariableFilter left(rate);
            nd4::StateVariableFilter right(rate);
            const OutputReaders readers(
                {&dsp.channel1.outNotch, &dsp.channel2.outNotch, &left.outNotch, &right.outNotch});
            Inputs inputs;
            dsp.channel1.inAudio.SetSource(&inputs.left.buffer);
            dsp.channel2.inAudio.SetSource(&inputs.right.buffer);
            left.inAudio.SetSource(&inputs.left.buffer);
            right.inAudio.SetSource(&inputs.right.buffer);
            if (fmWired)
            {
                dsp.inFM.SetSource(&inputs.fm.buffer);
                left.inFM.SetSource(&inputs.fm.buffer);
                right.inFM.SetSource(&inputs.fm.buffer);
            }
            const auto set = [](auto& f) {
                f.inCutoff.value = 2.0f;
                f.inQ.value = 3.0f;
                f.inLPHPMix.value = 3.0f;
                f.inFMAmount.value = 5.0f;
            };
            set(dsp);
            set(left);
            set(right);
            const std::size_t frames = BlockLength(rate);
            Comparison alone;
            for (std::size_t b = 0; b < 200; ++b)
            {
                inputs.Next(frames, 8.0f, true);
                dsp.Process(frames);
                left.Process(frames);
                right.Process(frames);
                for (const auto& [got, want] : {std::pair{&dsp.channel1, &left}, std::pair{&dsp.channel2, &right}})
                {
                    alone.Compare(got->outAudio, want->outAudio, frames, "main", b);
                    alone.Compare(got->outLowpass, want->outLowpass, frames, "low-pass", b);
                    alone.Compare(got->outNotch, want->outNotch, frames, "notch", b);
                }
            }
            EXPECT_EQ(alone.largest, 0.0f) << alone.where;
            EXPECT_GT(alone.peak, 1.0f) << "the case made no sound";
        }
    }
}

TEST(PairedChannels, StateVariableFilterPairHearsEveryChangeAfterSteadyBlocks)
{
    // Steady blocks let a pair take its coefficients as the last such block left them; each change must still
    // reach both channels in its block, exactly as the channels alone (which work them out every block) hear it.
    using Pair = nd4::MultiChannelStateVariableFilter<2>;
    using Single = nd4::StateVariableFilter;
    struct Change
    {
        const char* name;
        std::function<void(Pair&, Single&, Single&, Source& fm)> apply;
    };
    const auto knob = [](nd4::InputVar Pair::*parent, nd4::InputVar Single::*channel, float value) {
        return [=](Pair& p, Single& l, Single& r, Source&) {
            (p.*parent).value = (l.*channel).value = (r.*channel).value = value;
        };
    };
    const Change changes[] = {
        {"cutoff", knob(&Pair::inCutoff, &Single::inCutoff, 4.0f)},
        {"Q", knob(&Pair::inQ, &Single::inQ, 4.5f)},
        {"Q to self-oscillation", knob(&Pair::inQ, &Single::inQ, 7.0f)},
        {"LP/HP", knob(&Pair::inLPHPMix, &Single::inLPHPMix, 8.0f)},
        {"BP", knob(&Pair::inBPMix, &Single::inBPMix, 0.5f)},
        {"growl", knob(&Pair::inSelfModulation, &Single::inSelfModulation, 1.0f)},
        {"FM cable",
         [](Pair& p, Single& l, Single& r, Source& fm) {
             p.inFMAmount.value = l.inFMAmount.value = r.inFMAmount.value = 5.0f;
             p.inFM.SetSource(&fm.buffer);
             l.inFM.SetSource(&fm.buffer);
             r.inFM.SetSource(&fm.buffer);
         }},
        {"reset",
         [](Pair& p, Single& l, Single& r, Source&) {
             p.Reset();
             l.Reset();
             r.Reset();
         }},
        {"new rate",
         [](Pair& p, Single& l, Single& r, Source&) {
             p.SetSampleRate(96000.0f);
             l.SetSampleRate(96000.0f);
             r.SetSampleRate(96000.0f);
         }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        Pair dsp(kRate);
        Single left(kRate);
        Single right(kRate);
        Inputs inputs;
        dsp.channel1.inAudio.SetSource(&inputs.left.buffer);
        dsp.channel2.inAudio.SetSource(&inputs.right.buffer);
        left.inAudio.SetSource(&inputs.left.buffer);
        right.inAudio.SetSource(&inputs.right.buffer);
        const auto set = [](auto& f) {
            f.inCutoff.value = 2.0f;
            f.inQ.value = 2.0f;
            f.inLPHPMix.value = 5.0f;
        };
        set(dsp);
        set(left);
        set(right);
        Comparison alone;
        for (std::size_t b = 0; b < 120; ++b)
        {
            if (b == 60)
            {
                change.apply(dsp, left, right, inputs.fm);
            }
            const std::size_t frames = BlockLength(dsp.sampleRate);
            inputs.Next(frames, 3.0f, true);
            dsp.Process(frames);
            left.Process(frames);
            right.Process(frames);
            for (const auto& [got, want] : {std::pair{&dsp.channel1, &left}, std::pair{&dsp.channel2, &right}})
            {
                alone.Compare(got->outAudio, want->outAudio, frames, "main", b);
                alone.Compare(got->outLowpass, want->outLowpass, frames, "low-pass", b);
                EXPECT_EQ(got->outFilterClip.value, want->outFilterClip.value);
            }
        }
        EXPECT_EQ(alone.largest, 0.0f) << alone.where;
        EXPECT_GT(alone.peak, 0.1f) << "the case made no sound";
    }
}
