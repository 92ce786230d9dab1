// The "ADSR" module in a graph: stage lengths, end-of-stage pulses and curve shapes, trigger mode, the panel
// button, dynamics and reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "duredod4/modules/adsr.h"
#include "modules/clocks/clocks_rig.h"

using namespace ClocksTest;

namespace
{

nd4::ADSR& Dsp(Voltarium::Module& adsr)
{
    return DspOf<nd4::ADSR>(adsr);
}

/** One envelope segment worked out by hand: each block moves the level to w x (exponential step) + (1 - w) x
    (linear step), that is level' = alpha x level + beta, so after n blocks from `start` the level is
    fixed + (start - fixed) x alpha^n with fixed = beta / (1 - alpha), or start + n x beta when the segment is a
    straight line.

    Exponential step: q x level + (1 - q) x aim with q = e^(-1 / B) and aim = 1.5819768 x target for a rising
    attack (it crosses its peak after B blocks), q = e^(-4.6051702 / B) and aim = target otherwise (1 % left after
    B blocks). Linear step: 10 V per B blocks. B = segment time x blocks per second. */
class Segment
{
public:
    Segment(double w, double seconds, double blocksPerSecond, double target, double from, bool attack, bool rising)
        : start(from)
    {
        const double blocks = seconds * blocksPerSecond;
        const double q = std::exp((attack ? -1.0 : -4.6051702) / blocks);
        const double aim = attack ? 1.5819768 * target : target;
        alpha = w * q + (1.0 - w);
        beta = w * (1.0 - q) * aim + (1.0 - w) * (rising ? 10.0 : -10.0) / blocks;
    }

    double After(long n) const
    {
        if (alpha == 1.0)
            return start + static_cast<double>(n) * beta;
        const double fixed = beta / (1.0 - alpha);
        return fixed + (start - fixed) * std::pow(alpha, static_cast<double>(n));
    }

    /** The first block whose level reaches `threshold` (from below when rising, else from above). */
    long Crossing(double threshold, bool upwards) const
    {
        long n = 1;
        while (upwards ? After(n) < threshold : After(n) > threshold)
            ++n;
        // The crossing must fall well inside its block, or rounding in 32 bits could move it by one block.
        const double before = After(n - 1);
        const double fraction = (threshold - before) / (After(n) - before);
        EXPECT_TRUE(fraction > 0.15 && fraction < 0.85) << "crossing at " << n - 1 + fraction << " blocks";
        return n;
    }

private:
    double start;
    double alpha;
    double beta;
};

double Seconds(float volts)
{
    return std::exp2(static_cast<double>(volts));
}

/** Runs one block and checks the envelope, its inverse and the three end-of-stage pulses. */
void ExpectBlock(Rig& rig, Voltarium::Module& adsr, double level, int pulse, const char* where, long block)
{
    rig.Run();
    const float env = Out(adsr, "outEnvelope");
    ASSERT_NEAR(env, level, 5e-4) << where << " block " << block;
    ASSERT_EQ(Out(adsr, "outEnvelopeInv"), 10.0f - env);
    ASSERT_EQ(Out(adsr, "outEndOfAttack"), pulse == 1 ? 10.0f : 0.0f) << where << " block " << block;
    ASSERT_EQ(Out(adsr, "outEndOfDecay"), pulse == 2 ? 10.0f : 0.0f) << where << " block " << block;
    ASSERT_EQ(Out(adsr, "outEndOfRelease"), pulse == 3 ? 10.0f : 0.0f) << where << " block " << block;
}

enum Pulse
{
    kNone = 0,
    kEOA = 1,
    kEOD = 2,
    kEOR = 3
};

} // namespace

