// The eight-step gate sequencer, driven block by block through a real graph: stepping, length, reset, the gate and
// pulse outputs, step clocks and swapped steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duredod4/modules/gate_sequencer.h"
#include "modules/sequencers/sequencers_rig.h"

using namespace SequencersTest;

namespace
{

constexpr float kHigh = 10.0f;

int CurrentStep(Voltarium::Module& module)
{
    return DspOf<nd4::GateSequencer8>(module).GetCurrentStep();
}

/** One clock pulse of one block high and one block low; returns the step played while the clock was high. */
int Pulse(Rig& rig, Voltarium::Module& module, const char* clock = "inClock")
{
    Set(module, clock, kHigh);
    rig.Run();
    const int step = CurrentStep(module);
    Set(module, clock, 0.0f);
    rig.Run();
    return step;
}

} // namespace

TEST(GateSequencer, LengthKnobSetsTheNumberOfStepsPlayed)
{
    struct Case
    {
        float knob;
        int steps;
    };
    const Case cases[] = {{0.0f, 1}, {1.24f, 1}, {1.25f, 2}, {5.0f, 5}, {8.74f, 7}, {8.75f, 8}, {10.0f, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.knob);
        Rig rig;
        Voltarium::Module& sequencer = rig.Create("GateSequencer8");
        Set(sequencer, "inSequenceLength", c.knob);
        rig.Run();
        EXPECT_EQ(CurrentStep(sequencer), nd4::StepCursor::kNoStep);
        for (int pulse = 0; pulse < 2 * c.steps + 1; ++pulse)
        {
            EXPECT_EQ(Pulse(rig, sequencer), pulse % c.steps) << "pulse " << pulse;
        }
    }
}

TEST(GateSequencer, GateHoldsThroughTheStepWhilePulseAndStepClockFollowTheClock)
{
    Rig rig;
    Voltarium::Module& sequencer = rig.Create("GateSequencer8");
    Set(sequencer, "inSequenceLength", 1.25f); // two steps
    Set(sequencer, "inStep1", kHigh);
    Set(sequencer, "inStep2", 0.0f);

    struct Expected
    {
        float gate, pulse, stepClock1, stepClock2, runLed1;
    };
    // A 50 % clock of three blocks high and three low, through step 1, step 2 and step 1 again.
    const std::vector<Expected> expected = {
        {kHigh, kHigh, kHigh, 0, kHigh},
        {kHigh, kHigh, kHigh, 0, kHigh},
        {kHigh, kHigh, kHigh, 0, kHigh},
        {kHigh, 0, 0, 0, kHigh},
        {kHigh, 0, 0, 0, kHigh},
        {kHigh, 0, 0, 0, kHigh},
        {0, 0, 0, kHigh, -1},
        {0, 0, 0, kHigh, -1},
        {0, 0, 0, kHigh, -1},
        {0, 0, 0, 0, -1},
        {0, 0, 0, 0, -1},
        {0, 0, 0, 0, -1},
        {kHigh, kHigh, kHigh, 0, kHigh},
        {kHigh, kHigh, kHigh, 0, kHigh},
    };
    for (std::size_t block = 0; block < expected.size(); ++block)
    {
        SCOPED_TRACE(block);
        Set(sequencer, "inClock", block % 6 < 3 ? kHigh : 0.0f);
        rig.Run();
        const Expected& e = expected[block];
        EXPECT_EQ(Out(sequencer, "outLongGate"), e.gate);
        EXPECT_EQ(Out(sequencer, "outShortGate"), e.pulse);
        EXPECT_EQ(Out(sequencer, "outStepClock1"), e.stepClock1);
        EXPECT_EQ(Out(sequencer, "outStepClock2"), e.stepClock2);
        EXPECT_EQ(Led(sequencer, "outLongGateLed") == kHigh, e.gate == kHigh);
        if (e.runLed1 == kHigh)
        {
            EXPECT_EQ(Led(sequencer, "outStepRunLed1"), kHigh);
        }
        else
        {
            EXPECT_LT(Led(sequencer, "outStepRunLed1"), kHigh); // fading out
            EXPECT_EQ(Led(sequencer, "outStepRunLed2"), kHigh);
        }
    }
}

