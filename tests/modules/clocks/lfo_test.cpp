// The "LFO" module in a graph: cycle length, start-of-cycle pulse, waveform shapes, pulse-width folding, random
// peak levels, amplitude, reset and phase offset.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "duredod4/modules/lfo.h"
#include "modules/clocks/clocks_rig.h"

using namespace ClocksTest;

namespace
{

constexpr double kPi = 3.14159265358979323846;

nd4::LFO& Dsp(Voltarium::Module& lfo)
{
    return DspOf<nd4::LFO>(lfo);
}

/** Blocks of every start-of-cycle pulse seen in `blocks` blocks. */
std::vector<long> StartOfCycleBlocks(Rig& rig, Voltarium::Module& lfo, long blocks)
{
    std::vector<long> pulses;
    for (long k = 1; k <= blocks; ++k)
    {
        rig.Run();
        const float soc = Out(lfo, "outStartOfCycle");
        EXPECT_TRUE(soc == 0.0f || soc == 10.0f) << soc;
        if (soc == 10.0f)
            pulses.push_back(k);
    }
    return pulses;
}

} // namespace

TEST(LFO, OneStartOfCyclePulsePerCycleOfTheKnobFrequency)
{
    struct Case
    {
        float sampleRate;
        float frequency; // volts: 2^v Hz
    };
    for (const Case c : {Case{48000.0f, 0.0f}, Case{44100.0f, 0.0f}, Case{48000.0f, 2.3f}, Case{44100.0f, -1.7f}})
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, " << c.frequency << " V");
        Rig rig(c.sampleRate);
        Voltarium::Module& lfo = rig.Create("LFO");
        Set(lfo, "inFrequency", c.frequency);
        // One cycle lasts blockRate / 2^v blocks; the phase starts at 0, so the n-th cycle starts after n cycles
        // (the pulse comes out in the block after the phase wrapped). The phase is a 32-bit float, so each start
        // may land one block either side.
        const double cycle = rig.BlockRate() / std::exp2(static_cast<double>(c.frequency));
        const long blocks = static_cast<long>(4.5 * cycle);
        const std::vector<long> pulses = StartOfCycleBlocks(rig, lfo, blocks);
        ASSERT_EQ(pulses.size(), 5u);
        EXPECT_EQ(pulses[0], 1); // the first block
        for (std::size_t n = 1; n < pulses.size(); ++n)
            EXPECT_NEAR(static_cast<double>(pulses[n]), std::floor(n * cycle) + 2.0, 1.0) << "cycle " << n;
        EXPECT_NEAR(Dsp(lfo).GetPhase(), std::fmod(blocks / cycle, 1.0), 1e-3);
    }
}

TEST(LFO, TheStartOfCyclePulseLightsItsLed)
{
    Rig rig(48000.0f);
    Voltarium::Module& lfo = rig.Create("LFO");
    rig.Run();
    EXPECT_EQ(Led(lfo, "outStartOfCycleLed"), 10.0f);
    EXPECT_EQ(Led(lfo, "outSineLed"), 10.0f); // sine at +5 V fills the LED
    rig.Run();
    EXPECT_FLOAT_EQ(Led(lfo, "outStartOfCycleLed"), 9.96f);
}

