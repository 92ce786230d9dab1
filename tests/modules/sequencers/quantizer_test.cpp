// The quantizer on a table of inputs and note sets, its one-sample mode, its LEDs, its place in a patch and the
// upgrade of version-1 patches.

#include <gtest/gtest.h>

#include <cstdint>

#include "duredod4/modules/quantizer.h"
#include "modules/sequencers/sequencers_rig.h"

using namespace SequencersTest;

namespace
{

constexpr std::uint32_t kAll = nd4::Quantizer::kAllNotes;
constexpr std::uint32_t kC = 1u << 0;
constexpr std::uint32_t kD = 1u << 2;
constexpr std::uint32_t kGA = (1u << 7) | (1u << 9);
constexpr std::uint32_t kNone = 0;
constexpr float kSemitone = 1.0f / 12.0f;
// Outputs lie this far below the exact note.
constexpr float kBelow = 0.00001f;
constexpr float kTolerance = 1e-6f;

} // namespace

TEST(Quantizer, RoundsToTheNearestEnabledNoteWithItsFineOffset)
{
    struct Case
    {
        float input;
        std::uint32_t notes;
        float fine; // knob volts
        float expected;
        int note;
    };
    const Case cases[] = {
        // All notes: half a semitone is the boundary, and exactly half goes up.
        {0.04f, kAll, 0.0f, 0.0f - kBelow, 0},
        {0.05f, kAll, 0.0f, kSemitone - kBelow, 1},
        {kSemitone / 2.0f, kAll, 0.0f, kSemitone - kBelow, 1},
        {-0.04f, kAll, 0.0f, 0.0f - kBelow, 0},
        {-0.05f, kAll, 0.0f, -kSemitone - kBelow, 11},
        {2.0f + 7.2f * kSemitone, kAll, 0.0f, 2.0f + 7.0f * kSemitone - kBelow, 7},
        {-3.0f + 11.6f * kSemitone, kAll, 0.0f, -2.0f - kBelow, 0}, // up into the next octave's C
        // Fine offset: +-5 V is one semitone either way, added to every quantised output.
        {0.04f, kAll, 5.0f, kSemitone - kBelow, 0},
        {0.04f, kAll, -5.0f, -kSemitone - kBelow, 0},
        {0.05f, kAll, 2.5f, 1.5f * kSemitone - kBelow, 1},
        // Only C: everything within half an octave of a C goes to it.
        {-0.5f, kC, 0.0f, 0.0f - kBelow, 0},
        {0.3f, kC, 0.0f, 0.0f - kBelow, 0},
        {0.49f, kC, 0.0f, 0.0f - kBelow, 0},
        {0.97f, kC, 0.0f, 1.0f - kBelow, 0},
        {-1.3f, kC, 5.0f, -1.0f + kSemitone - kBelow, 0},
        // Only G and A, 0.05 V above a C: the A an octave down is nearest.
        {0.05f, kGA, 0.0f, -0.25f - kBelow, 9},
        {3.05f, kGA, 0.0f, 2.75f - kBelow, 9},
        // Only D, 0.9 V above a C: the D of the same octave, not the nearer one above.
        {0.9f, kD, 0.0f, 2.0f * kSemitone - kBelow, 2},
        // No note: the input passes unchanged, without the fine offset.
        {0.37f, kNone, 0.0f, 0.37f, nd4::Quantizer::kNoNote},
        {-1.234f, kNone, 5.0f, -1.234f, nd4::Quantizer::kNoNote},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " notes " << c.notes << " fine " << c.fine);
        const nd4::Quantizer::Result result = nd4::Quantizer::QuantizeSample(c.input, c.notes, c.fine / 60.0f);
        EXPECT_NEAR(result.volts, c.expected, kTolerance);
        EXPECT_EQ(result.note, c.note);
    }
}

