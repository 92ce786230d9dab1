// The Vorrel filter: the generated amplitude tables against the reference rows, the morphs between objects and
// positions, band frequencies and damping, the default DC gain, loud input, the fade-in, non-finite controls and
// the stereo module around two channels.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "duredod4/modules/multi_channel_vorrel_filter.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

using Data = nd4::VorrelResonatorData;
using Filter = nd4::VorrelFilter;

constexpr std::size_t kBlock = 22;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One row of an object's amplitude table. Rows run from 0 to 63, and position p up to 0.5 lies at
// row 126 p, so row 63 is the middle.
struct ReferenceRow
{
    std::size_t object;
    std::size_t row;
    std::vector<float> amplitudes; ///< the first 17 modes, to four significant digits
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::vector<ReferenceRow>& ReferenceRows()
{
    static const std::vector<ReferenceRow> rows{
        {3,
         63,
         {0.5f, 0.00001f, 0.5f, 0.00001f, 0.5f, 0.00001f, 0.5f, 0.00001f, 0.5f, 0.00001f, 0.5f, 0.00001f, 0.5f,
          0.00001f, 0.5f, 0.00001f, 0.5f}},
        {3,
         12,
         {0.1472f, 0.2806f, 0.3876f, 0.4586f, 0.4878f, 0.4735f, 0.4183f, 0.3285f, 0.2134f, 0.08413f, 0.04762f, 0.1708f,
          0.2758f, 0.3553f, 0.4047f, 0.422f, 0.4077f}},
        {3,
         13,
         {0.1589f, 0.2993f, 0.4054f, 0.4656f, 0.4749f, 0.4343f, 0.3513f, 0.2379f, 0.109f, 0.01987f, 0.1349f, 0.2256f,
          0.2857f, 0.3139f, 0.3129f, 0.2884f, 0.2479f}},
        {3,
         36,
         {0.3901f, 0.4835f, 0.2134f, 0.2086f, 0.4619f, 0.3651f, 0.007067f, 0.3345f, 0.4129f, 0.1927f, 0.1429f, 0.3471f,
          0.2942f, 0.05168f, 0.1942f, 0.2846f, 0.1878f}},
        {3,
         37,
         {0.3976f, 0.4765f, 0.1786f, 0.25f, 0.4663f, 0.3103f, 0.0747f, 0.3737f, 0.3627f, 0.0795f, 0.2302f, 0.3284f,
          0.1715f, 0.08193f, 0.2267f, 0.1806f, 0.02462f}},
        {4,
         63,
         {0.7071f, 0.00001414f, 0.7071f, 0.00001414f, 0.7071f, 0.00001414f, 0.7071f, 0.00001414f, 0.7071f, 0.00001414f,
          0.7071f, 0.00001414f, 0.7071f, 0.00001414f, 0.7071f, 0.00001414f, 0.7071f}},
        {1,
         63,
         {0.4996f, -0.00001f, 0.0009793f, 0.4977f, -0.00001f, -0.00001f, 0.00001f, 0.002625f, 0.4944f, -0.00001f,
          -0.00001f, 0.00001f, -0.00001f, 0.00001f, 0.004987f, 0.4897f, -0.00001f}},
    };
    return rows;
}

/** One unit in the fourth significant digit of v. */
float FourthDigit(float v)
{
    // The tolerance follows the size of the value: 0.1472 allows 0.0001 and 0.08413 allows
    // 0.00001. The magnitude is needed because object 1 has negative entries. An entry of exactly
    // 0 would give a tolerance of 0, as log10(0) is minus infinity.
    return std::pow(10.0f, std::floor(std::log10(std::fabs(v))) - 3.0f);
}

/** A mono filter fed from a buffer; collects its output. */
struct FilterRun
{
    Filter dsp;
    ConstantSource source;
    std::vector<float> out;

    // The filter is given the address of this object's own source, so a FilterRun must stay where
    // it was built.
    explicit FilterRun(float rate = 44100.0f) : dsp(rate) { dsp.inAudio.SetSource(&source.buffer); }

