// The pulse on its own: pulse lengths in samples, heights, triggers, the filter's tuning and the LEDs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "duredod4/modules/pulse.h"
#include "modules/oscillators/signal_analysis.h"

using namespace OscillatorsTest;

namespace
{

/** Runs blocks until the pulse is over and returns its samples ("outPulse" while non-zero), triggering in the
    first block. */
std::vector<float> TriggeredPulse(nd4::Pulse& dsp)
{
    const std::size_t block = BlockLength(dsp.sampleRate);
    dsp.Process(block); // start-up restart
    // The trigger stays high from here on. As only a rise fires, the later blocks cannot start a
    // second pulse.
    dsp.inTrig.value = 5.0f;
    std::vector<float> pulse;
    // The loop ends at the first block without a non-zero sample, so the pulse has to begin in the
    // very first block rendered here. A 9-sample pulse is collected in that block, and the silent
    // next one ends the loop.
    bool running = true;
    while (running)
    {
        dsp.Process(block);
        running = false;
        for (std::size_t i = 0; i < block; ++i)
        {
            if (dsp.outPulse.samples[i] != 0.0f)
            {
                pulse.push_back(dsp.outPulse.samples[i]);
                running = true;
            }
        }
    }
    return pulse;
}

} // namespace

TEST(Pulse, LengthsInSamplesFollowTheLengthKnobAndTheX100Switch)
{
    struct Case
    {
        float rate;
        // The length is 2^volts microseconds: 6.643856 V gives 100 us and 0 V gives 1 us. The
        // switch multiplies the result by 100.
        float lengthVolts;
        bool x100;
        std::size_t samples;
    };
    // The sample count is rounded to the nearest whole number: 100 us is 4.41 samples at 44.1 kHz
    // and becomes 4, but 4.8 at 48 kHz and becomes 5. The result never goes below one sample.
    const Case cases[] = {
        {44100.0f, 7.6865005f, false, 9},    // port default, 206 us: 9.08 samples
        {44100.0f, 6.643856f, false, 4},     // 100 us
        {44100.0f, 16.60964f, false, 4410},  // 100 ms
        {44100.0f, 6.643856f, true, 441},    //
        {44100.0f, 16.60964f, true, 441000}, // 10 s
        {44100.0f, 0.0f, false, 1},          // 1 us: never shorter than one sample
        {48000.0f, 7.6865005f, false, 10},   // 9.89 samples
        {48000.0f, 6.643856f, false, 5},     // 4.8
        {48000.0f, 16.60964f, false, 4800},  //
        {48000.0f, 6.643856f, true, 480},    //
        {48000.0f, 16.60964f, true, 480000}, //
        {48000.0f, -40.0f, true, 1},         // below the 1e-4 ms floor
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.lengthVolts << " V, x100 " << c.x100);
        nd4::Pulse dsp(c.rate);
        dsp.inPulseLength.value = c.lengthVolts;
        dsp.inX100.value = c.x100 ? 10.0f : 0.0f;
        const std::vector<float> pulse = TriggeredPulse(dsp);
        EXPECT_EQ(pulse.size(), c.samples);
        // Together with the exact count, full height on the first and last sample rules out a fade
        // or a partial sample at either edge.
        EXPECT_EQ(pulse.front(), 10.0f); // port default amplitude
        EXPECT_EQ(pulse.back(), 10.0f);
    }
}

TEST(Pulse, HeightIsAmplitudeTimesVelocityWithTheBarePulseHeldAtFortyVolts)
{
    struct Case
    {
        float amp;
        float vel;
        float pulse;
        float lowpassEnd; // the low-pass settles on the height, bent beyond 20 V towards 40 V
    };
    // The height is amp x 2^vel, so 10 and 3 ask for 80 V. The bare pulse is cut at 40 V, while
    // the filter receives the full 80 and its output bends to 40 - 400 / 80 = 35 V. At exactly 20
    // V the bend gives 40 - 400 / 20 = 20, so it joins the straight part without a step. A
    // negative amplitude gives silence.
    const Case cases[] = {
        {5.0f, 0.0f, 5.0f, 5.0f},
        {10.0f, 1.0f, 20.0f, 20.0f},
        {10.0f, 3.0f, 40.0f, 35.0f}, // 80 V drives the filter: 400 / -80 + 40
        {-5.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "amp " << c.amp << ", vel " << c.vel);
        nd4::Pulse dsp(44100.0f);
        dsp.inAmplitude.value = c.amp;
        dsp.inDynamics.value = c.vel;
        dsp.inPulseLength.value = 16.60964f; // 100 ms
        dsp.inCutoff.value = 4.0f;           // 4186 Hz: settled long before the pulse ends
        dsp.Process(22);
        dsp.inTrig.value = 5.0f;
        // 100 blocks of 22 are 2200 samples, about half of the 4410-sample pulse, so the readings
        // below fall while it is still high.
        for (int b = 0; b < 100; ++b)
        {
            dsp.Process(22);
        }
        EXPECT_EQ(dsp.outPulse.samples[21], c.pulse);
        EXPECT_NEAR(dsp.outLP.samples[21], c.lowpassEnd, 1e-3f);
    }
}

