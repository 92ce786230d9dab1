// The host input module and the Input module: hand-over of host buffers, input gain, level ladder and over LEDs.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/diagnostic_queue.h"
#include "duredod4/modules/internal_stereo_audio_in.h"
#include "duredod4/modules/stereo_audio_in.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

// Drives the two input modules, partly as bare DSP objects and partly through the rig, and checks
// what reaches their outputs, meters and LEDs. Host samples enter as raw pointers; the host module
// scales them by 25 into its output buffers and then drops the pointers, so they must be handed
// over again before each block that should carry sound. The Input module reads those outputs,
// applies its volume and meters each side to set the LEDs. Gain, meter and LED state carry over
// between blocks, so the number of blocks rendered before a check matters.
constexpr float kRate = 44100.0f;

/** The hidden host input feeding the Input module, as the effect build wires them. */
struct InputPath
{
    // The rig has to stay the first member: the references below are initialised from it in
    // declaration order and point at modules it created.
    Rig rig{kRate};
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& input = rig.Create("StereoAudioIn");
    nd4::InternalStereoAudioIn& hostDsp = DspOf<nd4::InternalStereoAudioIn>(host);
    nd4::StereoAudioIn& inputDsp = DspOf<nd4::StereoAudioIn>(input);

    // Without the right wire the Input module's right side has no producer at all, which is a
    // different case from a producer delivering zeros.
    InputPath(bool connectRight = true)
    {
        rig.Connect(host, "outAudioLeft", input, "inAudioLeft");
        if (connectRight)
        {
            rig.Connect(host, "outAudioRight", input, "inAudioRight");
        }
    }

    /** Renders `blocks` blocks of constant host input (left, right). */
    void RenderConstant(float left, float right, std::size_t blocks)
    {
        // One block of samples is enough because Render reads from offset 0 each time. This local
        // hides the member of the same name, which is the module.
        std::vector<std::vector<float>> host(2, std::vector<float>(rig.BlockLength()));
        std::fill(host[0].begin(), host[0].end(), left);
        std::fill(host[1].begin(), host[1].end(), right);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            // The hand-over is repeated for each block since the host module clears its pointers
            // after rendering; handing over once would give one block of level and then silence.
            rig.Render(&host);
        }
    }
};

} // namespace

TEST(HostInput, RequestTakesOneOrTwoChannelsAndRefusesAnythingElse)
{
    // Only the addresses matter here: no block is processed, so the sample values are never read.
    float left[256] = {0.5f, -0.25f};
    float right[256] = {0.125f, 1.0f};
    float* both[2] = {left, right};
    struct Case
    {
        const char* key;
        double channels;
        float** pointer;
        int answer;
        const float* wantLeft;
        const float* wantRight;
    };
    const Case cases[] = {
        {"io.setInputBuffers", 2.0, both, 1, left, right},
        {"io.setInputBuffers", 1.0, both, 1, left, left},  // a mono host feeds both sides
        {"io.setInputBuffers", 2.9, both, 1, left, right}, // the count is truncated
        {"io.setInputBuffers", 3.0, both, 0, nullptr, nullptr},
        {"io.setInputBuffers", 0.0, both, 0, nullptr, nullptr},
        {"io.setInputBuffers", -1.0, both, 0, nullptr, nullptr},
        {"io.setInputBuffers", std::nan(""), both, 0, nullptr, nullptr},
        {"io.setInputBuffers", 2.0, nullptr, 0, nullptr, nullptr},
        {"io.setOutputBuffers", 2.0, both, 0, left, right}, // not ours: the buffers taken before stay
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.channels);
        nd4::InternalStereoAudioIn dsp(kRate);
        // A valid stereo hand-over comes first, so a null pointer afterwards shows that the
        // refused request dropped the earlier buffers, and an unchanged pointer shows that the
        // foreign key left them alone.
        ASSERT_EQ(dsp.Message("io.setInputBuffers", 2.0, both), 1);
        EXPECT_EQ(dsp.Message(c.key, c.channels, c.pointer), c.answer);
        EXPECT_EQ(dsp.HostInputLeft(), c.wantLeft);
        EXPECT_EQ(dsp.HostInputRight(), c.wantRight);
    }
}

