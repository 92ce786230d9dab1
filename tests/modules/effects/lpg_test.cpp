// The low-pass gate: closed when undriven, open at full drive, the cells' targets, the ping and its LED, the
// second channel in series, and non-finite controls.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "duredod4/modules/lpg.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

// Drives the gate object block by block with a generated signal, collects both outputs and
// compares them with the cells' drive, resistance and cutoff. Each test sets controls on the
// object, calls Run one or more times and then inspects the accumulated samples or the state after
// the last block. Drive comes from the control voltages or from a ping pulse, and the cells react
// to it gradually, so the tests render long enough for them to settle. Unless the second input or
// CV is patched, channel 2 takes its signal or drive from channel 1.
constexpr float kRate = 44100.0f;
constexpr std::size_t kBlock = 22;
constexpr float kPi = 3.14159265f;

/** The gate on its own; channel 1 reads a buffer the test fills, channel 2 only when asked. */
struct GateRun
{
    // The object holds pointers to the source buffers beside it, so a copied or moved GateRun
    // would still read the buffers of the original.
    nd4::LPG dsp{kRate};
    ConstantSource source1;
    ConstantSource source2;
    std::vector<float> out1;
    std::vector<float> out2;

    explicit GateRun(bool secondInput = false)
    {
        dsp.inSignal1.SetSource(&source1.buffer);
        if (secondInput)
        {
            dsp.inSignal2.SetSource(&source2.buffer);
        }
    }

    template <typename Signal>
    void Run(std::size_t frames, Signal signal)
    {
        // Whole blocks are rendered, so the length is rounded up: 4410 frames become 201 blocks or
        // 4422 frames. The index passed to the signal restarts at 0 in each call, while the
        // collected outputs keep growing.
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            for (std::size_t i = 0; i < kBlock; ++i)
            {
                source1.buffer.samples[i] = signal(done + i);
            }
            // The source starts out marked as entirely silent; the mark must be cleared once real
            // samples are written, or it would contradict the buffer.
            source1.buffer.silentPrefix = 0;
            dsp.Process(kBlock);
            out1.insert(out1.end(), dsp.outSignal1.samples, dsp.outSignal1.samples + kBlock);
            out2.insert(out2.end(), dsp.outSignal2.samples, dsp.outSignal2.samples + kBlock);
        }
    }
};

float Sine(std::size_t n, float hz, float peak)
{
    return peak * std::sin(2.0f * kPi * hz * static_cast<float>(n) / kRate);
}

