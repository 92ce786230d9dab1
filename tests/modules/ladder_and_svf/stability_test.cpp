// Both stereo filters at every supported rate, with each control (and the FM input) at ordinary, extreme and
// non-finite values that flip every few blocks: every output stays finite and bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRates[] = {22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<float> kExtremes = {-kInf, -1e30f, -1e6f, -100.0f, -10.0f, 0.0f, 7.0f,
                                      10.0f, 100.0f, 1e6f,  1e30f,   kInf,   kNaN};
/** Host full scale: the loudest audio the tests feed. */
constexpr float kInputPeak = 25.0f;

/** A control under test: where it sits, and the knob value it flips to. */
struct Control
{
    nd4::InputVar* cv;
    float knob;
};

/** Noise of host full scale into both channels, the FM input at `fm`; the control holds `extreme` and flips to its
    knob value and back every fifth block. Returns the largest output magnitude, or infinity at the first
    non-finite sample. */
template <typename Dsp, std::size_t N>
float Drive(Dsp& dsp, float rate, const Control& control, float extreme, float fm,
            const nd4::OutputBuffer* const (&outputs)[N])
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-kInputPeak, kInputPeak);
    Source left;
    Source right;
    Source modulation(fm);
    dsp.channel1.inAudio.SetSource(&left.buffer);
    dsp.channel2.inAudio.SetSource(&right.buffer);
    dsp.inFM.SetSource(&modulation.buffer);
    const std::size_t block = BlockLength(rate);
    float largest = 0.0f;
    for (std::size_t b = 0; b < 120; ++b)
    {
        control.cv->value = (b / 5) % 2 == 0 ? extreme : control.knob;
        for (std::size_t i = 0; i < block; ++i)
        {
            left.buffer.samples[i] = b < 80 ? noise(random) : 0.0f;
            right.buffer.samples[i] = b < 80 ? noise(random) : 0.0f;
        }
        left.buffer.silentPrefix = 0;
        right.buffer.silentPrefix = 0;
        dsp.Process(block);
        for (const nd4::OutputBuffer* output : outputs)
        {
            for (std::size_t i = 0; i < block; ++i)
            {
                const float x = output->samples[i];
                if (!std::isfinite(x))
                {
                    ADD_FAILURE() << "non-finite output in block " << b;
                    return kInf;
                }
                largest = std::max(largest, std::fabs(x));
            }
        }
    }
    return largest;
}

} // namespace

TEST(FilterStability, LadderStaysFiniteAndBoundedAtEveryRateAndSetting)
{
    for (float rate : kRates)
    {
        for (float fm : {0.0f, 10.0f, -1e30f, kNaN})
        {
            nd4::MultiChannelLadderFilter<2> dsp(rate);
            dsp.SetDriveScale(0.3321928f);
            const Control controls[] = {{&dsp.inCutoff, 6.0f}, {&dsp.inEmphasis, 10.75f}, {&dsp.inDrive, 10.0f},
                                        {&dsp.inSlope, 5.0f},  {&dsp.inOutputGain, 0.0f}, {&dsp.inFMAmount, 10.0f}};
            const nd4::OutputBuffer* const outputs[] = {&dsp.channel1.outAudio,    &dsp.channel1.outFilter24,
                                                        &dsp.channel1.outFilter18, &dsp.channel1.outFilter12,
                                                        &dsp.channel1.outFilter6,  &dsp.channel2.outAudio};
            for (const Control& control : controls)
            {
                for (float extreme : kExtremes)
                {
                    SCOPED_TRACE(testing::Message() << rate << " Hz, FM " << fm << ", control " << (&control - controls)
                                                    << " = " << extreme);
                    // The harshest knobs: open, full resonance and drive, FM on.
                    dsp.inCutoff.value = 6.0f;
                    dsp.inEmphasis.value = 10.75f;
                    dsp.inDrive.value = 10.0f;
                    dsp.inSlope.value = 5.0f;
                    dsp.inOutputGain.value = 0.0f;
                    dsp.inFMAmount.value = 10.0f;
                    dsp.Reset();
                    const float largest = Drive(dsp, rate, control, extreme, fm, outputs);
                    // The clipper holds the first stage at 15 V. The trapezoidal stages ring near the top of the
                    // range, and a cutoff that jumps from there to 0.1 Hz holds their states, which may be a few
                    // times the output; only the output gain (at most 2^20) takes the outputs further.
                    const bool gain = control.cv == &dsp.inOutputGain;
                    EXPECT_LE(largest, gain ? 200.0f * 1048576.0f : 200.0f);
                }
            }
        }
    }
}

TEST(FilterStability, StateVariableFilterStaysFiniteAndBoundedAtEveryRateAndSetting)
{
    for (float rate : kRates)
    {
        for (float fm : {0.0f, 10.0f, -1e30f, kNaN})
        {
            nd4::MultiChannelStateVariableFilter<2> dsp(rate);
            const Control controls[] = {{&dsp.inCutoff, 6.0f},          {&dsp.inQ, 7.0f},
                                        {&dsp.inLPHPMix, 5.0f},         {&dsp.inBPMix, 0.5f},
                                        {&dsp.inSelfModulation, 10.0f}, {&dsp.inFMAmount, 10.0f}};
            const nd4::OutputBuffer* const outputs[] = {&dsp.channel1.outAudio,    &dsp.channel1.outLowpass,
                                                        &dsp.channel1.outHighpass, &dsp.channel1.outBandpass,
                                                        &dsp.channel1.outNotch,    &dsp.channel2.outAudio};
            for (const Control& control : controls)
            {
                for (float extreme : kExtremes)
                {
                    SCOPED_TRACE(testing::Message() << rate << " Hz, FM " << fm << ", control " << (&control - controls)
                                                    << " = " << extreme);
                    // The harshest knobs: open, self-oscillating, full growl and FM.
                    dsp.inCutoff.value = 6.0f;
                    dsp.inQ.value = 7.0f;
                    dsp.inLPHPMix.value = 5.0f;
                    dsp.inBPMix.value = 0.5f;
                    dsp.inSelfModulation.value = 10.0f;
                    dsp.inFMAmount.value = 10.0f;
                    dsp.Reset();
                    const float largest = Drive(dsp, rate, control, extreme, fm, outputs);
                    EXPECT_LE(largest, 1000.0f);
                }
            }
        }
    }
}
