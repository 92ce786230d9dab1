// The "Clock" and "MasterClock" modules in a graph: tempo, divisions, swing, starting and stopping, following
// another clock and the host transport.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "duredod4/modules/clock.h"
#include "modules/clocks/clocks_rig.h"

using namespace ClocksTest;

namespace
{

/** What the clock's gate must be after k blocks of running, worked out from the pulse layout: the phase turns
    once per pair of pulses at tempo x multiplier / 120 turns per second; the first pulse spans the fraction
    f = 0.5 + 0.5 x swing and is high for its first half, the second spans the rest and is high for its first
    half. The gate is decided from the phase at the end of each block. */
class ExpectedGate
{
public:
    ExpectedGate(double sampleRate, double blockLength, double bpm, double multiplier, double swing)
        : turnsPerBlock(blockLength * bpm * multiplier / (120.0 * sampleRate)), f(0.5 + 0.5 * swing)
    {}

    bool HighAfter(long blocks) const
    {
        const long double turns = static_cast<long double>(turnsPerBlock) * blocks;
        const double x = static_cast<double>(turns - std::floor(turns));
        const double edges[] = {0.0, 0.5 * f, f, f + 0.5 * (1.0 - f), 1.0};
        for (double edge : edges)
        {
            // A block ending right on an edge would be decided by rounding; the cases below avoid that.
            EXPECT_GT(std::fabs(x - edge), 1e-9) << "block " << blocks << " ends on a pulse edge";
        }
        return x < 0.5 * f || (x >= f && x < f + 0.5 * (1.0 - f));
    }

private:
    double turnsPerBlock;
    double f;
};

double BpmOf(float tempoVolts)
{
    return 60.0 * std::exp2(static_cast<double>(tempoVolts));
}

/** Starts a stopped clock with its "Play" switch and checks `blocks` blocks of running against `expected`. */
void ExpectRunning(Rig& rig, Voltarium::Module& clock, const ExpectedGate& expected, long blocks)
{
    for (long k = 1; k <= blocks; ++k)
    {
        rig.Run();
        ASSERT_EQ(Out(clock, "outClock"), expected.HighAfter(k) ? 10.0f : 0.0f) << "block " << k;
        ASSERT_EQ(Out(clock, "outReset"), k == 1 ? 10.0f : 0.0f) << "block " << k;
        ASSERT_EQ(Out(clock, "outPlayGate"), 10.0f);
    }
}

} // namespace

TEST(Clock, PulsesFollowTempoDivisionAndSwingBlockByBlock)
{
    struct Case
    {
        float sampleRate;
        float tempo; // "BPM" knob, log2(bpm / 60)
        float div;
        double multiplier;
        float swing; // volts
    };
    const Case cases[] = {
        {44100.0f, 1.0f, 4.0f, 4.0, 0.0f},      // 120 bpm, "1/16": 8 pulses a second
        {48000.0f, 1.25f, 2.0f, 2.0, 0.0f},     // "1/8"
        {44100.0f, 1.0f, 4.0f, 4.0, 5.0f},      // first pulse of each pair 75 %, second 25 %
        {48000.0f, 0.6f, 1.0f, 1.5, -5.0f},     // "1/4T", 25 % / 75 %
        {48000.0f, 1.3f, 7.4f, 8.0, 0.0f},      // beyond the table: "1/32"
        {44100.0f, 0.9f, -3.0f, 1.0, 0.0f},     // below it: "1/4"
        {48000.0f, 1.1f, 2.5f, 3.0, 2.5f},      // halves round away from zero: "1/8T"
        {44100.0f, -2.0f, 6.0f, 8.0, -2.0f},    // 15 bpm
        {48000.0f, 3.0588937f, 0.0f, 1.0, 0.0f} // 500 bpm, the top of the knob
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, tempo " << c.tempo << " V, div " << c.div << ", swing "
                                        << c.swing << " V");
        Rig rig(c.sampleRate);
        Voltarium::Module& clock = rig.Create("Clock");
        Set(clock, "inTempo", c.tempo);
        Set(clock, "inDiv", c.div);
        Set(clock, "inSwing", c.swing);

        for (int k = 0; k < 3; ++k) // stopped: nothing comes out
        {
            rig.Run();
            EXPECT_EQ(Out(clock, "outClock"), 0.0f);
            EXPECT_EQ(Out(clock, "outReset"), 0.0f);
            EXPECT_EQ(Out(clock, "outPlayGate"), 0.0f);
        }
        Set(clock, "inPlay", 10.0f);
        const ExpectedGate expected(c.sampleRate, static_cast<double>(rig.BlockLength()), BpmOf(c.tempo), c.multiplier,
                                    c.swing * 0.1);
        ExpectRunning(rig, clock, expected, static_cast<long>(2.0f * rig.BlockRate()));
        EXPECT_EQ(Out(clock, "outTempoWithoutMod"), c.tempo);
        EXPECT_NEAR(Out(clock, "outTempo"), c.tempo, 1e-6);
    }
}

