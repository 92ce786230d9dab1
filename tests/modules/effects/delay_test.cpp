// The output-chain delay: echo timing and gain, tempo following, feedback, pan laws, line sizes and clearing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "duredod4/modules/standard_delay.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

constexpr float kRate = 44100.0f;
constexpr std::size_t kBlock = 22;

/** A delay on its own, fed block by block from two buffers; collects both outputs. */
struct DelayRun
{
    nd4::StandardDelay dsp;
    ConstantSource left;
    ConstantSource right;
    std::vector<float> outLeft;
    std::vector<float> outRight;

    explicit DelayRun(float rate = kRate) : dsp(rate)
    {
        // The inputs go on reading these member buffers, which Impulse refills before each block,
        // so an instance must not be moved.
        dsp.inAudioLeft.SetSource(&left.buffer);
        dsp.inAudioRight.SetSource(&right.buffer);
        dsp.inDry.value = 0.0f;
        dsp.inWet.value = 10.0f;
        dsp.inFeedback.value = 0.0f;
        dsp.inCutoff.value = 10.0f; // above 0.45 of the rate: no filtering
    }

    /** An impulse of 1 on the chosen side at frame 0, then `frames` frames in all. */
    void Impulse(bool onLeft, std::size_t frames, bool silent = false)
    {
        // Runs whole blocks, so 520 frames become 528. The outputs are appended to those of
        // earlier calls, and frame numbers therefore count from the first call on. With `silent`
        // the lines run on without a new impulse, which shows what was still inside them.
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            // Clearing both sides first takes the impulse out again for the second block.
            left.Set(0.0f);
            right.Set(0.0f);
            if (done == 0 && !silent)
            {
                (onLeft ? left : right).buffer.samples[0] = 1.0f;
                (onLeft ? left : right).buffer.silentPrefix = 0;
            }
            dsp.Process(kBlock);
            outLeft.insert(outLeft.end(), dsp.outAudioLeft.samples, dsp.outAudioLeft.samples + kBlock);
            outRight.insert(outRight.end(), dsp.outAudioRight.samples, dsp.outAudioRight.samples + kBlock);
        }
    }
};

/** Frames whose magnitude is above the loop's denormal guard, with their values. */
std::vector<std::pair<std::size_t, float>> Echoes(const std::vector<float>& samples)
{
    std::vector<std::pair<std::size_t, float>> echoes;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        if (std::fabs(samples[i]) > 1e-12f)
        {
            echoes.emplace_back(i, samples[i]);
        }
    }
    return echoes;
}

} // namespace

TEST(OutputDelay, OneSecondEchoArrivesOnItsOwnSideAtFullLevel)
{
    DelayRun run;
    // The control is the base-2 logarithm of the delay in seconds, so 0 means one second or 44100
    // frames.
    run.dsp.inDelay.value = 0.0f;
    run.Impulse(true, 44100 + 2 * kBlock);
    const auto left = Echoes(run.outLeft);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].first, 44100u);
    EXPECT_FLOAT_EQ(left[0].second, 1.0f);
    EXPECT_TRUE(Echoes(run.outRight).empty());
}

TEST(OutputDelay, EchoFollowsTheMasterClockTempoThroughTheGraph)
{
    // As the Document wires it: the clock's tempo (log2 of beats per second) modulates "inDelay" at -5, so
    // 120 BPM moves the -1 exponent to -2: a quarter of a second, 11025 frames at 44.1 kHz.
    Rig rig(kRate);
    Voltarium::Module& clock = rig.Create("MasterClock");
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& delay = rig.Create("OutputEffectDelay");
    rig.Connect(host, "outAudioLeft", delay, "inAudioLeft");
    rig.Connect(host, "outAudioRight", delay, "inAudioRight");
    // Input slot 1 is the modulation beside the knob itself; its amount has index 0 below.
    rig.Connect(clock, "outTempo", delay, "inDelay", 1);
    float* amount = delay.GetModulationAmountPointer("inDelay", 0);
    ASSERT_NE(amount, nullptr);
    *amount = -5.0f;
    delay.SetInputValue("inWet", 10.0f);
    delay.SetInputValue("inFeedback", 0.0f);
    DspOf<nd4::StandardDelay>(delay).inDry.value = 0.0f; // not on the panel: only the echo comes out
    // The expected 11025 frames hold for this tempo alone, so a different default has to stop the
    // test here.
    ASSERT_EQ(rig.state.GetTransport().tempo, 120.0);

    // Settle knobs and modulation first, then one host sample of 1/25: 1 V in the patch.
    const std::size_t n = rig.BlockLength();
    // The impulse is sent only after 400 blocks, because a delay time that is still gliding would
    // move or smear the echo.
    const std::size_t settle = 400 * n;
    std::vector<std::vector<float>> input(2, std::vector<float>(settle + 11025 + 4 * n));
    input[0][settle] = 0.04f;
    auto& dsp = DspOf<nd4::StandardDelay>(delay);
    const std::vector<float> left = rig.Run(input, dsp.outAudioLeft);
    // At 120 BPM there are 2 beats per second, whose logarithm is 1. The amount of -5 turns this
    // into -1, which is added to the knob's -1.
    EXPECT_EQ(dsp.inDelay.lastValue, -2.0f);

    // The echo passes the module's 8 kHz feedback low-pass once: its first frame carries 1 - e.
    const double c = std::exp2(4.9344244);
    // The cutoff is 2 to the power c's exponent times a base rate, already in radians per second.
    // Divided by the sample rate it gives about 1.14, so e is about 0.32 and the first echo frame
    // about 0.68.
    const double e = std::exp(-1643.842 * c / 44100.0);
    const auto echoes = Echoes(left);
    ASSERT_FALSE(echoes.empty());
    EXPECT_EQ(echoes[0].first, settle + 11025);
    EXPECT_NEAR(echoes[0].second, 1.0 - e, 1e-6);
    // A one-pole low-pass fades by the factor e per frame, so the next frame carries about 0.22.
    // That tail is why the echo covers several frames here, unlike in the unfiltered runs.
    EXPECT_NEAR(left[settle + 11026], (1.0 - e) * e, 1e-6);
}