TEST(LFO, WithoutRandomTheShapesSwingExactlyBetweenPlusAndMinusFive)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        SCOPED_TRACE(rate);
        Rig rig(rate);
        Voltarium::Module& lfo = rig.Create("LFO");
        Set(lfo, "inFrequency", 1.0f); // 2 Hz
        const float step = 2.0f / rig.BlockRate();
        float phase = 0.0f; // phase at the start of the block
        float lowest = 0.0f;
        for (int k = 1; k <= 3 * static_cast<int>(rig.BlockRate()); ++k)
        {
            rig.Run();
            const float sine = Out(lfo, "outSine");
            const float triangle = Out(lfo, "outTriangle");
            const float rectangle = Out(lfo, "outRectangle");
            ASSERT_NEAR(sine, 5.0 * std::cos(2.0 * kPi * phase), 1e-4) << "block " << k;
            const double expectedTriangle = phase < 0.5f ? 5.0 * (1.0 - 4.0 * phase) : 5.0 * (4.0 * phase - 3.0);
            ASSERT_NEAR(triangle, expectedTriangle, 1e-4) << "block " << k;
            ASSERT_EQ(rectangle, phase < 0.5f ? 5.0f : -5.0f) << "block " << k;
            ASSERT_GE(sine, -5.0f);
            ASSERT_LE(sine, 5.0f);
            lowest = std::min(lowest, sine);
            const float next = Dsp(lfo).GetPhase();
            ASSERT_NEAR(std::fmod(next - phase + 1.0f, 1.0f), step, 1e-6) << "block " << k;
            phase = next;
        }
        EXPECT_NEAR(lowest, -5.0f, 1e-4);
    }
}

TEST(LFO, PulseWidthFoldsBackIntoZeroToOne)
{
    struct Case
    {
        float w; // pulse width x 0.1
        float folded;
    };
    const Case cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f},  {0.0f, 0.0f}, {1.2f, 0.8f}, {-0.3f, 0.3f},
                          {2.5f, 0.5f}, {-2.5f, 0.5f}, {3.7f, 0.3f}, {4.0f, 0.0f}, {1e9f, 0.0f}};
    for (const Case c : cases)
        EXPECT_NEAR(nd4::LFO::FoldPulseWidth(c.w), c.folded, 1e-6) << c.w;
}

TEST(LFO, TwelveVoltsOfPulseWidthActsAsEight)
{
    Rig rig(44100.0f);
    Voltarium::Module& folded = rig.Create("LFO");
    Voltarium::Module& plain = rig.Create("LFO");
    Set(folded, "inPulseWidth", 12.0f);
    Set(plain, "inPulseWidth", 8.0f);
    for (int k = 1; k <= 2500; ++k)
    {
        rig.Run();
        for (const char* output : {"outSine", "outTriangle", "outRectangle"})
            ASSERT_NEAR(Out(folded, output), Out(plain, output), 1e-4) << output << " block " << k;
    }
}

TEST(LFO, FullPulseWidthFallsForTheWholeCycleAndKeepsTwoMillisecondsLow)
{
    // At 1 Hz the rectangle's split point is held at 1 - 0.002: its low part lasts 2 ms, 4 blocks at 44100 Hz.
    Rig rig(44100.0f);
    Voltarium::Module& lfo = rig.Create("LFO");
    Set(lfo, "inPulseWidth", 10.0f);
    float phase = 0.0f;
    int lowBlocks = 0;
    for (int k = 1; k <= 2005; ++k) // one cycle is 2004.5 blocks
    {
        rig.Run();
        ASSERT_NEAR(Out(lfo, "outTriangle"), 5.0 * (1.0 - 2.0 * phase), 1e-4) << "block " << k;
        ASSERT_NEAR(Out(lfo, "outSine"), 5.0 * std::cos(kPi * phase), 1e-4) << "block " << k;
        const float rectangle = Out(lfo, "outRectangle");
        ASSERT_EQ(rectangle, phase < 0.998f ? 5.0f : -5.0f) << "block " << k;
        lowBlocks += rectangle < 0.0f;
        phase = Dsp(lfo).GetPhase();
    }
    EXPECT_EQ(lowBlocks, 4);
}