TEST(Clock, EightPulsesASecondAtTheDefaults)
{
    Rig rig(44100.0f);
    Voltarium::Module& clock = rig.Create("Clock");
    Set(clock, "inPlay", 10.0f);
    int rises = 0;
    int highBlocks = 0;
    float previous = 0.0f;
    const int blocks = 2004; // just under a second: 44100 / 22 = 2004.5 blocks
    for (int k = 0; k < blocks; ++k)
    {
        rig.Run();
        const float gate = Out(clock, "outClock");
        rises += previous < 2.0f && gate >= 2.0f;
        highBlocks += gate >= 2.0f;
        previous = gate;
    }
    EXPECT_EQ(rises, 8);
    EXPECT_NEAR(highBlocks, blocks / 2, 4);
    EXPECT_EQ(Led(clock, "outPlayLed"), 10.0f);
}

TEST(Clock, RestartingWhileThePulseIsHighDelaysTheFirstPulseByOneBlock)
{
    // At 44100 Hz and 120 bpm "1/16" the first pulse is high for blocks 1..125.
    struct Case
    {
        int runBlocks;
        bool delayed;
    };
    for (const Case c : {Case{10, true}, Case{130, false}})
    {
        SCOPED_TRACE(c.runBlocks);
        Rig rig(44100.0f);
        Voltarium::Module& clock = rig.Create("Clock");
        Set(clock, "inPlay", 10.0f);
        for (int k = 0; k < c.runBlocks; ++k)
            rig.Run();
        Set(clock, "inPlay", 0.0f);
        for (int k = 0; k < 5; ++k)
        {
            rig.Run();
            EXPECT_EQ(Out(clock, "outClock"), 0.0f);
            EXPECT_EQ(Out(clock, "outPlayGate"), 0.0f);
        }
        Set(clock, "inPlay", 10.0f);
        rig.Run();
        EXPECT_EQ(Out(clock, "outReset"), 10.0f);
        EXPECT_EQ(Out(clock, "outClock"), c.delayed ? 0.0f : 10.0f);
        rig.Run();
        EXPECT_EQ(Out(clock, "outReset"), 0.0f);
        EXPECT_EQ(Out(clock, "outClock"), 10.0f);
    }
}

TEST(Clock, ExternalTempoTakesOverFromTheKnobAboveMinus50Volts)
{
    struct Case
    {
        float external;
        bool follows;
    };
    for (const Case c : {Case{-50.0f, false}, Case{-49.9f, true}, Case{0.5f, true}, Case{-100000.0f, false}})
    {
        SCOPED_TRACE(c.external);
        Rig rig(48000.0f);
        Voltarium::Module& clock = rig.Create("Clock");
        Set(clock, "inMasterTempo", c.external);
        rig.Run();
        EXPECT_EQ(Out(clock, "outTempoWithoutMod"), c.follows ? c.external : 1.0f);
        EXPECT_EQ(Led(clock, "outMasterSyncLed"), c.follows ? 10.0f : 0.0f);
        EXPECT_EQ(Led(clock, "outInternalSyncLed"), c.follows ? 0.0f : 10.0f);
    }
}