    template <typename Signal>
    void Run(std::size_t frames, Signal signal)
    {
        // Rounds up to whole blocks, so 2000 frames become 91 blocks, or 2002. `signal` counts
        // from 0 again in each call, while the output keeps growing.
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            for (std::size_t i = 0; i < kBlock; ++i)
            {
                source.buffer.samples[i] = signal(done + i);
            }
            source.buffer.silentPrefix = 0;
            dsp.Process(kBlock);
            out.insert(out.end(), dsp.outAudio.samples, dsp.outAudio.samples + kBlock);
        }
    }
};

/** The frequency a band's g was made for. */
float BandHz(const Filter& filter, std::size_t j)
{
    // Inverts g = tan(pi f / rate), the usual prewarping of such filters. For example g = 1 at
    // 44.1 kHz gives a quarter of the rate, 11025 Hz.
    return std::atan(filter.band(j).g) * filter.sampleRate / 3.14159265f;
}

} // namespace

// Checks the generated tables against rows written down to four digits, then a few single values
// that the other tests build on.
TEST(VorrelFilter, GeneratedTablesReproduceTheReferenceRows)
{
    const Data& data = Data::Get();
    for (const ReferenceRow& reference : ReferenceRows())
    {
        // Object 5 has to show the same row as object 4, so that row is checked against both. For
        // the other objects the second pass just repeats the first.
        for (std::size_t object : {reference.object, reference.object == 4 ? std::size_t{5} : reference.object})
        {
            for (std::size_t i = 0; i < reference.amplitudes.size(); ++i)
            {
                const float expected = reference.amplitudes[i];
                EXPECT_NEAR(data.object(object).amplitudes[reference.row][i], expected, FourthDigit(expected))
                    << "object " << object << " row " << reference.row << " mode " << i;
            }
        }
    }
    EXPECT_NEAR(data.ReferenceGain(), 4.553719f, 1e-5f);
    EXPECT_EQ(data.object(2).ratios[16], 13.3978f);
    EXPECT_EQ(data.object(0).ratios[0], 1.0f);
}

TEST(VorrelFilter, ObjectAndPositionMorphAtKnownPoints)
{
    const Data& data = Data::Get();
    struct Case
    {
        float coordinate;
        std::size_t lower;
        float weight;
    };
    // The weight is not simply the fraction: half-way from 3 to 4 counts 0.25, half-way from 2 to
    // 3 counts 0.5. Infinity falls back to object 0 like NaN and negative values, not to the last
    // object.
    for (const Case& c : {Case{3.5f, 3, 0.25f}, Case{2.5f, 2, 0.5f}, Case{5.0f, 5, 0.0f}, Case{3.0f, 3, 0.0f},
                          Case{kNaN, 0, 0.0f}, Case{kInf, 0, 0.0f}, Case{-2.0f, 0, 0.0f}})
    {
        SCOPED_TRACE(c.coordinate);
        const Filter::Ratios ratios = Filter::InterpolateModeRatios(c.coordinate);
        for (std::size_t i = 0; i < Filter::kBands; ++i)
        {
            const float lower = data.object(c.lower).ratios[i];
            // With weight 0 the next object is not asked for, so coordinate 5 does not need an
            // object 6.
            const float upper = c.weight == 0.0f ? lower : data.object(c.lower + 1).ratios[i];
            EXPECT_NEAR(ratios[i], (1.0f - c.weight) * lower + c.weight * upper, 1e-4f * upper) << i;
        }
    }

    // Position 0.29 lies at row 36.54; 0.71 mirrors it; a non-finite position takes 0.
    const Filter::Gains at029 = Filter::InterpolateKernel(3.0f, 0.29f, Filter::kBands, false);
    const Filter::Gains at071 = Filter::InterpolateKernel(3.0f, 0.71f, Filter::kBands, false);
    const auto& rows = data.object(3).amplitudes;
    for (std::size_t i = 0; i < Filter::kBands; ++i)
    {
        EXPECT_NEAR(at029[i], 0.46f * rows[36][i] + 0.54f * rows[37][i], 1e-5f) << i;
        EXPECT_NEAR(at071[i], at029[i], 1e-4f) << i;
    }
    EXPECT_EQ(Filter::InterpolateKernel(3.0f, kNaN, Filter::kBands, false)[0], rows[0][0]);
    // Limited to four bands and scaled: those four share the whole ReferenceGain and the bands
    // above them get 0.
    const Filter::Gains four = Filter::InterpolateKernel(3.0f, 0.29f, 4, true);
    EXPECT_NEAR(four[0] + four[1] + four[2] + four[3], data.ReferenceGain(), 1e-4f);
    EXPECT_EQ(four[4], 0.0f);
}