TEST(HostInput, CopiesOneBlockAtPatchScaleThenForgetsTheHostBuffers)
{
    Rig rig(kRate);
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    auto& dsp = DspOf<nd4::InternalStereoAudioIn>(host);
    const std::size_t n = rig.BlockLength();

    std::vector<std::vector<float>> input{std::vector<float>(n), std::vector<float>(n)};
    for (std::size_t i = 0; i < n; ++i)
    {
        // The sides differ in sign and slope, so swapped or duplicated channels would fail the
        // comparison below.
        input[0][i] = 0.01f * static_cast<float>(i);
        input[1][i] = -0.02f * static_cast<float>(i);
    }
    rig.Render(&input);
    for (std::size_t i = 0; i < n; ++i)
    {
        EXPECT_FLOAT_EQ(dsp.outAudioLeft.samples[i], input[0][i] * 25.0f);
        EXPECT_FLOAT_EQ(dsp.outAudioRight.samples[i], input[1][i] * 25.0f);
    }
    // The pointers belong to the host and are good for one block only, so they must be gone once
    // it has been rendered.
    EXPECT_EQ(dsp.HostInputLeft(), nullptr);

    // A block without a hand-over (a host with no input channels) must not read the old pointers.
    rig.Render();
    // The check runs over the full buffer capacity and not just the block length, so leftovers of
    // the previous block or beyond it would show.
    for (std::size_t i = 0; i < nd4::kAudioBufferSize; ++i)
    {
        ASSERT_EQ(dsp.outAudioLeft.samples[i], 0.0f);
        ASSERT_EQ(dsp.outAudioRight.samples[i], 0.0f);
    }

    // A mono host feeds both sides.
    std::vector<std::vector<float>> mono{input[0]};
    // One vector inside the outer vector makes Render announce a channel count of 1, the case in
    // which the left pointer also serves the right side.
    rig.Render(&mono);
    for (std::size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(dsp.outAudioLeft.samples[i], dsp.outAudioRight.samples[i]);
    }
}

TEST(HostInput, RefusedHandOverSilencesTheWholeBufferAndIsReported)
{
    Rig rig(kRate);
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    auto& dsp = DspOf<nd4::InternalStereoAudioIn>(host);
    std::vector<std::vector<float>> three(3, std::vector<float>(rig.BlockLength(), 0.5f));
    std::vector<std::vector<float>> two(2, std::vector<float>(rig.BlockLength(), 0.5f));
    // A good stereo block first fills the outputs with 0.5 * 25 = 12.5, so the zeros expected
    // later prove that the buffer was cleared and was not merely untouched.
    rig.Render(&two);
    ASSERT_EQ(dsp.outAudioLeft.samples[0], 12.5f);

    testing::internal::CaptureStderr();
    // Three channels pass through the rig unchanged, and the module refuses the count with 0,
    // which the caller turns into the reported line.
    rig.Render(&three);
    Voltarium::DiagnosticQueue::FlushShared(); // lines from the audio path are queued
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in AudioInputModule::SetInputBuffers: io.setInputBuffers returned 0\n");
    for (std::size_t i = 0; i < nd4::kAudioBufferSize; ++i)
    {
        ASSERT_EQ(dsp.outAudioLeft.samples[i], 0.0f);
        ASSERT_EQ(dsp.outAudioRight.samples[i], 0.0f);
    }
}

