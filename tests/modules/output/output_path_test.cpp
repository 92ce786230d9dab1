// The fixed output path through a real graph: a source into the Output module, the output limiter and the host
// output module, as the document wires them, down to the host's buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/block_processor.h"
#include "modules/output/output_rig.h"

using namespace OutputTest;

namespace
{

constexpr float kCentre = 0.70710677f; // pan law at centre: -3 dB per side
constexpr float kHost = 0.04f;         // 25 V inside the patch is full scale at the host

/** Voltage source -> Output channel 1 -> limiter -> host output, with the limiter switch wired. */
struct OutputPath
{
    Rig rig;
    Voltarium::Module& source = rig.Create("Voltage4");
    Voltarium::Module& output = rig.Create("StereoAudioOut");
    Voltarium::Module& limiter = rig.Create("InternalOutputLevelLimiter");
    Voltarium::Module& host = rig.Create("InternalStereoAudioOut");

    OutputPath()
    {
        rig.Connect(source, "outValueUni1", output, "inAudio1");
        rig.Connect(output, "outAudioLeft", limiter, "inAudio1");
        rig.Connect(output, "outAudioRight", limiter, "inAudio2");
        rig.Connect(limiter, "outAudio1", host, "inAudioLeft");
        rig.Connect(limiter, "outAudio2", host, "inAudioRight");
        rig.Connect(output, "outLimiterPassthrough", limiter, "inActive");
        Set(output, "inLimiterPassthrough", 10.0f);
    }

    /** Largest host sample of either side over `blocks` blocks. */
    float HostPeak(int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            EXPECT_TRUE(rig.Run());
            for (std::size_t i = 0; i < rig.BlockLength(); ++i)
            {
                peak = std::max({peak, std::fabs(rig.hostLeft[i]), std::fabs(rig.hostRight[i])});
            }
        }
        return peak;
    }
};

} // namespace

TEST(OutputPath, ChannelGainPanAndVolumeReachTheHost)
{
    struct Case
    {
        float volts, channelGain, pan, volume;
        float left, right;
    };
    const Case cases[] = {
        {5.0f, 5.0f, 0.0f, 5.0f, 5.0f * kCentre * kHost, 5.0f * kCentre * kHost}, // unity gain, centre
        {5.0f, 5.0f, -5.0f, 5.0f, 5.0f * kHost, 0.0f},                            // hard left
        {5.0f, 5.0f, 5.0f, 5.0f, 0.0f, 5.0f * kHost},                             // hard right
        {5.0f, 10.0f, 0.0f, 5.0f, 10.0f * kCentre * kHost, 10.0f * kCentre * kHost},
        {2.0f, 5.0f, 0.0f, 20.0f, 8.0f * kCentre * kHost, 8.0f * kCentre * kHost},   // volume 20 is x4
        {2.0f, 5.0f, 0.0f, 60.0f, 20.0f * kCentre * kHost, 20.0f * kCentre * kHost}, // master factor capped at 10
        {5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f},                                        // volume 0 silences
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.volts << " V, gain " << c.channelGain << ", pan " << c.pan << ", volume "
                                        << c.volume);
        OutputPath path;
        Set(path.source, "inValue1", c.volts);
        Set(path.output, "inChannelGain1", c.channelGain);
        Set(path.output, "inChannelPan1", c.pan);
        Set(path.output, "inGain", c.volume);
        for (int block = 0; block < 3; ++block)
        {
            ASSERT_TRUE(path.rig.Run());
            for (std::size_t i = 0; i < path.rig.BlockLength(); ++i)
            {
                ASSERT_NEAR(path.rig.hostLeft[i], c.left, 1e-7f) << "block " << block << " frame " << i;
                ASSERT_NEAR(path.rig.hostRight[i], c.right, 1e-7f) << "block " << block << " frame " << i;
            }
        }
    }
}

TEST(OutputPath, LimiterHoldsItsCeilingOnLoudInputAndIsTransparentBelowIt)
{
    // Threshold 2^-0.5 of full scale; with 64:1 above it, even 1.6 times the threshold ends within 1 % of it.
    const float threshold = 0.70710677f;
    struct Case
    {
        float volts;
        bool limiterOn;
        float expectedPeak; // host scale
        float tolerance;
    };
    const float loud = 10.0f * 4.0f * kCentre * kHost; // 1.13 of full scale unlimited
    const float quiet = 2.0f * 4.0f * kCentre * kHost; // 0.23 of full scale
    const Case cases[] = {
        {10.0f, true, threshold * std::pow(loud / threshold, 1.0f / 64.0f), 1.5e-3f}, // 0.2 %: see the limiter tests
        {10.0f, false, loud, 1e-6f},
        {2.0f, true, quiet, 1e-7f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.volts << " V, limiter " << c.limiterOn);
        OutputPath path;
        Set(path.source, "inValue1", c.volts);
        Set(path.output, "inChannelGain1", 20.0f); // x4
        Set(path.output, "inLimiterPassthrough", c.limiterOn ? 10.0f : 0.0f);
        path.HostPeak(40); // 20 ms: far beyond the 0.2 ms attack
        const float settled = path.HostPeak(40);
        EXPECT_NEAR(settled, c.expectedPeak, c.tolerance);
        if (c.limiterOn)
        {
            EXPECT_LT(settled, threshold * 1.01f);
        }
        EXPECT_EQ(Led(path.output, "outLimiterPassthroughLed"), c.limiterOn ? 10.0f : 0.0f);
    }
}

TEST(OutputPath, HostChannelCountDecidesWhatIsWritten)
{
    OutputPath path;
    Set(path.source, "inValue1", 5.0f);
    Set(path.output, "inChannelPan1", -5.0f);

    // Mono host: the left signal only.
    std::fill(std::begin(path.rig.hostRight), std::end(path.rig.hostRight), -1.0f);
    ASSERT_TRUE(path.rig.Run({}, 1));
    EXPECT_FLOAT_EQ(path.rig.hostLeft[0], 5.0f * kHost);
    EXPECT_EQ(path.rig.hostRight[0], -1.0f);

    // Three channels: refused, so the engine renders nothing for the block.
    EXPECT_FALSE(path.rig.Run({}, 3));
    EXPECT_FALSE(path.rig.Run({}, 0));
}

TEST(OutputPath, EngineHandsTheHostBuffersToTheHostOutputEveryBlock)
{
    Voltarium::BlockProcessor synth;
    ASSERT_TRUE(synth.Initialize(48000.0f));
    OutputPath path;
    Set(path.source, "inValue1", 5.0f);
    ASSERT_TRUE(synth.SetRunningSynthState(&path.rig.state));

    // The engine is one block late: render three blocks' worth and look past the first.
    const std::size_t frames = 3 * path.rig.BlockLength();
    std::vector<float> left(frames, -1.0f), right(frames, -1.0f);
    float* channels[] = {left.data(), right.data()};
    synth.Process(nullptr, nullptr, channels, channels, frames, 0, 2, nullptr);
    for (std::size_t i = path.rig.BlockLength(); i < frames; ++i)
    {
        ASSERT_FLOAT_EQ(left[i], 5.0f * kCentre * kHost) << i;
        ASSERT_FLOAT_EQ(right[i], 5.0f * kCentre * kHost) << i;
    }
    synth.SetRunningSynthState(nullptr);
    synth.Terminate();
}
