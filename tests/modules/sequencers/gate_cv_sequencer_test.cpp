// The gate + CV sequencer through a real graph: the step voltage with range, pitch and quantisation, knobs taken
// at the start of a step, recorded steps and what the two kinds of reset keep.

#include <gtest/gtest.h>

#include "duredod4/modules/gate_cv_sequencer.h"
#include "modules/sequencers/sequencers_rig.h"

using namespace SequencersTest;

namespace
{

constexpr float kHigh = 10.0f;
constexpr float kTolerance = 1e-5f;

const nd4::GateCVSequencer8& Dsp(Voltarium::Module& module)
{
    return DspOf<nd4::GateCVSequencer8>(module);
}

/** Raises the clock for one block (together with whatever else the test raised), then lowers it for one. Returns
    the CV output of the rising block. */
float Clock(Rig& rig, Voltarium::Module& sequencer)
{
    Set(sequencer, "inClock", kHigh);
    rig.Run();
    const float cv = Out(sequencer, "outCV");
    Set(sequencer, "inClock", 0.0f);
    rig.Run();
    return cv;
}

} // namespace

TEST(GateCVSequencer, StepVoltageTakesRangePitchAndQuantisation)
{
    struct Case
    {
        float start, width, knob, pitch;
        bool quantize;
        float beforeClock; // start + pitch + width x 0.5 (quantised when on)
        float expected;
    };
    const Case cases[] = {
        {-5.0f, 10.0f, 7.5f, 0.0f, true, 0.0f, 2.5f},
        {-5.0f, 10.0f, 7.3f, 0.0f, false, 0.0f, 2.3f},
        {-5.0f, 10.0f, 7.3f, 0.0f, true, 0.0f, 28.0f / 12.0f},
        {-1.0f, 10.0f, 4.96f, 0.0f, true, 4.0f, 4.0f}, // 3.96 V rounds up to the octave
        {1.0f, 2.0f, 2.5f, 0.25f, true, 2.25f, 1.75f}, // exactly a semitone: stays
        {1.0f, 2.0f, 2.5f, 0.26f, false, 2.26f, 1.76f},
        {0.5f, 0.0f, 9.0f, 1.5f, false, 2.0f, 2.0f},                    // no width: start + pitch only
        {-5.0f, 10.0f, 5.0f, 0.125f, true, 2.0f / 12.0f, 2.0f / 12.0f}, // halfway between semitones goes up
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.width << " " << c.knob << " " << c.pitch << " "
                                        << c.quantize);
        Rig rig;
        Voltarium::Module& sequencer = rig.Create("GateCVSequencer8");
        Set(sequencer, "inCVRangeStart", c.start);
        Set(sequencer, "inCVRangeWidth", c.width);
        Set(sequencer, "inPitch", c.pitch);
        Set(sequencer, "inQuantize", c.quantize ? kHigh : 0.0f);
        Set(sequencer, "inStepCV1", c.knob);
        rig.Run();
        EXPECT_NEAR(Out(sequencer, "outCV"), c.beforeClock, kTolerance);
        EXPECT_EQ(Led(sequencer, "outQuantizeLed"), c.quantize ? kHigh : 0.0f);
        EXPECT_NEAR(Clock(rig, sequencer), c.expected, kTolerance);
    }
}

TEST(GateCVSequencer, StepsPlayTheirGateSwitchesAndTakeTheirKnobWhenTheyStart)
{
    Rig rig;
    Voltarium::Module& sequencer = rig.Create("GateCVSequencer8");
    Set(sequencer, "inSequenceLength", 1.25f); // two steps
    Set(sequencer, "inStepGate1", kHigh);
    Set(sequencer, "inStepCV1", 2.0f);
    rig.Run();
    EXPECT_EQ(Led(sequencer, "outStepGateLed1"), kHigh);
    EXPECT_EQ(Led(sequencer, "outStepGateLed2"), 0.0f);

    EXPECT_NEAR(Clock(rig, sequencer), -3.0f, kTolerance);
    EXPECT_EQ(Out(sequencer, "outLongGate"), kHigh);
    EXPECT_EQ(Out(sequencer, "outShortGate"), 0.0f); // the clock is low again
    EXPECT_EQ(Led(sequencer, "outStepRunLed1"), kHigh);

    // Moving the knob of the playing step changes nothing until the step comes round again.
    Set(sequencer, "inStepCV1", 8.0f);
    rig.Run();
    EXPECT_NEAR(Out(sequencer, "outCV"), -3.0f, kTolerance);

    EXPECT_NEAR(Clock(rig, sequencer), 0.0f, kTolerance); // step 2 at its knob default 5
    EXPECT_EQ(Out(sequencer, "outLongGate"), 0.0f);
    // The step clocks have no panel item here.
    EXPECT_EQ(sequencer.GetCVOutputValuePointer("outStepClock2"), nullptr);
    EXPECT_NEAR(Clock(rig, sequencer), 3.0f, kTolerance);
    EXPECT_EQ(Out(sequencer, "outLongGate"), kHigh);
}