TEST(Pulse, OnlyRisesThroughTwoVoltsTrigger)
{
    // Trigger and button values per block, and whether a pulse starts in that block.
    struct Step
    {
        float trig;
        float button;
        bool starts;
    };
    // Exactly 2.0 V counts as high and 1.9 V re-arms the input. In the step with both at 3, the
    // trigger rises from 0 while the button falls from 10 yet stays high, and a pulse still
    // starts, so each input is watched for its own rise.
    const Step steps[] = {{0, 0, false}, {5, 0, true},  {5, 0, false},  {1.9f, 0, false}, {2.0f, 0, true},
                          {0, 0, false}, {0, 10, true}, {0, 10, false}, {3, 3, true},     {0, 0, false}};
    nd4::Pulse dsp(44100.0f);
    for (const Step& s : steps)
    {
        dsp.inTrig.value = s.trig;
        dsp.inManualTrig.value = s.button;
        dsp.Process(22);
        // The default pulse lasts 9 samples and ends within its 22-sample block, so a non-zero
        // first sample can only come from a pulse that started in this block.
        EXPECT_EQ(dsp.outPulse.samples[0] != 0.0f, s.starts) << s.trig << " / " << s.button;
        EXPECT_EQ(dsp.outTrigLed.value == 10.0f, s.starts);
    }
}

TEST(Pulse, ARetriggerRestartsTheCountButKeepsTheFilterRinging)
{
    nd4::Pulse dsp(44100.0f);
    dsp.inPulseLength.value = 16.60964f; // 4410 samples
    dsp.Process(22);
    dsp.inTrig.value = 5.0f;
    for (int b = 0; b < 10; ++b)
    {
        dsp.Process(22);
    }
    const float lowpassBefore = dsp.outLP.samples[21];
    // One low block is needed before the next 5 V can count as a rise. The first pulse keeps
    // running meanwhile.
    dsp.inTrig.value = 0.0f;
    dsp.Process(22);
    dsp.inTrig.value = 5.0f;
    dsp.Process(22); // second trigger: 4410 samples from here
    // A cleared filter would start again near zero. Staying above 90 % of the earlier level shows
    // that its state survives the second trigger.
    EXPECT_GT(dsp.outLP.samples[0], 0.9f * lowpassBefore);
    // Without a new count the first pulse would have used 12 blocks, leaving 4410 - 264 = 4146
    // samples instead of 4388.
    EXPECT_EQ(dsp.GetRemaining(), 4410u - 22u);
}

TEST(Pulse, CutoffIsTunedOnlyAtTriggersAndRestarts)
{
    nd4::Pulse moved(48000.0f);
    nd4::Pulse still(48000.0f);
    // Both instances get the same history, so they must match bit for bit until a different
    // cut-off takes effect.
    for (nd4::Pulse* dsp : {&moved, &still})
    {
        dsp->Process(24);
        dsp->inTrig.value = 5.0f;
        dsp->Process(24);
    }
    moved.inCutoff.value = -3.0f; // turned while the filter rings: no effect until the next trigger
    for (int b = 0; b < 10; ++b)
    {
        moved.Process(24);
        still.Process(24);
        for (std::size_t i = 0; i < 24; ++i)
        {
            ASSERT_EQ(moved.outBP.samples[i], still.outBP.samples[i]);
        }
    }
    moved.Reset(); // a restart re-tunes and clears
    still.Reset();
    moved.Process(24);
    still.Process(24);
    // The trigger input is still at 5 V during the restart, so this also shows that a level
    // already high at that point does not fire a pulse.
    EXPECT_EQ(moved.GetRemaining(), 0u);
    EXPECT_NEAR(moved.outBP.samples[23], 0.0f, 1e-12f); // cleared, up to the denormal guard
    // The inputs drop for one block so that the following 5 V is a rise. This trigger is the first
    // pulse filtered with the new cut-off, and only now may the two band-pass outputs differ.
    moved.inTrig.value = 0.0f;
    still.inTrig.value = 0.0f;
    moved.Process(24);
    still.Process(24);
    moved.inTrig.value = 5.0f;
    still.inTrig.value = 5.0f;
    moved.Process(24);
    still.Process(24);
    EXPECT_NE(moved.outBP.samples[10], still.outBP.samples[10]);
}