TEST(Clock, AFollowerWiredToALeadersTempoPulsesWithIt)
{
    Rig rig(48000.0f);
    Voltarium::Module& leader = rig.Create("Clock");
    Voltarium::Module& follower = rig.Create("Clock");
    Set(leader, "inTempo", 0.5f); // 84.85 bpm; the follower's own knob stays at 120
    rig.Connect(leader, "outTempo", follower, "inMasterTempo");
    rig.Connect(leader, "outPlayGate", follower, "inMasterPlay");
    Set(leader, "inPlay", 10.0f);
    const ExpectedGate expected(48000.0, 24.0, BpmOf(0.5f), 4.0, 0.0);
    for (long k = 1; k <= 4000; ++k)
    {
        rig.Run();
        ASSERT_EQ(Out(leader, "outClock"), expected.HighAfter(k) ? 10.0f : 0.0f) << "block " << k;
        ASSERT_EQ(Out(follower, "outClock"), Out(leader, "outClock")) << "block " << k;
    }
    EXPECT_NEAR(Out(follower, "outTempoWithoutMod"), 0.5f, 1e-6);
    EXPECT_EQ(Led(follower, "outMasterSyncLed"), 10.0f);
    EXPECT_EQ(Led(follower, "outMasterPlayLed"), 10.0f);
    EXPECT_EQ(Led(follower, "outManualPlayLed"), 0.0f);
}

TEST(Clock, ExtPlayRunsTheClockAndLightsOnlyTheInLed)
{
    Rig rig(44100.0f);
    Voltarium::Module& clock = rig.Create("Clock");
    Set(clock, "inMasterPlay", 10.0f);
    rig.Run();
    EXPECT_EQ(Out(clock, "outPlayGate"), 10.0f);
    EXPECT_EQ(Out(clock, "outReset"), 10.0f);
    EXPECT_EQ(Led(clock, "outMasterPlayLed"), 10.0f);
    EXPECT_EQ(Led(clock, "outManualPlayLed"), 0.0f);

    Set(clock, "inMasterPlay", 0.0f);
    rig.Run();
    EXPECT_EQ(Out(clock, "outPlayGate"), 0.0f);
    EXPECT_EQ(Out(clock, "outClock"), 0.0f);
    EXPECT_FLOAT_EQ(Led(clock, "outMasterPlayLed"), 9.96f); // decaying
    EXPECT_FLOAT_EQ(Led(clock, "outPlayLed"), 9.96f);
}

TEST(Clock, AUserClockIgnoresTheHostTransport)
{
    Rig rig(44100.0f);
    Voltarium::Module& clock = rig.Create("Clock"); // its hidden "inExternalSync" stays at 10
    rig.Transport().playing = true;
    rig.Transport().started = true;
    rig.Transport().tempo = 90.0;
    rig.Run();
    EXPECT_EQ(Out(clock, "outPlayGate"), 0.0f);
    EXPECT_EQ(Out(clock, "outTempoWithoutMod"), 1.0f);
}

namespace
{

/** Drives the graph's transport record the way the engine does once per block. */
void HostBlock(Rig& rig, bool playing, bool started, bool restart, double tempo)
{
    Voltarium::SynthState::TransportInfo& transport = rig.Transport();
    transport.playing = playing;
    transport.started = started;
    transport.restart = restart;
    transport.tempo = tempo;
    rig.Run();
}

} // namespace