TEST(OutputDelay, FeedbackRepeatsScaleByTheAmountAndNeverGrow)
{
    struct Case
    {
        float feedback;
        float ratio; // each repeat over the one before
    };
    // Beyond 10 (and below -10) the loop gain stays at 1.
    const Case cases[] = {{10.0f, 1.0f}, {5.0f, 0.5f}, {20.0f, 1.0f}, {-30.0f, -1.0f}, {1e30f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.feedback);
        DelayRun run;
        // The logarithm turns a length in frames into the control's unit: 100 frames are about
        // -8.78.
        run.dsp.inDelay.value = static_cast<float>(std::log2(100.0 / 44100.0)); // 100 frames
        run.dsp.inFeedback.value = c.feedback;
        run.Impulse(true, 520);
        for (std::size_t k = 1; k <= 5; ++k)
        {
            // The first echo has not been through the feedback yet, so the exponent is k - 1: a
            // feedback of 5 gives 1, 0.5, 0.25, 0.125 and 0.0625. A ratio of -1 flips the sign
            // with each repeat.
            EXPECT_FLOAT_EQ(run.outLeft[100 * k], std::pow(c.ratio, static_cast<float>(k - 1))) << k;
        }
    }
}

TEST(OutputDelay, PanLawsRouteEachInputIntoTheLines)
{
    struct Case
    {
        bool legacy;
        float pan;
        bool leftInput;
        float leftEcho;
        float rightEcho;
    };
    // In the normal law the centre leaves both inputs untouched, and panning moves the far input
    // across in proportion: at 2.5 the left input is split in half. The legacy law weighs by equal
    // power, so at the centre each input keeps 0.7071 on its own side and reaches 1 at the end of
    // the travel.
    const Case cases[] = {
        {false, 0.0f, true, 1.0f, 0.0f},        {false, 5.0f, true, 0.0f, 1.0f},  {false, 2.5f, true, 0.5f, 0.5f},
        {false, -5.0f, false, 1.0f, 0.0f},      {false, 5.0f, false, 0.0f, 1.0f}, {true, 0.0f, true, 0.70710677f, 0.0f},
        {true, 0.0f, false, 0.0f, 0.70710677f}, {true, 5.0f, false, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "legacy " << c.legacy << " pan " << c.pan << " left " << c.leftInput);
        DelayRun run;
        // Message answers 1 when it knows the key; any other answer would leave the law unset.
        EXPECT_EQ(run.dsp.Message("RevurarOruzirode.SetPanLegacyMode", c.legacy ? 1.0 : 0.0, nullptr), 1);
        run.dsp.inDelay.value = static_cast<float>(std::log2(50.0 / 44100.0));
        run.dsp.inPan.value = c.pan;
        run.Impulse(c.leftInput, 66);
        EXPECT_NEAR(run.outLeft[50], c.leftEcho, 1e-6f);
        EXPECT_NEAR(run.outRight[50], c.rightEcho, 1e-6f);
    }
}

TEST(OutputDelay, LinesAreSizedForTenSecondsAtEveryRate)
{
    struct Case
    {
        float rate;
        std::size_t length;
    };
    // Each length is the next power of two that holds ten seconds: 44100 * 10 = 441000 gives
    // 524288, and 96000 * 10 = 960000 gives 1048576.
    const Case cases[] = {
        {22050.0f, 262144}, {44100.0f, 524288}, {48000.0f, 524288}, {96000.0f, 1048576}, {192000.0f, 2097152}};
    nd4::StandardDelay dsp(kRate);
    for (const Case& c : cases)
    {
        dsp.SetSampleRate(c.rate);
        EXPECT_EQ(dsp.LineLength(), c.length) << c.rate;
    }
}