// The factor is volume / 5, held between 0 and 10: 20 gives 4, while 60 would give 12 and is cut
// to 10. Negative and NaN volumes both end at 0.
TEST(InputModule, VolumeScalesByAFifthLimitedToTen)
{
    struct Case
    {
        float volume;
        float factor;
    };
    const Case cases[] = {{5.0f, 1.0f},   {0.0f, 0.0f},  {10.0f, 2.0f},        {20.0f, 4.0f},
                          {60.0f, 10.0f}, {-5.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        // A fresh path per case makes the rendered block the first one, where the gain applies at
        // once; a reused path would ramp from the previous case's volume.
        InputPath path;
        path.input.SetInputValue("inGain", c.volume);
        path.RenderConstant(0.2f, -0.1f, 1);
        for (std::size_t i = 0; i < path.rig.BlockLength(); ++i)
        {
            // Host 0.2 becomes 0.2 * 25 = 5 and -0.1 becomes -2.5 before the volume factor
            // applies.
            ASSERT_FLOAT_EQ(path.inputDsp.outAudioLeft.samples[i], 5.0f * c.factor);
            ASSERT_FLOAT_EQ(path.inputDsp.outAudioRight.samples[i], -2.5f * c.factor);
        }
    }
}

TEST(InputModule, GainChangeRampsAcrossOneBlockFromThePreviousValue)
{
    // Driving the object directly lets the test choose a block of 20 frames, so the step from 5 to
    // 10 is exactly 0.25 per frame.
    nd4::StereoAudioIn dsp(kRate);
    ConstantSource one(1.0f);
    dsp.inAudioLeft.SetSource(&one.buffer);
    dsp.Process(20); // first block: no ramp from the default 5
    EXPECT_EQ(dsp.outAudioLeft.samples[19], 1.0f);
    dsp.inGain.value = 10.0f;
    dsp.Process(20);
    for (std::size_t i = 0; i < 20; ++i)
    {
        // The ramp starts at the old value and stops one step short of the new one: frame 0 gives
        // 0.2 * 5 = 1.0 and frame 19 gives 0.2 * 9.75 = 1.95.
        EXPECT_FLOAT_EQ(dsp.outAudioLeft.samples[i], 0.2f * (5.0f + static_cast<float>(i) * 5.0f / 20.0f));
    }
    dsp.Reset(); // after a reset the next change is applied at once
    dsp.inGain.value = 0.0f;
    dsp.Process(20);
    // Had the ramp still been in force, the first sample would have been 0.2 * 10 = 2.
    EXPECT_EQ(dsp.outAudioLeft.samples[0], 0.0f);
}

TEST(InputModule, FullScaleSineLightsTheWholeLadderAndSilenceLetsItFade)
{
    InputPath path;
    const std::size_t n = path.rig.BlockLength();
    std::vector<std::vector<float>> host(2, std::vector<float>(n));
    // The frame count runs on across blocks to keep the sine continuous; restarting it per block
    // would add a phase jump every 22 frames.
    std::size_t frame = 0;
    for (std::size_t b = 0; b < 2000; ++b) // about 1 s, well past the 0.11 s time constant
    {
        for (std::size_t i = 0; i < n; ++i, ++frame)
        {
            host[0][i] = host[1][i] = std::sin(2.0f * 3.1415927f * 1000.0f * static_cast<float>(frame) / kRate);
        }
        path.rig.Render(&host);
    }
    EXPECT_NEAR(path.inputDsp.LeftMeter().LevelDb(), 16.99f, 0.1f);
    for (std::size_t led = 0; led < 5; ++led)
    {
        EXPECT_EQ(path.inputDsp.outLevelLeftLed[led].value, 10.0f) << led;
        EXPECT_EQ(path.inputDsp.outLevelRightLed[led].value, 10.0f) << led;
    }

    // Volume 0: once the level has fallen below the ladder (4.3 dB per 0.11 s), lit LEDs fade by 0.996 per block;
    // the level settles about -163 dB, where the denormal guard holds the mean square.
    path.input.SetInputValue("inGain", 0.0f);
    // 3000 blocks are about 1.5 s, enough for a fall of some 58 dB from 17 dB, yet short enough
    // for the LED to be still visibly fading when its per-block factor is measured.
    path.RenderConstant(0.0f, 0.0f, 3000);
    ASSERT_LT(path.inputDsp.LeftMeter().LevelDb(), -20.0f);
    const float before = path.inputDsp.outLevelLeftLed[0].value;
    ASSERT_GT(before, 0.0f);
    path.RenderConstant(0.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(path.inputDsp.outLevelLeftLed[0].value, before * 0.996f);
    // About 10 s more brings the level down to its floor and the LED to exactly zero.
    path.RenderConstant(0.0f, 0.0f, 20000);
    EXPECT_NEAR(path.inputDsp.LeftMeter().LevelDb(), -163.1f, 0.2f);
    EXPECT_EQ(path.inputDsp.outLevelLeftLed[0].value, 0.0f);
}

TEST(InputModule, PeakLedLightsOnlyWhenTheEnvelopeReachesFullScale)
{
    struct Case
    {
        float hostLevel;
        bool lit;
    };
    // 2.0 reaches full scale after about 1.1 ms; exactly full scale stays just below it.
    const Case cases[] = {{2.0f, true}, {1.0f, false}, {-2.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostLevel);
        InputPath path;
        bool lit = false;
        std::size_t firstLitBlock = 0;
        // The loop stops at the first lit block; a case that stays dark runs all 100 blocks, about
        // 50 ms.
        for (std::size_t b = 1; b <= 100 && !lit; ++b)
        {
            // The negative case must light the LED too, since the envelope follows magnitude. The
            // right side gets silence, so its LED must stay dark throughout.
            path.RenderConstant(c.hostLevel, 0.0f, 1);
            lit = path.inputDsp.outPeakLeftLed.value == 10.0f;
            firstLitBlock = b;
        }
        EXPECT_EQ(lit, c.lit);
        if (c.lit)
        {
            // 22-frame blocks: the envelope crosses 1 in the third block (about 1.1 ms).
            EXPECT_EQ(firstLitBlock, 3u);
            EXPECT_GE(path.inputDsp.LeftMeter().peakEnvelope, 1.0f);
            // Without decay the LED shows each block's state: dark from the first block whose envelope ends
            // below 1 (the envelope falls slowly, over seconds).
            bool wentDark = false;
            for (std::size_t b = 0; b < 20000 && !wentDark; ++b)
            {
                path.RenderConstant(0.0f, 0.0f, 1);
                const bool over = path.inputDsp.LeftMeter().peakEnvelope >= 1.0f;
                // The LED is compared with the envelope after each block, so a lamp that lagged or
                // faded would fail before the loop ends.
                ASSERT_EQ(path.inputDsp.outPeakLeftLed.value, over ? 10.0f : 0.0f);
                wentDark = !over;
            }
            EXPECT_TRUE(wentDark);
        }
        EXPECT_EQ(path.inputDsp.outPeakRightLed.value, 0.0f);
    }
}

TEST(InputModule, MeterClampsAt75WhileTheAudioPassesUnclamped)
{
    InputPath clamped;
    InputPath limit;
    clamped.RenderConstant(4.0f, 0.0f, 200); // 100 V
    limit.RenderConstant(3.0f, 0.0f, 200);   // 75 V
    // The output carries the full 4.0 * 25 = 100 although the meter is fed at most 75.
    EXPECT_EQ(clamped.inputDsp.outAudioLeft.samples[0], 100.0f);
    // Exact equality is meant: after clamping, both meters receive the same samples and must hold
    // the same state.
    EXPECT_EQ(clamped.inputDsp.LeftMeter().meanSquare, limit.inputDsp.LeftMeter().meanSquare);
    EXPECT_EQ(clamped.inputDsp.LeftMeter().peakEnvelope, limit.inputDsp.LeftMeter().peakEnvelope);
}

TEST(InputModule, UnconnectedRightSideStaysSilentAndDark)
{
    InputPath path(false);
    path.RenderConstant(0.5f, 0.5f, 500);
    for (std::size_t i = 0; i < path.rig.BlockLength(); ++i)
    {
        ASSERT_EQ(path.inputDsp.outAudioRight.samples[i], 0.0f);
    }
    // The bound sits above the meter's floor of about -163 dB, so silence passes without depending
    // on the exact floor.
    EXPECT_LT(path.inputDsp.RightMeter().LevelDb(), -150.0f);
    EXPECT_EQ(path.inputDsp.outLevelRightLed[0].value, 0.0f);
    EXPECT_EQ(path.inputDsp.outLevelLeftLed[0].value, 10.0f);
}

TEST(InputModule, PanelDeclarationsAndRegistration)
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    EXPECT_EQ(factory.GetNiceNameForTypeName("StereoAudioIn"), "Input");
    const auto special = factory.GetTypeNamesForCategory("_SPECIAL_");
    EXPECT_NE(std::find(special.begin(), special.end(), "InternalStereoAudioIn"), special.end());
    // The Input module must be absent here, as the special category is for modules such as the
    // hidden host input.
    EXPECT_EQ(std::find(special.begin(), special.end(), "StereoAudioIn"), special.end());

    Rig rig(kRate);
    Voltarium::Module& input = rig.Create("StereoAudioIn");
    Voltarium::VarInputDesc* volume = input.GetVarInputDesc("inGain");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->minimum, 0.0f);
    // The panel tops out at a factor of 20 / 5 = 4, so the limit of 10 matters only for values
    // from beyond the panel range.
    EXPECT_EQ(volume->maximum, 20.0f);
    EXPECT_TRUE(volume->hasDefault);
    EXPECT_EQ(volume->defaultValue, 5.0f);
    ASSERT_NE(input.GetAutomationList(), nullptr);
    EXPECT_EQ(*input.GetAutomationList(), std::vector<std::string>{"inGain"});
    EXPECT_EQ(input.GetNextChannelLinks().at("outAudioLeft"), "outAudioRight");
    const auto ledName = [&](const char* port) { return input.GetLeds().At(port).displayName; };
    // Port names count LEDs from 1 up to 5, whereas the DSP's LED arrays are indexed from 0.
    EXPECT_EQ(ledName("outLevelLeftLed2"), "-10 L");
    EXPECT_EQ(ledName("outLevelRightLed5"), "+6 R");
    EXPECT_EQ(ledName("outPeakRightLed"), "Peak R");
    EXPECT_NE(input.GetLedValuePointer("outLevelRightLed1"), nullptr);
    EXPECT_TRUE(input.HasAudioInput("inAudioLeft"));
}