// The band settings are read back from the filter after one block, because they are made while it
// processes. Silence is enough as input.
TEST(VorrelFilter, BandFrequenciesAndDampingAtTwoRates)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        FilterRun defaults(rate);
        defaults.Run(kBlock, [](std::size_t) { return 0.0f; });
        for (std::size_t j = 0; j < Filter::kBands; ++j)
        {
            EXPECT_NEAR(BandHz(defaults.dsp, j), 261.62558f * static_cast<float>(j + 1), 0.05f) << j;
            // The two lowest bands share one damping: 2/32 for bands 0 and 1, then 3/32 for band
            // 2, up to 17/32 for band 16.
            EXPECT_FLOAT_EQ(defaults.dsp.band(j).k, static_cast<float>(j == 0 ? 2 : j + 1) / 32.0f) << j;
        }

        // Object 10, cutoff 6: the bars' high modes pile up at the top band frequency.
        const float top = rate < 96000.0f ? 19845.0f : 20000.0f;
        EXPECT_FLOAT_EQ(Filter::MaxBandHz(rate), top);
        FilterRun high(rate);
        high.dsp.inResonator.value = 10.0f;
        high.dsp.inCutoff.value = 6.0f;
        high.Run(kBlock, [](std::size_t) { return 0.0f; });
        std::size_t atTop = 0;
        for (std::size_t j = 0; j < Filter::kBands; ++j)
        {
            // Counts within 1 Hz, since going back from g through atan in single precision does
            // not return the exact frequency.
            atTop += std::fabs(BandHz(high.dsp, j) - top) < 1.0f ? 1 : 0;
        }
        EXPECT_EQ(atTop, 16u) << "every band but the base at 16744 Hz";
    }
}

// A band-pass lets no steady level through, so after one second of a constant 1 only the low-pass
// band is left in the output.
TEST(VorrelFilter, DefaultDcGainIsTheLowPassBandsGain)
{
    FilterRun run;
    run.Run(44100, [](std::size_t) { return 1.0f; });
    const Filter::Gains gains = Filter::InterpolateKernel(3.0f, 0.29f, Filter::kBands, true);
    // The raw value 0.46 x 0.3901 + 0.54 x 0.3976 = 0.3942 becomes 0.4099 once the gains are
    // scaled from a sum of about 4.379 to ReferenceGain. Coordinate 3 and position 0.29 are what
    // the filter uses by default.
    EXPECT_NEAR(gains[0], 0.40990f, 1e-4f);
    EXPECT_NEAR(run.out.back(), gains[0], 1e-3f);
}

// The gains start at 0 and ramp to their targets within the first block, so the first sample is
// exactly 0 while the gains read after the block are already the final ones.
TEST(VorrelFilter, FirstBlockFadesInFromSilenceAndLoudInputStaysBounded)
{
    FilterRun run;
    run.Run(kBlock, [](std::size_t) { return 5.0f; });
    EXPECT_EQ(run.out[0], 0.0f);
    const Filter::Gains gains = Filter::InterpolateKernel(3.0f, 0.29f, Filter::kBands, true);
    for (std::size_t j = 0; j < Filter::kBands; ++j)
    {
        EXPECT_NEAR(run.dsp.gains()[j], gains[j], 1e-5f);
    }

    FilterRun loud;
    loud.dsp.inQ.value = 13.0f;
    // 523.25 Hz is the default centre of the second band, so the loud sine drives a resonance head
    // on.
    loud.Run(44100, [](std::size_t n) { return 100.0f * std::sin(2.0f * 3.14159265f * 523.25f * n / 44100.0f); });
    ASSERT_TRUE(AllFinite(loud.out.data(), loud.out.size()));
    float peak = 0.0f;
    for (float v : loud.out)
    {
        peak = std::max(peak, std::fabs(v));
    }
    // Sixteen band-passes within +-10 each, weighted by gains summing to 4.55, plus the low-pass.
    EXPECT_LT(peak, 10.0f * 4.6f + 100.0f * gains[0] * 2.0f);
}