TEST(OutputDelay, MaximumDelayRequestResizesAndLongerTimesWrap)
{
    DelayRun run;
    const struct
    {
        const char* key;
        double value;
        int answer;
        std::size_t length;
    } requests[] = {
        {"RevurarOruzirode.SetMaxDelay", 0.0, 1, 524288},
        {"RevurarOruzirode.SetMaxDelay", -3.0, 1, 524288},
        {"RevurarOruzirode.SetMaxDelay", std::nan(""), 1, 524288},
        {"RevurarOruzirode.SetMaxDelay", 1e30, 1, nd4::StandardDelay::kMaxLineLength},
        {"Other", 0.01, 0, nd4::StandardDelay::kMaxLineLength},
        {"RevurarOruzirode.SetMaxDelay", 0.01, 1, 512},
    };
    for (const auto& r : requests)
    {
        SCOPED_TRACE(testing::Message() << r.key << " " << r.value);
        EXPECT_EQ(run.dsp.Message(r.key, r.value, nullptr), r.answer);
        EXPECT_EQ(run.dsp.LineLength(), r.length);
    }
    // One second is 44100 frames; on a 512-frame line only 44100 mod 512 = 68 count.
    run.dsp.inDelay.value = 0.0f;
    run.Impulse(true, 88);
    const auto echoes = Echoes(run.outLeft);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].first, 68u);
}

TEST(OutputDelay, TypedMaximumDelayKeepsTheLinesUnlessTheMaximumReallyChanges)
{
    DelayRun run;
    run.dsp.inDelay.value = static_cast<float>(std::log2(100.0 / 44100.0));
    run.Impulse(true, 44); // an echo is on its way in the lines

    // The last value is valid but equals the current maximum, so it must not clear the lines
    // either.
    for (const float ignored : {0.0f, -3.0f, std::nanf(""), nd4::StandardDelay::kDefaultMaxDelaySeconds})
        run.dsp.SetMaxDelay(ignored);
    EXPECT_EQ(run.dsp.LineLength(), 524288u);
    EXPECT_EQ(run.dsp.MaxDelaySeconds(), nd4::StandardDelay::kDefaultMaxDelaySeconds);
    // The echo is due at frame 100, 56 frames into this second run.
    run.Impulse(true, 88, true);
    ASSERT_EQ(Echoes(run.outLeft).size(), 1u) << "a refused or unchanged maximum clears nothing";

    run.dsp.SetMaxDelay(0.01f);
    EXPECT_EQ(run.dsp.LineLength(), 512u);
    EXPECT_EQ(run.dsp.MaxDelaySeconds(), 0.01f);
}

TEST(OutputDelay, ClearRequestSilencesPendingEchoes)
{
    DelayRun run;
    run.dsp.inDelay.value = static_cast<float>(std::log2(100.0 / 44100.0));
    run.Impulse(true, 44);
    run.dsp.RequestClearLines();
    // The echo would have come at frame 100, well inside the 264 frames collected by now.
    run.Impulse(true, 200, true);
    EXPECT_TRUE(Echoes(run.outLeft).empty());
}

TEST(OutputDelay, ModuleStartsAsAPlainPassThroughAndDeclaresThreeKnobs)
{
    Rig rig(kRate);
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& delay = rig.Create("OutputEffectDelay");
    rig.Connect(host, "outAudioLeft", delay, "inAudioLeft");
    rig.Connect(host, "outAudioRight", delay, "inAudioRight");
    std::vector<std::vector<float>> input(2, std::vector<float>(rig.BlockLength() * 200));
    for (std::size_t i = 0; i < input[0].size(); ++i)
    {
        input[0][i] = std::sin(0.01f * static_cast<float>(i)) * 0.7f;
        input[1][i] = std::cos(0.013f * static_cast<float>(i)) * 0.3f;
    }
    // No knob is touched, so this checks the starting values: the input at full level and no echo
    // at all, exactly and from the first frame.
    const std::vector<float> left = rig.Run(input, DspOf<nd4::StandardDelay>(delay).outAudioLeft);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ(left[i], input[0][i] * 25.0f) << i;
    }

    const Voltarium::VarInputDesc* time = delay.GetVarInputDesc("inDelay");
    ASSERT_NE(time, nullptr);
    // The limits are logarithms as well: -4.321928 is 0.05 s and 2 is 4 s.
    EXPECT_EQ(time->minimum, -4.321928f);
    EXPECT_EQ(time->maximum, 2.0f);
    EXPECT_FALSE(time->hasDefault);
    EXPECT_NE(delay.GetVarInputDesc("inFeedback"), nullptr);
    EXPECT_NE(delay.GetVarInputDesc("inWet"), nullptr);
    EXPECT_EQ(delay.GetVarInputDesc("inCutoff"), nullptr); // kept at 8 kHz, not on the panel
    EXPECT_EQ(delay.GetAudioOutputs().At("outAudioRight").displayName, "Out R");
    EXPECT_EQ(DspOf<nd4::StandardDelay>(delay).inCutoff.value, 4.9344244f);
}