TEST(GateCVSequencer, RecordedStepsPlayTheirVoltageUnscaledUntilReset)
{
    Rig rig;
    Voltarium::Module& sequencer = rig.Create("GateCVSequencer8");
    Set(sequencer, "inSequenceLength", 1.25f); // two steps
    Set(sequencer, "inQuantize", kHigh);
    Set(sequencer, "inPitch", 0.3f);
    const float knobVoltage = 4.0f / 12.0f; // -5 + 0.3 + 5, to the nearest semitone

    Clock(rig, sequencer);
    EXPECT_NEAR(Clock(rig, sequencer), knobVoltage, kTolerance);
    ASSERT_EQ(Dsp(sequencer).GetCurrentStep(), 1);

    // Recorded during step 2: the step keeps its knob voltage for the rest of this pass.
    Set(sequencer, "inRecCV", 1.37f);
    Set(sequencer, "inRecTrig", kHigh);
    rig.Run();
    Set(sequencer, "inRecTrig", 0.0f);
    Set(sequencer, "inRecCV", -4.0f);
    rig.Run();
    EXPECT_TRUE(Dsp(sequencer).IsStepRecorded(1));
    EXPECT_EQ(Led(sequencer, "outStepRecordedLed2"), kHigh);
    EXPECT_NEAR(Out(sequencer, "outCV"), knobVoltage, kTolerance);

    // Later passes: exactly the recorded voltage, whatever range, pitch and quantisation say.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_NEAR(Clock(rig, sequencer), knobVoltage, kTolerance); // step 1 is not recorded
        Set(sequencer, "inPitch", 0.3f + static_cast<float>(pass + 1));
        EXPECT_EQ(Clock(rig, sequencer), 1.37f);
        Set(sequencer, "inPitch", 0.3f);
    }

    // Recording in the block that advances onto a step takes effect at once.
    Set(sequencer, "inRecCV", -2.2f);
    Set(sequencer, "inRecTrig", kHigh);
    EXPECT_EQ(Clock(rig, sequencer), -2.2f);
    Set(sequencer, "inRecTrig", 0.0f);
    EXPECT_EQ(Out(sequencer, "outCV"), -2.2f);

    // A reset forgets both recordings.
    Set(sequencer, "inManualReset", kHigh);
    rig.Run();
    EXPECT_FALSE(Dsp(sequencer).IsStepRecorded(0));
    EXPECT_FALSE(Dsp(sequencer).IsStepRecorded(1));
    EXPECT_LT(Led(sequencer, "outStepRecordedLed2"), kHigh);
    EXPECT_NEAR(Clock(rig, sequencer), knobVoltage, kTolerance);
    EXPECT_NEAR(Clock(rig, sequencer), knobVoltage, kTolerance);
}

TEST(GateCVSequencer, ResetKeepsTheStepVoltageWhileAModuleResetRestoresTheMiddle)
{
    Rig rig;
    Voltarium::Module& sequencer = rig.Create("GateCVSequencer8");
    Set(sequencer, "inStepCV1", 9.0f);
    Set(sequencer, "inStepGate1", kHigh);
    EXPECT_NEAR(Clock(rig, sequencer), 4.0f, kTolerance);

    // The reset jack stops on no step: the gate closes, the voltage of the last step stays.
    Set(sequencer, "inReset", kHigh);
    rig.Run();
    EXPECT_EQ(Dsp(sequencer).GetCurrentStep(), nd4::StepCursor::kNoStep);
    EXPECT_EQ(Out(sequencer, "outLongGate"), 0.0f);
    EXPECT_NEAR(Out(sequencer, "outCV"), 4.0f, kTolerance);

    // A module reset goes back to the knob middle.
    rig.state.ResetModules();
    rig.Run();
    EXPECT_NEAR(Out(sequencer, "outCV"), 0.0f, kTolerance);
}
