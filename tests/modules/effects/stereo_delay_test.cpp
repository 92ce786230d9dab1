// The stereo delay module: echo shape and timing, feedback repeats, the write limiter, the shortest and longest
// delays, clearing, the filter stages' bypass ends, non-finite controls and the module's stereo jacks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "duredod4/modules/audio_delay.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

using Delay = nd4::AudioDelay<20, 2>;

// At this rate a time control of 0 gives 44100 frames, and each step of 1 down halves that.
constexpr float kRate = 44100.0f;
constexpr std::size_t kBlock = 22;

/** The delay on its own, both channels fed from buffers the test fills frame by frame. */
struct DelayRun
{
    // The constructor hands the addresses of the two sources to the delay, so a DelayRun has to be
    // used where it was built; a moved or copied one would still point at the old buffers.
    Delay dsp;
    ConstantSource left;
    ConstantSource right;
    std::vector<float> outLeft;
    std::vector<float> outRight;

    explicit DelayRun(float rate = kRate) : dsp(rate)
    {
        dsp.inSignal[0].SetSource(&left.buffer);
        dsp.inSignal[1].SetSource(&right.buffer);
    }

    /** `frames` frames of input from `signal` (frame index to left value; the right gets its negation). */
    template <typename Signal>
    void Run(std::size_t frames, Signal signal)
    {
        // Works in whole blocks, so the count is rounded up: 400 frames become 19 blocks, or 418.
        // The index passed to `signal` starts again at 0 with each call, while the outputs are
        // appended to those of earlier calls.
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            for (std::size_t i = 0; i < kBlock; ++i)
            {
                left.buffer.samples[i] = signal(done + i);
                // The negated right channel shows up mixed or swapped lines, which equal inputs
                // would hide.
                right.buffer.samples[i] = -left.buffer.samples[i];
            }
            left.buffer.silentPrefix = 0;
            right.buffer.silentPrefix = 0;
            dsp.Process(kBlock);
            // Copied at once, because the next Process call writes over the same output buffers.
            outLeft.insert(outLeft.end(), dsp.outDelayedSignal[0].samples, dsp.outDelayedSignal[0].samples + kBlock);
            outRight.insert(outRight.end(), dsp.outDelayedSignal[1].samples, dsp.outDelayedSignal[1].samples + kBlock);
        }
    }

    void Impulse(std::size_t frames, float height = 1.0f)
    {
        // The height is put on frame 0 of this call, so a second call sends a second impulse.
        Run(frames, [height](std::size_t n) { return n == 0 ? height : 0.0f; });
    }
};

/** Frames of `samples` whose magnitude is above the filters' denormal guard. */
std::vector<std::size_t> Nonzero(const std::vector<float>& samples)
{
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // Takes the magnitude so that the negative third tap, -0.125, is counted as well.
        if (std::fabs(samples[i]) > 1e-9f)
        {
            frames.push_back(i);
        }
    }
    return frames;
}

} // namespace

TEST(StereoDelay, ImpulseComesBackAfterOneSecondAsThreeInterpolatedFramesAndRepeatsAtHalfLevel)
{
    DelayRun run;
    // On this control 10 is full feedback, so 5 returns half.
    run.dsp.inFeedbackAmount.value = 5.0f;
    run.Impulse(2 * 44100 + 3 * kBlock, 2.0f);

    const std::vector<std::size_t> frames = Nonzero(run.outLeft);
    // Three taps applied to three taps spread over 3 + 3 - 1 = 5 frames, with weights 0.140625,
    // 0.5625, 0.46875, -0.1875 and 0.015625. None is zero, so all five are counted.
    ASSERT_EQ(frames.size(), 3u + 5u) << "one echo of three taps, then a repeat smeared over five frames";
    EXPECT_EQ(frames[0], 44100u);
    EXPECT_FLOAT_EQ(run.outLeft[44100], 0.375f * 2.0f);
    EXPECT_FLOAT_EQ(run.outLeft[44101], 0.75f * 2.0f);
    EXPECT_FLOAT_EQ(run.outLeft[44102], -0.125f * 2.0f);
    EXPECT_FLOAT_EQ(run.outRight[44101], -0.75f * 2.0f) << "the right channel is its own line";

    // The repeat: the echo written back at half level, read through the same three taps again.
    float sum = 0.0f;
    for (std::size_t i = 88200; i < 88205; ++i)
    {
        sum += run.outLeft[i];
    }
    EXPECT_NEAR(sum, 0.5f * 2.0f, 1e-5f);
    EXPECT_EQ(frames[3], 88200u);
    // The impulse of 2 and the feedback of one half cancel out, which leaves the first tap
    // squared, 0.140625.
    EXPECT_NEAR(run.outLeft[88200], 0.375f * 0.375f, 1e-6f);
}

