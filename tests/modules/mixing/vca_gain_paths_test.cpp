// The VCA hands each gain straight to both outputs and makes one gain loop per case; it must give, sample for
// sample, exactly what the VCA gave before (kept as reference_multi_channel_vca), over the cases whose paths
// differ: audio on one or both controls, a control that falls silent and lets its smoother rest, bias and moving
// dynamics only, ring mode, a signal fed by a value and an output nobody reads.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "duredod4/modules/multi_channel_vca.h"
#include "modules/mixing/mixing_rig.h"
#include "modules/mixing/reference_multi_channel_vca.h"

using namespace MixingTest;

namespace
{

constexpr std::size_t kBlocks = 2000;

/** A producer's buffer refilled with noise each block, or silent. */
struct NoiseBuffer
{
    nd4::OutputBuffer buffer;
    std::mt19937 random;

    explicit NoiseBuffer(unsigned seed) : random(seed) {}

    void Next(float level)
    {
        std::uniform_real_distribution<float> noise(-level, level);
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            buffer.samples[i] = level == 0.0f ? 0.0f : noise(random);
        }
        buffer.silentPrefix = level == 0.0f ? nd4::kAudioBufferSize : 0;
    }
};

} // namespace

TEST(VcaGainPaths, EveryPathSoundsExactlyAsBefore)
{
    struct Case
    {
        const char* name;
        float mode;
        float levelA; ///< 0: silent
        float levelB;
        bool controlsStopHalfway; ///< both controls fall silent: the smoothers decay, then rest
        bool dynamicsMove;
        bool firstSignalByValue;
        bool secondOutputUnread;
    };
    const Case cases[] = {
        {"audio on A", 1.0f, 5.0f, 0.0f, false, false, false, false},
        {"audio on B, then silence", 0.0f, 0.0f, 5.0f, true, false, false, false},
        {"both controls, moving dynamics", 1.0f, 3.0f, 3.0f, false, true, false, false},
        {"bias and moving dynamics only", 0.0f, 0.0f, 0.0f, false, true, false, false},
        {"ring", 2.0f, 5.0f, 5.0f, true, true, false, false},
        {"a signal fed by a value", 1.0f, 5.0f, 0.0f, false, false, true, false},
        {"an output nobody reads", 1.0f, 5.0f, 0.0f, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::MultiChannelVCA<2> got(kRate);
        nd4::reference::MultiChannelVCA<2> want(kRate);
        NoiseBuffer signals[2] = {NoiseBuffer(1), NoiseBuffer(2)};
        NoiseBuffer controlA(3);
        NoiseBuffer controlB(4);
        const float fedValue = 2.5f;
        for (std::size_t k = 0; k < 2; ++k)
        {
            if (k == 0 && c.firstSignalByValue)
            {
                got.inSignal[k].SetVarSource(&fedValue);
                want.inSignal[k].SetVarSource(&fedValue);
            }
            else
            {
                got.inSignal[k].SetSource(&signals[k].buffer);
                want.inSignal[k].SetSource(&signals[k].buffer);
            }
        }
        got.inAmplitude1.SetSource(&controlA.buffer);
        want.inAmplitude1.SetSource(&controlA.buffer);
        got.inAmplitude2.SetSource(&controlB.buffer);
        want.inAmplitude2.SetSource(&controlB.buffer);
        Reader gotFirst(got.outSignal[0]);
        Reader wantFirst(want.outSignal[0]);
        Reader gotSecond(got.outSignal[1]);
        Reader wantSecond(want.outSignal[1]);
        if (c.secondOutputUnread)
        {
            gotSecond.input.ResetSource();
            wantSecond.input.ResetSource();
        }
        std::size_t differences = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            const float wave = std::sin(0.01f * static_cast<float>(b));
            const bool stopped = c.controlsStopHalfway && b >= kBlocks / 2;
            const auto set = [&](auto& dsp) {
                dsp.inMode.value = c.mode;
                dsp.inBias.value = 2.0f + wave;
                dsp.inDynamics.value = c.dynamicsMove ? 0.5f * wave : 0.0f;
            };
            set(got);
            set(want);
            signals[0].Next(5.0f);
            signals[1].Next(5.0f);
            controlA.Next(stopped ? 0.0f : c.levelA);
            controlB.Next(stopped ? 0.0f : c.levelB);
            got.Process(kBlock);
            want.Process(kBlock);
            const std::size_t frames = c.secondOutputUnread ? 1 : kBlock;
            for (std::size_t k = 0; k < 2; ++k)
            {
                for (std::size_t i = 0; i < (k == 1 ? frames : kBlock); ++i)
                {
                    differences += got.outSignal[k].samples[i] == want.outSignal[k].samples[i] ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(differences, 0u);
        if (c.controlsStopHalfway)
        {
            EXPECT_EQ(got.SmootherA().state, 0.0f);
            EXPECT_EQ(got.SmootherB().state, 0.0f);
        }
    }
}
