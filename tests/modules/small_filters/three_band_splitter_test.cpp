// The three-band splitter measured at its outputs: each band against the fourth-order Linkwitz-Riley prototype,
// the bands summing to a flat magnitude, the low crossover limit and the mono spreading.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "duredod4/modules/three_band_splitter.h"
#include "modules/small_filters/small_filters_rig.h"

using namespace SmallFiltersTest;

namespace
{

// Runs sines and noise through a two-channel splitter and checks the low, mid and high outputs.
// SplitterRig wires the inputs, and each measurement uses a fresh rig, so no filter state carries
// over from one frequency to the next. Expected gains come from Low4 and High4, chained in the
// order in which the signal passes the two crossovers. The other tests compare whole sample
// vectors for exact equality.
constexpr float kRate = 48000.0f;
using Splitter = nd4::ThreeBandSplitter<2, nd4::AnalogComputerLinkwitzRiley4<2>>;

struct SplitterRig
{
    Splitter dsp;
    Source left;
    Source right;

    explicit SplitterRig(bool connectRight = true) : dsp(kRate)
    {
        dsp.inAudio[0].SetSource(&left.buffer);
        if (connectRight)
        {
            dsp.inAudio[1].SetSource(&right.buffer);
        }
        // This is set for every rig, but it matters only when the right jack is left open; with
        // both jacks connected the second channel has its own input.
        dsp.SetCopyMonoToSecondChannel(true);
    }
};

/** |LP4|: a fourth-order Linkwitz-Riley low band at the warped frequency w. */
double Low4(double w)
{
    return 1.0 / (1.0 + std::pow(w, 4.0));
}

double High4(double w)
{
    // Equals w^4 / (1 + w^4). At the crossover w is 1, so both bands have a gain of 0.5.
    return 1.0 - Low4(w);
}

} // namespace

TEST(ThreeBandSplitter, BandsFollowTheCrossoversAndSumToTheInputsMagnitude)
{
    struct Crossovers
    {
        double lowMid;
        double midHigh;
    };
    // The last pair is reversed: the chain runs in the same order.
    for (const Crossovers& x : {Crossovers{250.0, 4000.0}, Crossovers{100.0, 1000.0}, Crossovers{4000.0, 250.0}})
    {
        for (double hz : {50.0, 250.0, 1000.0, 4000.0, 12000.0})
        {
            SCOPED_TRACE(testing::Message() << x.lowMid << " / " << x.midHigh << " Hz, " << hz << " Hz");
            SplitterRig rig;
            rig.dsp.inLowMidFreq.value = VoltsFor(x.lowMid);
            rig.dsp.inMidHighFreq.value = VoltsFor(x.midHigh);
            const std::size_t window = 4800;
            const std::size_t total = 28800;
            // The right jack is connected but only the left source is rendered, and only channel 0
            // is read.
            const auto out = Render(rig.dsp, {&rig.left},
                                    {&rig.dsp.outAudioLow[0], &rig.dsp.outAudioMid[0], &rig.dsp.outAudioHigh[0]}, total,
                                    [&](std::size_t, std::size_t i) { return Sine(hz, kRate, i); });
            std::vector<float> sum(total);
            for (std::size_t i = 0; i < total; ++i)
            {
                // The bands are added sample by sample before measuring, because their phases
                // decide whether the sum is flat; adding three measured magnitudes would hide a
                // phase error.
                sum[i] = out[0][i] + out[1][i] + out[2][i];
            }
            const double w1 = Warped(hz, x.lowMid, kRate);
            const double w2 = Warped(hz, x.midHigh, kRate);
            EXPECT_NEAR(std::abs(ToneAt(out[0], hz, kRate, window)), Low4(w1), 1e-3);
            // The second crossover splits what the first one passes as high, so mid and high share
            // the factor High4(w1). For the reversed pair at 1000 Hz, w1 is about 0.245 and
            // Low4(w1) about 0.996, which leaves almost nothing for the other two bands.
            EXPECT_NEAR(std::abs(ToneAt(out[1], hz, kRate, window)), High4(w1) * Low4(w2), 1e-3);
            EXPECT_NEAR(std::abs(ToneAt(out[2], hz, kRate, window)), High4(w1) * High4(w2), 1e-3);
            EXPECT_NEAR(std::abs(ToneAt(sum, hz, kRate, window)), 1.0, 1e-3);
        }
    }
}

TEST(ThreeBandSplitter, CrossoversAtOrBelowTwentyHertzRunAtTwo)
{
    const std::size_t total = 400 * BlockLength(kRate);
    const auto noise = [](std::size_t, std::size_t i) { return std::sin(0.73f * static_cast<float>(i * 31 % 2003)); };
    // Builds a new rig on each call, so every run starts from the same state and sees the same
    // noise; the crossover is the only difference between the returned vectors.
    const auto lowBand = [&](double hz) {
        SplitterRig rig(false);
        rig.dsp.inLowMidFreq.value = VoltsFor(hz);
        return Render(rig.dsp, {&rig.left}, {&rig.dsp.outAudioLow[0]}, total, noise)[0];
    };
    const std::vector<float> two = lowBand(2.0);
    // Twenty hertz itself belongs to the limited range, and its output must equal the 2 Hz run bit
    // for bit. At 20.1 Hz the set frequency applies again and the output differs.
    EXPECT_EQ(lowBand(20.0), two);
    EXPECT_EQ(lowBand(5.0), two);
    EXPECT_NE(lowBand(20.1), two);
}

TEST(ThreeBandSplitter, OneConnectedInputFeedsEveryBandOfBothChannels)
{
    SplitterRig rig(false);
    const auto out = Render(rig.dsp, {&rig.left},
                            {&rig.dsp.outAudioLow[0], &rig.dsp.outAudioLow[1], &rig.dsp.outAudioMid[0],
                             &rig.dsp.outAudioMid[1], &rig.dsp.outAudioHigh[0], &rig.dsp.outAudioHigh[1]},
                            4800, [](std::size_t, std::size_t i) { return std::sin(0.05f * static_cast<float>(i)); });
    for (std::size_t band = 0; band < 3; ++band)
    {
        // The outputs are listed in channel pairs per band, so band 1 (mid) compares entries 2 and
        // 3.
        EXPECT_EQ(out[2 * band], out[2 * band + 1]) << "band " << band;
    }
}