TEST(ADSR, StageLengthsPulsesAndCurvesFollowTheKnobs)
{
    struct Case
    {
        float sampleRate;
        float attack, decay, sustain, release; // times in volts: 2^v s
        float linExp;
    };
    const Case cases[] = {
        {44100.0f, -3.321928f, 0.0f, 0.0f, -1.8f, 5.0f},  // exponential, default attack and decay
        {44100.0f, -3.321928f, 0.0f, 5.0f, -1.8f, -5.0f}, // straight lines
        {44100.0f, -3.0f, -0.5f, 4.0f, -1.6f, 0.0f},      // half way between
        {48000.0f, -3.5f, -1.3f, 3.0f, -2.5f, 5.0f},      {48000.0f, -3.5f, -1.3f, 3.0f, -2.2f, -5.0f},
        {48000.0f, -4.0f, -1.3f, 6.0f, -2.5f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, A " << c.attack << " D " << c.decay << " S "
                                        << c.sustain << " R " << c.release << ", Lin/Exp " << c.linExp);
        Rig rig(c.sampleRate);
        Voltarium::Module& adsr = rig.Create("ADSR");
        Set(adsr, "inAttack", c.attack);
        Set(adsr, "inDecay", c.decay);
        Set(adsr, "inSustain", c.sustain);
        Set(adsr, "inRelease", c.release);
        Set(adsr, "inLinExp", c.linExp);
        Set(adsr, "inGate", 10.0f);

        const double w = std::clamp(c.linExp * 0.2, -1.0, 1.0) * 0.5 + 0.5;
        const double blocksPerSecond = static_cast<double>(rig.BlockRate());

        const Segment attack(w, Seconds(c.attack), blocksPerSecond, 10.0, 0.0, true, true);
        const long attackBlocks = attack.Crossing(10.0, true);
        for (long k = 1; k < attackBlocks; ++k)
            ExpectBlock(rig, adsr, attack.After(k), kNone, "attack", k);
        ExpectBlock(rig, adsr, 10.0, kEOA, "attack", attackBlocks);
        EXPECT_EQ(Out(adsr, "outEnvelope"), 10.0f); // exactly the peak

        // Decay ends within w x 1 % of its span above the sustain level; sustain then keeps approaching it.
        const Segment decay(w, Seconds(c.decay), blocksPerSecond, c.sustain, 10.0, false, false);
        const long decayBlocks = decay.Crossing(w * 0.01 * (10.0 - c.sustain) + c.sustain, false);
        for (long j = 1; j <= decayBlocks + 300; ++j)
            ExpectBlock(rig, adsr, std::max(decay.After(j), static_cast<double>(c.sustain)),
                        j == decayBlocks ? kEOD : kNone, "decay", j);
        EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kSustain);

        Set(adsr, "inGate", 0.0f);
        const double releaseStart = Out(adsr, "outEnvelope");
        const Segment release(w, Seconds(c.release), blocksPerSecond, 0.0, releaseStart, false, false);
        const long releaseBlocks = release.Crossing(w * 0.01 * releaseStart, false);
        for (long i = 1; i <= releaseBlocks + 100; ++i)
            ExpectBlock(rig, adsr, std::max(release.After(i), 0.0), i == releaseBlocks ? kEOR : kNone, "release", i);
        EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kIdle);
    }
}

TEST(ADSR, DefaultAttackReachesTenVoltsAfterOneTenthOfASecond)
{
    // 48000 Hz in blocks of 24: 2000 blocks a second, so the default 0.1 s attack crosses 10 V right at its
    // 200th block; within rounding of that boundary the pulse comes in block 200 or 201.
    Rig rig(48000.0f);
    Voltarium::Module& adsr = rig.Create("ADSR");
    Set(adsr, "inGate", 10.0f);
    long eoa = 0;
    for (long k = 1; k <= 202 && eoa == 0; ++k)
    {
        rig.Run();
        if (Out(adsr, "outEndOfAttack") == 10.0f)
            eoa = k;
        else
            ASSERT_LT(Out(adsr, "outEnvelope"), 10.0f);
    }
    EXPECT_GE(eoa, 200);
    EXPECT_LE(eoa, 201);
    EXPECT_EQ(Out(adsr, "outEnvelope"), 10.0f);
    EXPECT_EQ(Led(adsr, "outEndOfAttackLed"), 10.0f);
}