TEST(StereoDelay, ShortestDelayIsOneBlockAndTheLongestKeepsEveryTapInWrittenHistory)
{
    {
        DelayRun run;
        // 2^-20 s is about 0.04 frames. The delay is raised to one block, so the echo starts at
        // frame 22.
        run.dsp.inDelayTime.value = -20.0f;
        run.Impulse(4 * kBlock);
        const std::vector<std::size_t> frames = Nonzero(run.outLeft);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0], kBlock);
        EXPECT_FLOAT_EQ(run.outLeft[kBlock], 0.375f);
    }
    for (float exponent : {6.0f, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(exponent);
        // The longest delay leaves three frames of the line for the taps: nothing written recently is read early.
        DelayRun run(22050.0f);
        // At 22050 Hz, 20 s are 441000 frames, rounded up to 2^19 = 524288. The lower rate halves
        // the number of frames the test has to run.
        const std::uint64_t length = run.dsp.LineLength();
        ASSERT_EQ(length, std::uint64_t{1} << 19);
        run.dsp.inDelayTime.value = exponent;
        run.Run(length + 2 * kBlock, [](std::size_t n) { return n < 100 ? 1.0f : 0.0f; });
        const std::vector<std::size_t> frames = Nonzero(run.outLeft);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), length - Delay::kTapSpan);
        // With a span of three this is frame length + 47, beyond the length + 44 asked for. It
        // exists because Run rounds up to 23834 blocks, or 524348 frames. Fifty frames into the
        // 100-frame pulse all three taps read 1.
        EXPECT_FLOAT_EQ(run.outLeft[length - Delay::kTapSpan + 50], 1.0f);
    }
}

TEST(StereoDelay, WritesPassTheSoftLimiter)
{
    struct Case
    {
        float in;
        float out;
    };
    // Up to 30 the value passes unchanged. Above that it bends, 40 giving 35, and closes in on 40
    // however large the input; the negative side mirrors it.
    for (const Case& c :
         {Case{25.0f, 25.0f}, Case{30.0f, 30.0f}, Case{40.0f, 35.0f}, Case{-40.0f, -35.0f}, Case{1e6f, 40.0f}})
    {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(Delay::Limit(c.in), c.out, 1e-3f);
    }
    DelayRun run;
    // About 43 frames, so the end of the run has long been reading limited samples. The taps add
    // up to 1, so a steady 35 in the line comes out as 35.
    run.dsp.inDelayTime.value = -10.0f;
    run.Run(400, [](std::size_t) { return 40.0f; });
    EXPECT_FLOAT_EQ(run.outLeft.back(), 35.0f);
}

TEST(StereoDelay, HeldClearSilencesTheLinesAndNothingWrittenBeforeItIsReadAgain)
{
    DelayRun run;
    run.dsp.inDelayTime.value = -3.0f; // 5512.5 frames
    // With full feedback, anything that survived the clear would keep coming back without fading.
    run.dsp.inFeedbackAmount.value = 10.0f;
    run.Run(20 * kBlock, [](std::size_t) { return 5.0f; });
    run.dsp.inClearSwitch.value = 10.0f;
    run.Run(2 * kBlock, [](std::size_t) { return 0.0f; });
    EXPECT_EQ(run.dsp.outClearLed.value, 10.0f);
    run.dsp.inClearSwitch.value = 0.0f;
    run.outLeft.clear();
    // 8800 frames, more than the delay of 5512.5, so the 5 V would have had time to reach the
    // output.
    run.Run(400 * kBlock, [](std::size_t) { return 0.0f; });
    EXPECT_TRUE(Nonzero(run.outLeft).empty()) << "the 5 V written before the clear never comes back";
    // The LED is at 10 while the switch is held, then loses 0.4 % per block: after 400 blocks
    // about 2.01 is left.
    EXPECT_NEAR(run.dsp.outClearLed.value, 10.0f * std::pow(0.996f, 400.0f), 1e-3f);
}

TEST(StereoDelay, ConnectedFeedbackReturnReplacesTheInternalLoop)
{
    DelayRun run;
    ConstantSource silence;
    run.dsp.inFeedbackSignal[0].SetSource(&silence.buffer);
    run.dsp.inFeedbackAmount.value = 10.0f;
    run.dsp.inDelayTime.value = -6.0f; // 689 frames
    run.Impulse(4000);
    // The return carries silence, so even full feedback has nothing to repeat. The right return is
    // unconnected and repeats about every 689 frames, some five times within the run.
    EXPECT_EQ(Nonzero(run.outLeft).size(), 3u) << "a single echo on the left";
    EXPECT_GT(Nonzero(run.outRight).size(), 3u) << "the right keeps its own repeats";
}