TEST(Pulse, ClipLedShowsHowFarTheLimitedOutputsWentPastTwentyVolts)
{
    nd4::Pulse dsp(44100.0f);
    dsp.inFilterGain.value = nd4::Pulse::kMaximumBoost; // x1000
    dsp.inX100.value = 10.0f;
    dsp.Process(22);
    EXPECT_EQ(dsp.outX100Led.value, 10.0f);
    EXPECT_EQ(dsp.outClipLed.value, 0.0f);
    dsp.inTrig.value = 5.0f;
    dsp.Process(22);
    // The peak is tracked with its sign, starting from 0, so negative swings do not enter the LED
    // value expected below.
    float peak = 0.0f;
    for (std::size_t i = 0; i < 22; ++i)
    {
        for (const nd4::OutputBuffer* out : {&dsp.outLP, &dsp.outBP, &dsp.outHP})
        {
            EXPECT_LE(out->samples[i], 40.0f);
            EXPECT_GE(out->samples[i], -40.0f);
            peak = std::max(peak, out->samples[i]);
        }
    }
    // The LED formula below describes outputs beyond 20 V, so the test stops if the boost did not
    // drive them that far.
    ASSERT_GT(peak, 20.0f);
    // The reading starts at 2 V just past the threshold and is capped at 10: a peak of 25 V gives
    // 7, and 28 V or more gives 10.
    EXPECT_FLOAT_EQ(dsp.outClipLed.value, std::min(peak + 2.0f - 20.0f, 10.0f));

    // The trigger LED falls by its own decay once the trigger is past.
    const float lit = dsp.outTrigLed.value;
    dsp.Process(22);
    EXPECT_FLOAT_EQ(dsp.outTrigLed.value, lit * 0.99899852f);
}

TEST(Pulse, BoostRampsAcrossTheBlock)
{
    nd4::Pulse ramped(44100.0f);
    nd4::Pulse flat(44100.0f);
    for (nd4::Pulse* dsp : {&ramped, &flat})
    {
        dsp->inPulseLength.value = 16.60964f;
        dsp->Process(22);
        dsp->inTrig.value = 5.0f;
        dsp->Process(22);
    }
    ramped.inFilterGain.value = 1.0f; // gain 1 to 2 across the next block
    ramped.Process(22);
    flat.Process(22);
    for (std::size_t i = 0; i < 22; ++i)
    {
        // The gain follows 2^(i / 22), so the ramp is even in octaves and not in volts: the first
        // sample is unchanged and sample 11 is 1.414 times the flat one. The gain of 2 itself lies
        // just beyond the block.
        EXPECT_NEAR(ramped.outLP.samples[i], flat.outLP.samples[i] * std::exp2(static_cast<float>(i) / 22.0f), 1e-4f);
    }
}

TEST(Pulse, ANonNumberFilterGainActsAsNoBoost)
{
    nd4::Pulse poisoned(44100.0f);
    nd4::Pulse plain(44100.0f);
    for (nd4::Pulse* dsp : {&poisoned, &plain})
    {
        dsp->inPulseLength.value = 16.60964f;
        dsp->Process(22);
        dsp->inTrig.value = 5.0f;
    }
    // The bad value is in place before the block that sees the trigger, so it is present from the
    // first filtered sample of the pulse.
    poisoned.inFilterGain.value = std::numeric_limits<float>::quiet_NaN();
    // Three blocks are compared because the gain ramps from block to block, and a bad value kept
    // as the next starting point would only show later.
    for (int block = 0; block < 3; ++block)
    {
        poisoned.Process(22);
        plain.Process(22);
        for (std::size_t i = 0; i < 22; ++i)
        {
            // A NaN equals nothing, not even itself, so this exact comparison also fails if the
            // output itself stops being a number.
            ASSERT_EQ(poisoned.outLP.samples[i], plain.outLP.samples[i]) << "block " << block << " sample " << i;
            ASSERT_EQ(poisoned.outBP.samples[i], plain.outBP.samples[i]) << "block " << block << " sample " << i;
        }
    }
}