TEST(ADSR, ATriggerWithoutGateRunsAttackDecayThenRelease)
{
    // 44100 Hz, default attack and decay, sustain 5 V, release 2^-1.8 s: attack 200.5 blocks, decay 2004.5,
    // release 575.6.
    Rig rig(44100.0f);
    Voltarium::Module& adsr = rig.Create("ADSR");
    Set(adsr, "inSustain", 5.0f);
    Set(adsr, "inRelease", -1.8f);
    Set(adsr, "inTrig", 10.0f);
    long eoa = 0, eod = 0, eor = 0;
    for (long k = 1; k <= 3000; ++k)
    {
        rig.Run();
        if (k == 1)
            Set(adsr, "inTrig", 0.0f);
        if (Out(adsr, "outEndOfAttack") == 10.0f)
            eoa = k;
        if (Out(adsr, "outEndOfDecay") == 10.0f)
        {
            eod = k;
            EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kRelease); // no sustain
        }
        if (Out(adsr, "outEndOfRelease") == 10.0f)
            eor = k;
    }
    EXPECT_EQ(eoa, 201);
    EXPECT_EQ(eod, 201 + 2005);
    EXPECT_EQ(eor, 201 + 2005 + 576);
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kIdle);
}

TEST(ADSR, AGateDuringATriggeredEnvelopeCancelsTriggerModeWithoutRestarting)
{
    for (long gateAt : {50L, 1000L}) // during the attack, during the decay
    {
        SCOPED_TRACE(gateAt);
        Rig rig(44100.0f);
        Voltarium::Module& adsr = rig.Create("ADSR");
        Set(adsr, "inSustain", 5.0f);
        Set(adsr, "inTrig", 10.0f);
        float before = 0.0f;
        for (long k = 1; k < gateAt; ++k)
        {
            rig.Run();
            Set(adsr, "inTrig", 0.0f);
            before = Out(adsr, "outEnvelope");
        }
        ASSERT_TRUE(Dsp(adsr).IsInTriggerMode());
        Set(adsr, "inGate", 10.0f);
        rig.Run();
        EXPECT_FALSE(Dsp(adsr).IsInTriggerMode());
        EXPECT_NEAR(Out(adsr, "outEnvelope"), before, 0.1); // carried on, not back to 0
        for (long k = gateAt + 1; k <= 4000; ++k)
            rig.Run();
        EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kSustain);
        EXPECT_NEAR(Out(adsr, "outEnvelope"), 5.0f, 0.01);
    }
}

TEST(ADSR, TheButtonAndTheGateInputAreOred)
{
    Rig rig(44100.0f);
    Voltarium::Module& adsr = rig.Create("ADSR");
    Set(adsr, "inSustain", 5.0f);
    Set(adsr, "inGate", 10.0f);
    const Segment attack(1.0, 0.1, 44100.0 / 22.0, 10.0, 0.0, true, true);
    for (long k = 1; k <= 100; ++k)
        rig.Run();
    Set(adsr, "inManualGate", 10.0f); // pressed while the gate is high: nothing changes
    rig.Run();
    EXPECT_NEAR(Out(adsr, "outEnvelope"), attack.After(101), 5e-4);
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kAttack);

    for (long k = 102; k <= 3000; ++k)
        rig.Run();
    Set(adsr, "inGate", 0.0f); // the button still holds the sustain
    for (long k = 0; k < 100; ++k)
        rig.Run();
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kSustain);

    Set(adsr, "inManualGate", 0.0f);
    rig.Run();
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kRelease);
}