TEST(MasterClock, RunsExactlyWhileTheHostPlaysAtTheHostTempo)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        SCOPED_TRACE(rate);
        Rig rig(rate);
        Voltarium::Module& master = rig.Create("MasterClock");
        const double tempo = 137.0;

        HostBlock(rig, false, false, false, tempo);
        EXPECT_EQ(Out(master, "outPlayGate"), 0.0f);
        EXPECT_EQ(Led(master, "outExternalSyncLed"), 10.0f);
        EXPECT_EQ(Led(master, "outInternalSyncLed"), 0.0f);
        EXPECT_FLOAT_EQ(Out(master, "outTempoWithoutMod"), static_cast<float>(std::log2(tempo / 60.0)));

        const ExpectedGate expected(rate, static_cast<double>(rig.BlockLength()), tempo, 4.0, 0.0);
        for (int pass = 0; pass < 2; ++pass)
        {
            // Each start from the top: a reset pulse and the pulse pattern from phase 0.
            for (long k = 1; k <= 1500; ++k)
            {
                HostBlock(rig, true, k == 1, k == 1, tempo);
                ASSERT_EQ(Out(master, "outClock"), expected.HighAfter(k) ? 10.0f : 0.0f) << "block " << k;
                ASSERT_EQ(Out(master, "outReset"), k == 1 ? 10.0f : 0.0f) << "block " << k;
            }
            HostBlock(rig, false, false, false, tempo);
            EXPECT_EQ(Out(master, "outPlayGate"), 0.0f);
            EXPECT_EQ(Out(master, "outClock"), 0.0f);
        }
    }
}

TEST(MasterClock, FollowsNoTransportWithExtOffOrExtPlayWired)
{
    for (const char* setting : {"Ext off", "ExtPlay wired"})
    {
        SCOPED_TRACE(setting);
        Rig rig(48000.0f);
        Voltarium::Module& master = rig.Create("MasterClock");
        if (std::string(setting) == "Ext off")
            Set(master, "inExternalSync", 0.0f);
        else
            Set(master, "inMasterPlay", 0.0f);
        HostBlock(rig, true, true, true, 90.0);
        HostBlock(rig, true, false, false, 90.0);
        EXPECT_EQ(Out(master, "outPlayGate"), 0.0f);
    }
}

TEST(MasterClock, TheStandaloneProgramHasNoTransportToFollow)
{
    StandaloneScope standalone;
    Rig rig(44100.0f);
    Voltarium::Module& master = rig.Create("MasterClock");
    HostBlock(rig, true, true, true, 90.0);
    HostBlock(rig, true, false, false, 90.0);
    EXPECT_EQ(Out(master, "outPlayGate"), 0.0f);
    EXPECT_EQ(Out(master, "outTempoWithoutMod"), 1.0f);
    EXPECT_EQ(Led(master, "outExternalSyncLed"), 0.0f);
    EXPECT_EQ(Led(master, "outInternalSyncLed"), 10.0f);

    Set(master, "inPlay", 10.0f); // its own switch still runs it
    rig.Run();
    EXPECT_EQ(Out(master, "outPlayGate"), 10.0f);
    EXPECT_EQ(Out(master, "outClock"), 10.0f);
}

TEST(Clock, ASampleRateChangeRetimesThePulses)
{
    Rig rig(48000.0f);
    Voltarium::Module& clock = rig.Create("Clock");
    rig.state.SetSampleRate(44100.0f, 22);
    Set(clock, "inPlay", 10.0f);
    ExpectRunning(rig, clock, ExpectedGate(44100.0, 22.0, 120.0, 4.0, 0.0), 4000);
}

TEST(Clock, AnAbsurdExternalTempoStillFinishesItsBlock)
{
    // 60 x 2^1000 beats per minute: the phase jumps by ~1e300 turns a block, where subtracting whole turns one
    // at a time would never end.
    Rig rig(48000.0f);
    Voltarium::Module& clock = rig.Create("Clock");
    Set(clock, "inMasterTempo", 1000.0f);
    Set(clock, "inPlay", 10.0f);
    for (int k = 0; k < 3; ++k)
        rig.Run();
    const double phase = DspOf<nd4::Clock>(clock).GetPulseGenerator().phase;
    EXPECT_GE(phase, 0.0);
    EXPECT_LT(phase, 1.0);
}