TEST(StereoDelay, FilterStagesAreBypassedAtTheirEnds)
{
    auto echo = [](float lowPassHz, float highPassHz) {
        DelayRun run;
        run.dsp.inDelayTime.value = -6.0f;
        // Turns a frequency into the control's scale of octaves from 261.63 Hz.
        run.dsp.inLowPassCutoff.value = std::log2(lowPassHz / 261.62558f);
        run.dsp.inHighPassCutoff.value = std::log2(highPassHz / 261.62558f);
        // Long enough for the echo at frame 689, too short for a second one at 1378, so only the
        // filters can make two runs differ.
        run.Impulse(1000);
        return run.outLeft;
    };
    const std::vector<float> unfiltered = echo(22000.0f, 15.0f);
    struct Case
    {
        float lowPassHz;
        float highPassHz;
        bool filtered;
    };
    for (const Case& c : {Case{21500.0f, 15.0f, false}, Case{20999.0f, 15.0f, true}, Case{22000.0f, 15.05f, false},
                          Case{22000.0f, 15.2f, true}})
    {
        SCOPED_TRACE(c.lowPassHz);
        SCOPED_TRACE(c.highPassHz);
        // Compares all samples exactly: a bypassed stage has to leave no trace at all. The cases
        // place the low-pass end between 20999 and 21500 Hz and the high-pass end between 15.05
        // and 15.2 Hz.
        EXPECT_EQ(echo(c.lowPassHz, c.highPassHz) != unfiltered, c.filtered);
    }
    // The unfiltered echo is the interpolated impulse alone.
    EXPECT_EQ(Nonzero(unfiltered).size(), 3u);
}

TEST(StereoDelay, NonFiniteControlsKeepTheOutputFinite)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {kNaN, kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        DelayRun run;
        for (nd4::InputVar* input : {&run.dsp.inDelayTime, &run.dsp.inFeedbackAmount, &run.dsp.inLowPassCutoff,
                                     &run.dsp.inHighPassCutoff, &run.dsp.inClearJack, &run.dsp.inClearSwitch})
        {
            input->value = bad;
        }
        run.Run(3000, [](std::size_t n) { return std::sin(0.05f * static_cast<float>(n)) * 10.0f; });
        // Then ordinary values again: nothing stuck.
        run.dsp.inDelayTime.value = -8.0f;
        // Feedback keeps old samples in circulation, so a NaN stored in a line or a filter during
        // the first run would show up in this one.
        run.dsp.inFeedbackAmount.value = 5.0f;
        run.dsp.inLowPassCutoff.value = 3.0f;
        run.dsp.inHighPassCutoff.value = 0.0f;
        run.dsp.inClearJack.value = 0.0f;
        run.dsp.inClearSwitch.value = 0.0f;
        run.Run(3000, [](std::size_t n) { return std::sin(0.05f * static_cast<float>(n)) * 10.0f; });
        EXPECT_TRUE(AllFinite(run.outLeft.data(), run.outLeft.size()));
        // Two samples 0.25 rad apart on the sine cannot both sit on a zero crossing, so their sum
        // is zero only if the output has died.
        EXPECT_GT(std::fabs(run.outLeft.back()) + std::fabs(run.outLeft[run.outLeft.size() - 5]), 0.0f);
    }
}

TEST(StereoDelay, LinesHoldTwentySecondsAtEveryRate)
{
    Delay dsp(44100.0f);
    EXPECT_EQ(dsp.LineLength(), std::uint64_t{1} << 20);
    // Twenty seconds rounded up to a power of two: 960000 frames at 48 kHz become 2^20, 1920000 at
    // 96 kHz become 2^21. A rate of 0 still gives a line of two frames, not an empty one.
    for (const auto& [rate, length] : {std::pair{48000.0f, 1u << 20}, std::pair{96000.0f, 1u << 21},
                                       std::pair{192000.0f, 1u << 22}, std::pair{0.0f, 2u}})
    {
        dsp.SetSampleRate(rate);
        EXPECT_EQ(dsp.LineLength(), length) << rate;
    }
}

TEST(StereoDelay, ModuleOffersStereoJacksAndStartsFromThePortDefaults)
{
    Rig rig(44100.0f);
    Voltarium::Module& delay = rig.Create("Delay2Ch");
    for (const char* name : {"inSignal1", "inSignal2", "inFeedbackSignal1", "inFeedbackSignal2"})
    {
        EXPECT_TRUE(delay.HasAudioInput(name)) << name;
    }
    // Jack names count channels from 1, whereas the arrays of the bare delay count from 0.
    EXPECT_EQ(delay.GetNextChannelLinks().at("inSignal1"), "inSignal2");
    EXPECT_EQ(delay.GetNextChannelLinks().at("inFeedbackSignal1"), "inFeedbackSignal2");
    EXPECT_EQ(delay.GetNextChannelLinks().at("outDelayedSignal1"), "outDelayedSignal2");
    EXPECT_FALSE(delay.HasCVInput("inFeedbackCompensation"));
    EXPECT_EQ(delay.GetInputValue("inFeedbackAmount"), 0.0f);
    EXPECT_NE(delay.GetLedValuePointer("outClearLed"), nullptr);
}