/** The largest magnitude from frame `from` on. */
float Peak(const std::vector<float>& samples, std::size_t from, std::size_t to = std::size_t(-1))
{
    float peak = 0.0f;
    // The default end is clipped to the sample count, and a start past the end gives 0. NaN
    // samples do not raise the maximum, which is why the test of non-finite controls uses
    // AllFinite instead.
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
    {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

float Decibels(float ratio)
{
    // A ratio of 0 gives minus infinity, which still satisfies an upper bound in decibels.
    return 20.0f * std::log10(ratio);
}

} // namespace

TEST(LowPassGate, UndrivenGateIsClosedBelowMinus90Decibels)
{
    GateRun run;
    run.Run(44100, [](std::size_t n) { return Sine(n, 2000.0f, 25.0f); });
    // Measuring from frame 0 includes the start, so a gate that opened briefly before closing
    // would fail. At a peak of 25, -90 dB allows about 0.0008.
    EXPECT_LT(Decibels(Peak(run.out1, 0) / 25.0f), -90.0f);
    EXPECT_LT(Decibels(Peak(run.out2, 0) / 25.0f), -90.0f);
    EXPECT_EQ(run.dsp.cell(0).Resistance(), nd4::LampResistorCell::kDark);
    EXPECT_EQ(run.dsp.outCV1Led.value, 0.0f);
}

TEST(LowPassGate, FullDriveOpensBothCellsWithinAHundredMilliseconds)
{
    GateRun run;
    run.dsp.inCV1.value = 10.0f;
    run.Run(4410, [](std::size_t n) { return Sine(n, 1000.0f, 10.0f); });
    EXPECT_NEAR(run.dsp.cell(0).Resistance(), 1000.0f, 1.0f);
    EXPECT_NEAR(run.dsp.CutoffHz(0), 14500.0f, 15.0f);
    EXPECT_NEAR(run.dsp.CutoffHz(1), 16500.0f, 15.0f);
    // One pole at 14.5 kHz, then the second cell's at 16.5 kHz in series.
    const float first = 1.0f / std::sqrt(1.0f + std::pow(1000.0f / 14500.0f, 2.0f));
    const float second = first / std::sqrt(1.0f + std::pow(1000.0f / 16500.0f, 2.0f));
    // The first 3410 frames are skipped so the peak is taken once the cells have opened. The
    // expected gains at 1 kHz are about 0.998 for one pole and 0.996 for both.
    EXPECT_NEAR(Peak(run.out1, 3410) / 10.0f, first, 0.01f);
    EXPECT_NEAR(Peak(run.out2, 3410) / 10.0f, second, 0.01f);
    EXPECT_EQ(run.dsp.outCV1Led.value, 10.0f);
}

TEST(LowPassGate, CellsFollowTheirCurvesAndClampTheCutoff)
{
    struct Case
    {
        float rate;
        float cv2;
        float cutoff2;
    };
    // In the last case full drive would ask for 16500 Hz, above half the rate of 22050, so the
    // cutoff is held at 0.499 * 22050 = 11002.95.
    for (const Case& c : {Case{44100.0f, 1.5f, 20.62f}, Case{44100.0f, 1.0f, 0.033f}, Case{22050.0f, 10.0f, 11002.95f}})
    {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.cv2);
        GateRun run;
        run.dsp.SetSampleRate(c.rate);
        run.dsp.inCV2.value = c.cv2;
        // One second of silence lets the cell settle; the cutoff depends on the drive, so no
        // signal is needed.
        run.Run(static_cast<std::size_t>(c.rate), [](std::size_t) { return 0.0f; });
        EXPECT_NEAR(run.dsp.CutoffHz(1), c.cutoff2, 0.01f * c.cutoff2);
    }
}

TEST(LowPassGate, PingPlucksBothChannelsForTenMillisecondsAndItsLedFadesSlowly)
{
    GateRun run(true);
    run.dsp.inManualPingTrig.value = 10.0f;
    run.Run(kBlock, [](std::size_t n) { return Sine(n, 500.0f, 10.0f); });
    EXPECT_EQ(run.dsp.outPingLed.value, 10.0f);
    EXPECT_EQ(run.dsp.cell(1).Drive(), 10.0f);
    // The trigger input stays at 10 throughout, yet the pulse ends, so a ping starts on the rising
    // edge. After 20 blocks 440 of its 441 frames are used, and the one left keeps the 21st block
    // driven.
    run.Run(20 * kBlock, [](std::size_t n) { return Sine(n, 500.0f, 10.0f); });
    EXPECT_EQ(run.dsp.cell(0).Drive(), 10.0f) << "441 frames: 21 blocks of 22";
    run.Run(kBlock, [](std::size_t n) { return Sine(n, 500.0f, 10.0f); });
    EXPECT_EQ(run.dsp.cell(0).Drive(), 0.0f);
    // The ping LED was lit in the first block and has faded in the 21 that followed, to about
    // 9.79. The CV LED stayed lit through block 21 and has faded once.
    EXPECT_NEAR(run.dsp.outPingLed.value, 10.0f * std::pow(0.99899852f, 21.0f), 1e-3f);
    EXPECT_EQ(run.dsp.outCV1Led.value, 10.0f * std::pow(0.996f, 1.0f)) << "a CV LED fades faster";

    // The pluck: loud while lit, falling away as the cell darkens.
    const float lit = Peak(run.out1, 10 * kBlock, 21 * kBlock);
    run.Run(8820, [](std::size_t n) { return Sine(n, 500.0f, 10.0f); });
    EXPECT_GT(lit, 9.0f);
    // The last 441 frames hold five periods of the 500 Hz tone, so the peak does not depend on the
    // phase.
    EXPECT_LT(Peak(run.out1, run.out1.size() - 441), 0.1f * lit) << "200 ms later";
    EXPECT_LT(Peak(run.out2, 0), 1e-6f) << "the second channel filters its own silent input";
}