TEST(LFO, RandomPeaksAreDrawnTopBottomNextTopThenTwoPerCycle)
{
    constexpr std::uint32_t kSeed = 20240611u;
    Rig rig(48000.0f);
    Voltarium::Module& lfo = rig.Create("LFO");
    Dsp(lfo).SeedGenerator(kSeed);
    Set(lfo, "inRandom", 5.0f);    // o = 0.5
    Set(lfo, "inFrequency", 3.0f); // 8 Hz: 250 blocks a cycle

    std::mt19937 reference(kSeed);
    const float o = 0.5f;
    auto top = [&] { return 1.0f - static_cast<float>(reference()) * 4.656612873077393e-10f * o; };
    auto bottom = [&] { return static_cast<float>(reference()) * 4.656612873077393e-10f * o - 1.0f; };
    std::vector<float> expectedRuns;
    const float first = top();
    const float firstBottom = bottom();
    float nextTop = top();
    expectedRuns = {5.0f * first, 5.0f * firstBottom};
    for (int cycle = 1; cycle < 6; ++cycle)
    {
        expectedRuns.push_back(5.0f * nextTop);
        expectedRuns.push_back(5.0f * bottom());
        nextTop = top();
    }

    std::vector<float> runs;
    float largestJump = 0.0f;
    float previousSine = 0.0f;
    for (int k = 1; k <= 6 * 250 - 10; ++k)
    {
        rig.Run();
        const float rectangle = Out(lfo, "outRectangle");
        if (runs.empty() || runs.back() != rectangle)
            runs.push_back(rectangle);
        const float sine = Out(lfo, "outSine");
        if (k > 1)
            largestJump = std::max(largestJump, std::fabs(sine - previousSine));
        previousSine = sine;
    }
    EXPECT_EQ(runs, expectedRuns);
    // Each cycle rises to the peak the next one starts from: the sine never jumps.
    EXPECT_LT(largestJump, 0.15f);
}

TEST(LFO, AmplitudeScalesInvertsAndIsLimited)
{
    struct Case
    {
        float amplitude;
        float peak;
    };
    const Case cases[] = {{10.0f, 5.0f}, {-10.0f, -5.0f}, {30.0f, 10.0f}, {-30.0f, -10.0f}, {5.0f, 2.5f}, {0.0f, 0.0f}};
    for (const Case c : cases)
    {
        SCOPED_TRACE(c.amplitude);
        Rig rig(48000.0f);
        Voltarium::Module& lfo = rig.Create("LFO");
        Set(lfo, "inAmplitude", c.amplitude);
        rig.Run(); // phase 0: every shape at its upper peak
        EXPECT_EQ(Out(lfo, "outSine"), c.peak);
        EXPECT_EQ(Out(lfo, "outTriangle"), c.peak);
        EXPECT_EQ(Out(lfo, "outRectangle"), c.peak);
        for (int k = 0; k < 1200; ++k) // past half a cycle
            rig.Run();
        EXPECT_EQ(Out(lfo, "outRectangle"), -c.peak);
    }
}

TEST(LFO, FrequenciesAboveHalfTheBlockRateAreHeldThere)
{
    for (float frequency : {10.0f, 20.0f}) // 1024 Hz and more, above 1000 Hz at 48000 / 24
    {
        SCOPED_TRACE(frequency);
        Rig rig(48000.0f);
        Voltarium::Module& lfo = rig.Create("LFO");
        Set(lfo, "inFrequency", frequency);
        for (int k = 1; k <= 20; ++k)
        {
            rig.Run();
            EXPECT_EQ(Out(lfo, "outRectangle"), k % 2 == 1 ? 5.0f : -5.0f) << "block " << k;
            EXPECT_EQ(Out(lfo, "outStartOfCycle"), k % 2 == 1 ? 10.0f : 0.0f) << "block " << k;
        }
    }
}