TEST(ADSR, DynamicsScaleThePeakWhenTheAttackStarts)
{
    struct Case
    {
        float dynamics;
        float peak;
    };
    for (const Case c : {Case{-1.0f, 5.0f}, Case{0.0f, 10.0f}, Case{1.0f, 20.0f}, Case{12.0f, 10000.0f}})
    {
        SCOPED_TRACE(c.dynamics);
        Rig rig(44100.0f);
        Voltarium::Module& adsr = rig.Create("ADSR");
        Set(adsr, "inDynamics", c.dynamics);
        Set(adsr, "inGate", 10.0f);
        rig.Run();
        Set(adsr, "inDynamics", 3.0f); // taken only at the start of an attack
        for (long k = 2; k < 201; ++k)
        {
            rig.Run();
            ASSERT_EQ(Out(adsr, "outEndOfAttack"), 0.0f) << k;
        }
        rig.Run(); // the same 200.5-block attack whatever the peak
        EXPECT_EQ(Out(adsr, "outEndOfAttack"), 10.0f);
        EXPECT_EQ(Out(adsr, "outEnvelope"), c.peak);
    }
}

TEST(ADSR, AResetEdgeDropsToZeroOrRestartsTheAttack)
{
    Rig rig(44100.0f);
    Voltarium::Module& adsr = rig.Create("ADSR");
    Set(adsr, "inSustain", 5.0f);
    Set(adsr, "inGate", 10.0f);
    for (long k = 0; k < 1000; ++k)
        rig.Run();

    Set(adsr, "inReset", 10.0f); // gate high: the attack starts again from 0 V
    rig.Run();
    const Segment attack(1.0, std::exp2(-3.321928), 44100.0 / 22.0, 10.0, 0.0, true, true);
    EXPECT_NEAR(Out(adsr, "outEnvelope"), attack.After(1), 5e-4);
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kAttack);
    Set(adsr, "inReset", 0.0f);
    rig.Run();
    EXPECT_NEAR(Out(adsr, "outEnvelope"), attack.After(2), 5e-4);
    for (long k = 0; k < 100; ++k)
        rig.Run();

    Set(adsr, "inGate", 0.0f);
    for (long k = 0; k < 20; ++k)
        rig.Run();
    ASSERT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kRelease);
    ASSERT_GT(Out(adsr, "outEnvelope"), 1.0f);
    Set(adsr, "inReset", 10.0f); // gate low: straight to 0 V and idle
    rig.Run();
    EXPECT_EQ(Out(adsr, "outEnvelope"), 0.0f);
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kIdle);
    rig.Run();
    EXPECT_EQ(Out(adsr, "outEnvelope"), 0.0f);
    EXPECT_EQ(Out(adsr, "outEndOfRelease"), 0.0f);

    Set(adsr, "inGate", 10.0f);
    for (long k = 0; k < 300; ++k)
        rig.Run();
    rig.state.ResetModules(); // resetting the module acts as a first block: the held gate attacks from 0 V
    rig.Run();
    EXPECT_NEAR(Out(adsr, "outEnvelope"), attack.After(1), 5e-4);
    EXPECT_EQ(Dsp(adsr).GetStage(), nd4::ADSR::kAttack);
}

TEST(ADSR, FullSustainEndsTheDecayInItsFirstBlockAndHoldsThePeak)
{
    Rig rig(44100.0f);
    Voltarium::Module& adsr = rig.Create("ADSR");
    Set(adsr, "inSustain", 10.0f);
    Set(adsr, "inGate", 10.0f);
    for (long k = 1; k <= 201; ++k)
        rig.Run();
    ASSERT_EQ(Out(adsr, "outEndOfAttack"), 10.0f);
    rig.Run();
    EXPECT_EQ(Out(adsr, "outEndOfDecay"), 10.0f);
    for (long k = 0; k < 500; ++k)
    {
        rig.Run();
        ASSERT_NEAR(Out(adsr, "outEnvelope"), 10.0f, 1e-5);
    }
}