TEST(GateSequencer, SwapInvertsAStepForLaterPassesUntilReset)
{
    Rig rig;
    Voltarium::Module& sequencer = rig.Create("GateSequencer8");
    Set(sequencer, "inSequenceLength", 3.75f); // four steps, all off
    for (int pulse = 0; pulse < 3; ++pulse)
    {
        Pulse(rig, sequencer);
    }
    ASSERT_EQ(CurrentStep(sequencer), 2);

    // Swapping during step 3 leaves its gate alone for this pass but shows the inverted program at once.
    Set(sequencer, "inSwapStep", kHigh);
    rig.Run();
    Set(sequencer, "inSwapStep", 0.0f);
    rig.Run();
    EXPECT_TRUE(DspOf<nd4::GateSequencer8>(sequencer).IsStepSwapped(2));
    EXPECT_EQ(Out(sequencer, "outLongGate"), 0.0f);
    EXPECT_EQ(Led(sequencer, "outStepProgramLed3"), kHigh);

    // Next pass: step 3 plays as if switched on, and its gate holds after the clock falls.
    std::vector<float> gates;
    for (int pulse = 0; pulse < 4; ++pulse)
    {
        Set(sequencer, "inClock", kHigh);
        rig.Run();
        gates.push_back(Out(sequencer, "outLongGate"));
        Set(sequencer, "inClock", 0.0f);
        rig.Run();
    }
    EXPECT_EQ(gates, (std::vector<float>{0, 0, 0, kHigh})); // steps 4, 1, 2, 3
    EXPECT_EQ(Out(sequencer, "outLongGate"), kHigh);

    // Swapping in the block that advances onto step 4 inverts its gate at once.
    Set(sequencer, "inClock", kHigh);
    Set(sequencer, "inSwapStep", kHigh);
    rig.Run();
    EXPECT_EQ(CurrentStep(sequencer), 3);
    EXPECT_EQ(Out(sequencer, "outLongGate"), kHigh);
    EXPECT_EQ(Out(sequencer, "outShortGate"), kHigh);
    Set(sequencer, "inClock", 0.0f);
    Set(sequencer, "inSwapStep", 0.0f);
    rig.Run();

    // A reset forgets every swap.
    Set(sequencer, "inReset", kHigh);
    rig.Run();
    EXPECT_EQ(CurrentStep(sequencer), nd4::StepCursor::kNoStep);
    EXPECT_EQ(Out(sequencer, "outLongGate"), 0.0f);
    EXPECT_LT(Led(sequencer, "outStepProgramLed3"), kHigh);
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_FALSE(DspOf<nd4::GateSequencer8>(sequencer).IsStepSwapped(static_cast<std::size_t>(step)));
        Set(sequencer, "inClock", kHigh);
        rig.Run();
        EXPECT_EQ(Out(sequencer, "outLongGate"), 0.0f) << "step " << step;
        Set(sequencer, "inClock", 0.0f);
        rig.Run();
    }
}

TEST(GateSequencer, EveryResetWithAClockInTheSameBlockPlaysStepOneAtOnce)
{
    // The reset jack, the reset button and a module reset of the whole graph.
    for (const char* reset : {"inReset", "inManualReset", ""})
    {
        SCOPED_TRACE(reset);
        Rig rig;
        Voltarium::Module& sequencer = rig.Create("GateSequencer8");
        Set(sequencer, "inStep1", kHigh);
        for (int pulse = 0; pulse < 5; ++pulse)
        {
            Pulse(rig, sequencer, pulse % 2 == 0 ? "inClock" : "inManualClock");
        }
        ASSERT_EQ(CurrentStep(sequencer), 4);
        ASSERT_EQ(Out(sequencer, "outLongGate"), 0.0f);

        if (*reset != '\0')
        {
            Set(sequencer, reset, kHigh);
        }
        else
        {
            rig.state.ResetModules();
        }
        Set(sequencer, "inClock", kHigh);
        rig.Run();
        EXPECT_EQ(CurrentStep(sequencer), 0);
        EXPECT_EQ(Out(sequencer, "outLongGate"), kHigh);
        EXPECT_EQ(Out(sequencer, "outStepClock1"), kHigh);
    }
}

// The looping input has no panel item, so a patch always loops; unlooped, the sequence rests one clock on no step.
TEST(GateSequencer, UnloopedSequenceRestsForOneClockAndAShortenedOneWraps)
{
    nd4::GateSequencer8 dsp(48000.0f);
    dsp.inLooping.value = 0.0f;
    dsp.inSequenceLength.value = 2.5f; // three steps
    for (nd4::InputVar& step : dsp.inStep)
    {
        step.value = kHigh;
    }
    std::vector<int> steps;
    std::vector<float> gates;
    for (int pulse = 0; pulse < 5; ++pulse)
    {
        dsp.inClock.value = kHigh;
        dsp.Process(24);
        steps.push_back(dsp.GetCurrentStep());
        gates.push_back(dsp.outLongGate.value);
        dsp.inClock.value = 0.0f;
        dsp.Process(24);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, -1, 0}));
    EXPECT_EQ(gates, (std::vector<float>{kHigh, kHigh, kHigh, 0, kHigh}));

    // Step 6 of eight is playing when the length drops to two: the next clock plays step 1.
    dsp.inLooping.value = kHigh;
    dsp.inSequenceLength.value = 10.0f;
    for (int pulse = 0; pulse < 5; ++pulse)
    {
        dsp.inClock.value = kHigh;
        dsp.Process(24);
        dsp.inClock.value = 0.0f;
        dsp.Process(24);
    }
    ASSERT_EQ(dsp.GetCurrentStep(), 5);
    dsp.inSequenceLength.value = 1.25f;
    dsp.inClock.value = kHigh;
    dsp.Process(24);
    EXPECT_EQ(dsp.GetCurrentStep(), 0);
}