TEST(LowPassGate, PingDuringAPulseLengthensIt)
{
    GateRun run;
    run.dsp.inPingTrig.value = 10.0f;
    run.Run(5 * kBlock, [](std::size_t) { return 0.0f; });
    run.dsp.inPingTrig.value = 0.0f;
    // The low block in between is needed for the trigger to see a second rising edge.
    run.Run(kBlock, [](std::size_t) { return 0.0f; });
    run.dsp.inPingTrig.value = 10.0f;
    run.Run(30 * kBlock, [](std::size_t) { return 0.0f; });
    // The last block starts at frame 770. A pulse merely restarted at frame 132 would have ended
    // at 573, while two pulses added together last until 882.
    EXPECT_EQ(run.dsp.cell(0).Drive(), 10.0f) << "36 blocks in, two pulses of 441 frames are still running";
}

TEST(LowPassGate, SecondChannelRunsInSeriesWithTheFirstCVUntilPatched)
{
    GateRun run;
    run.dsp.inCV1.value = 3.0f;
    run.dsp.inCV2Level.value = 5.0f;
    run.Run(44100, [](std::size_t n) { return Sine(n, 200.0f, 10.0f); });
    // A level of 5 out of 10 halves the CV: 3 * 5 / 10 = 1.5.
    EXPECT_FLOAT_EQ(run.dsp.cell(1).Drive(), 1.5f) << "CV1 scaled by the second level";
    EXPECT_GT(Peak(run.out2, 40000), 0.0f);
    EXPECT_LT(Peak(run.out2, 40000), Peak(run.out1, 40000)) << "two poles darken more than one";

    // Zero counts as a patched CV, so the drive drops to 0 and no longer follows the first CV. The
    // unpatched state needs a marker value of its own.
    run.dsp.inCV2.value = 0.0f;
    run.Run(kBlock, [](std::size_t) { return 0.0f; });
    EXPECT_FLOAT_EQ(run.dsp.cell(1).Drive(), 0.0f);
}

TEST(LowPassGate, NonFiniteControlsKeepTheOutputFinite)
{
    const float kInf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        GateRun run;
        // All controls go bad at once while the audio stays finite, so any non-finite output
        // sample must come from the controls.
        for (nd4::InputVar* input :
             {&run.dsp.inPingTrig, &run.dsp.inPingLevel, &run.dsp.inManualPingTrig, &run.dsp.inCV1, &run.dsp.inCV2,
              &run.dsp.inCV1Level, &run.dsp.inCV2Level, &run.dsp.inBias})
        {
            input->value = bad;
        }
        run.Run(4410, [](std::size_t n) { return Sine(n, 300.0f, 10.0f); });
        EXPECT_TRUE(AllFinite(run.out1.data(), run.out1.size()));
        EXPECT_TRUE(AllFinite(run.out2.data(), run.out2.size()));
    }
}

TEST(LowPassGate, ModuleOffersStereoJacksAndTheFactoryKnobs)
{
    Rig rig(44100.0f);
    Voltarium::Module& gate = rig.Create("LPG");
    EXPECT_EQ(gate.GetNextChannelLinks().at("inSignal1"), "inSignal2");
    EXPECT_EQ(gate.GetNextChannelLinks().at("inCV1"), "inCV2");
    EXPECT_EQ(gate.GetNextChannelLinks().at("outSignal1"), "outSignal2");
    // The knob has to start at the marker value, otherwise a new module's second cell would ignore
    // the first CV.
    EXPECT_EQ(gate.GetInputValue("inCV2"), nd4::LPG::kUnpatchedCV2);
    EXPECT_EQ(gate.GetInputValue("inPingLevel"), 10.0f);
    EXPECT_NE(gate.GetLedValuePointer("outPingLed"), nullptr);
}