// Sets the controls to a non-finite value, runs, then returns to ordinary values in the same
// filter, since a NaN caught in its state would last into the second run.
TEST(VorrelFilter, NonFiniteControlsKeepTheOutputFinite)
{
    for (float bad : {kNaN, kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        FilterRun run;
        for (nd4::InputVar* input : {&run.dsp.inCutoff, &run.dsp.inQ, &run.dsp.inPosition, &run.dsp.inResonator,
                                     &run.dsp.inModularPitch, &run.dsp.inInputGain, &run.dsp.inOutputGain})
        {
            input->value = bad;
        }
        run.Run(2000, [](std::size_t n) { return 10.0f * std::sin(0.05f * n); });
        // inPosition is left at the bad value, so the recovery is checked with the position still
        // non-finite; InterpolateKernel reads it as 0.
        run.dsp.inCutoff.value = 0.0f;
        run.dsp.inQ.value = 5.0f;
        run.dsp.inResonator.value = 6.0f;
        run.dsp.inModularPitch.value = 0.0f;
        // A gain control of 0 does not mean silence, as the last check of this loop needs signal
        // to come through.
        run.dsp.inInputGain.value = 0.0f;
        run.dsp.inOutputGain.value = 0.0f;
        run.Run(2000, [](std::size_t n) { return 10.0f * std::sin(0.05f * n); });
        EXPECT_TRUE(AllFinite(run.out.data(), run.out.size()));
        // The two samples lie 0.35 rad apart on the sine, so they cannot both be at a zero
        // crossing of a live output.
        EXPECT_GT(std::fabs(run.out.back()) + std::fabs(run.out[run.out.size() - 7]), 0.0f);
    }
}

// Only channel 1 has an input here, and the shared cutoff is set on the stereo filter itself, not
// on its channels.
TEST(VorrelFilter, StereoFilterSharesItsKnobsAndSpreadsTheFirstInput)
{
    nd4::MultiChannelVorrelFilter<2> dsp(48000.0f);
    dsp.copyMonoToSecondChannel = true;
    EXPECT_EQ(dsp.channel2.sampleRate, 48000.0f);
    ConstantSource source(3.0f);
    dsp.channel1.inAudio.SetSource(&source.buffer);
    dsp.inCutoff.value = 1.0f;
    // Twenty blocks take the filter past the fade-in, so the comparison below is made on real
    // signal and not on two silent channels; the check on sample 5 makes sure of it.
    for (int b = 0; b < 20; ++b)
    {
        dsp.Process(kBlock);
    }
    EXPECT_NEAR(BandHz(dsp.channel2, 0), 523.25f, 0.1f) << "the knob reaches both channels";
    EXPECT_GT(std::fabs(dsp.channel1.outAudio.samples[5]), 0.1f);
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        // Exact equality: the second channel has to carry the very samples of the first, not a
        // similar result.
        ASSERT_EQ(dsp.channel1.outAudio.samples[i], dsp.channel2.outAudio.samples[i]) << i;
    }

    ConstantSource silence;
    dsp.channel2.inAudio.SetSource(&silence.buffer);
    dsp.Process(kBlock);
    // The limit holds in the very first block after connecting, so channel 2 must not ring on with
    // the signal it carried a moment before.
    EXPECT_LT(std::fabs(dsp.channel2.outAudio.samples[5]), 1e-6f) << "a connected second input stops the copy";
}

// Checks the names and links the module declares: the port names without a number lead to channel
// 1, and channel 1's jacks are linked to those of channel 2.
TEST(VorrelFilter, ModuleDeclaresTheSharedKnobsAndTheFormerPortNames)
{
    Rig rig(44100.0f);
    Voltarium::Module& module = rig.Create("VorrelFilter2Ch");
    EXPECT_EQ(module.GetRenamedPorts().at("inAudio"), "inAudio1");
    EXPECT_EQ(module.GetRenamedPorts().at("outAudio"), "outAudio1");
    EXPECT_EQ(module.GetNextChannelLinks().at("inAudio1"), "inAudio2");
    EXPECT_EQ(module.GetNextChannelLinks().at("outAudio1"), "outAudio2");
    EXPECT_TRUE(module.HasCVInput("inModularPitch"));
    EXPECT_FALSE(module.HasCVInput("inPosition")) << "the position keeps its default";
    // This default of 6 matches object coordinate 3, half the control's value, which the tests
    // above use for the default sound.
    EXPECT_EQ(module.GetInputValue("inResonator"), 6.0f);
}