TEST(Quantizer, WithoutReadersOnlyTheFirstSampleIsQuantisedAndLightsItsNote)
{
    nd4::Quantizer dsp(48000.0f);
    nd4::OutputBuffer signal;
    for (std::size_t i = 0; i < 4; ++i)
    {
        signal.samples[i] = static_cast<float>(i) * kSemitone; // C, C#, D, D#
    }
    signal.MarkWritten();
    dsp.inSignal.SetSource(&signal);
    dsp.inActive[1].value = 0.0f; // C# off: goes to C or D
    dsp.outQuantized.samples[1] = 99.0f;

    dsp.Process(4);
    EXPECT_NEAR(dsp.outQuantized.samples[0], -kBelow, kTolerance);
    EXPECT_EQ(dsp.outQuantized.samples[1], 99.0f);
    EXPECT_EQ(dsp.outQuantized.silentPrefix, 0u);
    EXPECT_EQ(dsp.outPlayLed[0].value, 10.0f);
    EXPECT_EQ(dsp.outPlayLed[2].value, 0.0f);
    EXPECT_EQ(dsp.outActiveLed[0].value, 10.0f);
    EXPECT_EQ(dsp.outActiveLed[1].value, 0.0f);

    // Read by an audio input: the whole block, and every note played lights.
    nd4::InputBuffer reader;
    reader.SetSource(&dsp.outQuantized);
    dsp.Process(4);
    const float expected[] = {0.0f, 2.0f * kSemitone, 2.0f * kSemitone, 3.0f * kSemitone};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(dsp.outQuantized.samples[i], expected[i] - kBelow, kTolerance) << i;
    }
    const bool lit[12] = {true, false, true, true};
    for (std::size_t n = 0; n < 12; ++n)
    {
        EXPECT_EQ(dsp.outPlayLed[n].value == 10.0f, lit[n]) << n;
    }

    // The block entry the engine never calls quantises one sample whatever reads the output.
    dsp.outQuantized.samples[1] = 99.0f;
    dsp.ProcessAlternate(4);
    EXPECT_EQ(dsp.outQuantized.samples[1], 99.0f);
}

TEST(Quantizer, QuantisesTheVoltageOfASequencerInAPatch)
{
    Rig rig;
    Voltarium::Module& sequencer = rig.Create("GateCVSequencer8");
    Voltarium::Module& quantizer = rig.Create("Quantizer");
    ASSERT_TRUE(rig.Connect(sequencer, "outCV", quantizer, "inSignal"));
    Set(sequencer, "inStepCV1", 7.3f); // -5 + 7.3 = 2.3 V
    Set(quantizer, "inActive1", 0.0f);
    Set(quantizer, "inActive2", 0.0f);
    Set(quantizer, "inActive3", 0.0f);
    Set(quantizer, "inActive4", 0.0f);
    Set(quantizer, "inActive5", 0.0f); // 2.3 V lies between D# (2.25) and E (2.333): both off
    Set(quantizer, "inFineTune", 2.5f);
    Set(sequencer, "inClock", 10.0f);
    rig.Run();
    const float out = DspOf<nd4::Quantizer>(quantizer).outQuantized.samples[0];
    EXPECT_NEAR(out, 2.0f + 5.0f * kSemitone + 0.5f * kSemitone - kBelow, 1e-5f); // F, half a semitone up
    EXPECT_EQ(Led(quantizer, "outPlayLed6"), 10.0f);
}

TEST(Quantizer, VersionOnePatchesGetTheSignalInputAtUnityGain)
{
    struct Case
    {
        bool savedAttenuator;
        float expected;
    };
    for (const Case c : {Case{false, 5.0f}, Case{true, 3.0f}})
    {
        Rig rig;
        Voltarium::Module& quantizer = rig.Create("Quantizer");
        *quantizer.GetAudioInputAttenuatorPointer("inSignal") = 1.0f;
        Voltarium::UserValues saved;
        saved.stateVersion = 1;
        saved.cvValues["inSignal"] = {2.0f, 1.0f, 1.0f, 1.0f, 1.0f}; // a CV input in version 1
        saved.cvValues["inFineTune"] = {-1.5f};
        if (c.savedAttenuator)
        {
            saved.attenuators["inSignal"] = 3.0f;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(quantizer.LoadUserValues(saved), Voltarium::kLoadGood);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(*quantizer.GetAudioInputAttenuatorPointer("inSignal"), c.expected);
        EXPECT_EQ(quantizer.GetInputValue("inFineTune"), -1.5f);
    }
}