TEST(LFO, ResetRestartsTheCycleAtThePhaseOffset)
{
    Rig rig(44100.0f);
    Voltarium::Module& lfo = rig.Create("LFO");
    Set(lfo, "inPhase", 2.5f); // a quarter cycle
    // The first block keeps phase 0; the cycle measured from the offset starts when the phase passes 0.25,
    // 501.1 blocks in, and the pulse follows in the next block.
    const std::vector<long> pulses = StartOfCycleBlocks(rig, lfo, 700);
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0], 1);
    EXPECT_NEAR(pulses[1], 503, 1);

    Set(lfo, "inReset", 10.0f);
    rig.Run();
    EXPECT_EQ(Out(lfo, "outStartOfCycle"), 10.0f);
    EXPECT_EQ(Dsp(lfo).GetPhase(), 0.25f + 1.0f / rig.BlockRate());
    EXPECT_NEAR(Out(lfo, "outSine"), 0.0f, 1e-5); // the sine a quarter into its cycle
    EXPECT_NEAR(Out(lfo, "outTriangle"), 0.0f, 1e-5);

    Set(lfo, "inReset", 5.0f); // staying high is no new edge
    const std::vector<long> after = StartOfCycleBlocks(rig, lfo, 2100);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0], 2005, 1); // one full cycle after the reset

    rig.state.ResetModules(); // resetting the module acts like the edge
    rig.Run();
    EXPECT_EQ(Out(lfo, "outStartOfCycle"), 10.0f);
    EXPECT_EQ(Dsp(lfo).GetPhase(), 0.25f + 1.0f / rig.BlockRate());
}

TEST(LFO, MovingThePhaseOffsetShiftsThePhaseWithoutAPulse)
{
    Rig rig(48000.0f);
    Voltarium::Module& lfo = rig.Create("LFO");
    for (int k = 0; k < 300; ++k)
        rig.Run();
    Set(lfo, "inPhase", 5.0f); // the knob glides there within 200 blocks
    const std::vector<long> pulses = StartOfCycleBlocks(rig, lfo, 250);
    EXPECT_TRUE(pulses.empty());
    EXPECT_NEAR(Dsp(lfo).GetPhase(), 550.0 / 2000.0 + 0.5, 1e-4);
}

TEST(LFO, TheAlternateBlockRunsThePhaseButLeavesTheWaveforms)
{
    Rig rig(48000.0f);
    Voltarium::Module& lfo = rig.Create("LFO");
    Set(lfo, "inFrequency", 10.0f); // a cycle every two blocks
    rig.Run();
    const float sine = Out(lfo, "outSine");
    const float led = Led(lfo, "outRectangleLed");
    const float phase = Dsp(lfo).GetPhase();
    for (int k = 0; k < 3; ++k)
    {
        Dsp(lfo).ProcessAlternate(rig.BlockLength());
        EXPECT_EQ(Out(lfo, "outSine"), sine);
        EXPECT_EQ(Out(lfo, "outRectangle"), 5.0f);
        EXPECT_EQ(Led(lfo, "outRectangleLed"), led);
        EXPECT_EQ(Out(lfo, "outStartOfCycle"), k % 2 == 0 ? 0.0f : 10.0f);
    }
    EXPECT_NE(Dsp(lfo).GetPhase(), phase);
}

TEST(LFO, ANonFinitePhaseInputCountsAsNoOffset)
{
    // A stray NaN or infinity on the phase input must not leave the cycle stuck at NaN until a reset: the LFO
    // runs on as one fed 0 V instead, and follows the input again once it is a number.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr std::size_t kBlock = 24;
    for (float bad : {nan, inf, -inf})
    {
        SCOPED_TRACE(bad);
        nd4::LFO lfo(48000.0f);
        nd4::LFO reference(48000.0f);
        const float inputs[][2] = {{2.5f, 2.5f}, {bad, 0.0f}, {7.5f, 7.5f}};
        for (const auto& [input, referenceInput] : inputs)
        {
            lfo.inPhase.value = input;
            reference.inPhase.value = referenceInput;
            for (int k = 0; k < 300; ++k)
            {
                lfo.Process(kBlock);
                reference.Process(kBlock);
                ASSERT_EQ(lfo.GetPhase(), reference.GetPhase()) << "block " << k << " at " << input << " V";
                ASSERT_EQ(lfo.outSine.value, reference.outSine.value) << "block " << k << " at " << input << " V";
            }
        }
        EXPECT_TRUE(std::isfinite(lfo.GetPhase()));
    }
}
