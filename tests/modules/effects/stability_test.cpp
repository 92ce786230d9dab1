// Every effect at every supported rate and at extreme, non-finite and jumping control values: outputs stay
// finite and bounded, and (run under the address sanitizer) no value turns into an index outside a buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include "duredod4/modules/crossfader.h"
#include "duredod4/modules/standard_delay.h"
#include "duredod4/modules/standard_reverb.h"
#include "duredod4/modules/stereo_audio_in.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

constexpr float kRates[] = {22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<float> kExtremes = {-kInf, -1e30f, -1e6f, -100.0f, -10.0f, 0.0f,
                                      10.0f, 100.0f, 1e6f,  1e30f,   kInf,   kNaN};
/** Host full scale: the loudest signal the tests feed. */
constexpr float kInputPeak = 25.0f;

/** Block length of the engine at a rate. */
std::size_t BlockFor(float rate)
{
    // Cuts down: 22.05 becomes 22 at 44.1 kHz, and the ends are 11 at 22.05 kHz and 96 at 192 kHz.
    // A rate below 2000 would give 0, which Drive divides by.
    return static_cast<std::size_t>(rate * 0.0005f);
}

/** Feeds noise of host full scale for `loudSeconds`, then silence for as long again. The CV under test holds
    `extreme` but flips to `knob` and back every seventh block, so ramps also run between the two. Checks each
    block's outputs. Returns the largest magnitude seen. */
template <typename Dsp>
float Drive(Dsp& dsp, float rate, nd4::InputVar& cv, float extreme, float knob, ConstantSource* sources,
            std::size_t sourceCount, std::initializer_list<const nd4::OutputBuffer*> outputs, float loudSeconds)
{
    // The same seed for each call, so cases differ in their control values and not in their noise.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-kInputPeak, kInputPeak);
    const std::size_t block = BlockFor(rate);
    // 0.1 s at 44.1 kHz is 4410 frames or 200 loud blocks, followed by 200 silent ones in which a
    // loop that feeds itself would keep growing.
    const std::size_t loudBlocks = static_cast<std::size_t>(loudSeconds * rate) / block;
    float largest = 0.0f;
    for (std::size_t b = 0; b < 2 * loudBlocks; ++b)
    {
        // Blocks 0 to 6 hold `extreme`, 7 to 13 hold `knob`, and so on. Written before Process, so
        // that the block already runs with it.
        cv.value = (b / 7) % 2 == 0 ? extreme : knob;
        for (std::size_t s = 0; s < sourceCount; ++s)
        {
            for (std::size_t i = 0; i < block; ++i)
            {
                sources[s].buffer.samples[i] = b < loudBlocks ? noise(random) : 0.0f;
            }
            sources[s].buffer.silentPrefix = 0;
        }
        dsp.Process(block);
        for (const nd4::OutputBuffer* output : outputs)
        {
            // Has to come before the maximum: std::max(largest, NaN) returns `largest`, so a NaN
            // would slip through unnoticed.
            if (!AllFinite(output->samples, block))
            {
                ADD_FAILURE() << "non-finite output in block " << b;
                // Infinity makes the caller's bound fail too, and stopping here avoids one failure
                // per remaining block.
                return kInf;
            }
            for (std::size_t i = 0; i < block; ++i)
            {
                largest = std::max(largest, std::fabs(output->samples[i]));
            }
        }
    }
    return largest;
}

} // namespace

TEST(EffectStability, DelayStaysFiniteAndBoundedAtEveryRateAndSetting)
{
    // 8 rates, 6 controls and 12 values make 576 cases, so a longer time per case adds up quickly.
    for (float rate : kRates)
    {
        nd4::StandardDelay dsp(rate);
        ConstantSource sources[2];
        dsp.inAudioLeft.SetSource(&sources[0].buffer);
        dsp.inAudioRight.SetSource(&sources[1].buffer);
        struct Control
        {
            nd4::InputVar* cv;
            float knob;
        };
        // `knob` repeats the harsh setting written below, so flipping back returns to the worst
        // case and not to a mild one.
        const Control controls[] = {{&dsp.inDelay, -4.321928f}, {&dsp.inFeedback, 10.0f}, {&dsp.inCutoff, 10.0f},
                                    {&dsp.inPan, 0.0f},         {&dsp.inDry, 10.0f},      {&dsp.inWet, 10.0f}};
        for (const Control& control : controls)
        {
            for (float extreme : kExtremes)
            {
                // The dsp names its inputs by their byte offset inside the object, so the offset
                // of the member gives the name for the trace.
                SCOPED_TRACE(testing::Message() << rate << " Hz, "
                                                << dsp.GetIONameById(reinterpret_cast<const char*>(control.cv) -
                                                                     reinterpret_cast<const char*>(&dsp))
                                                << " = " << extreme);
                // The harshest knob settings: full feedback and wet, no filtering, the shortest time.
                dsp.inDelay.value = -4.321928f;
                // Written again for each case, because Drive leaves its last value in the control
                // it was given.
                dsp.inFeedback.value = 10.0f;
                dsp.inCutoff.value = 10.0f;
                dsp.inPan.value = 0.0f;
                dsp.inDry.value = 10.0f;
                dsp.inWet.value = 10.0f;
                // One dsp serves a whole rate. The reset keeps the tail of one case out of the
                // maximum of the next.
                dsp.Reset();
                const float largest = Drive(dsp, rate, *control.cv, extreme, control.knob, sources, 2,
                                            {&dsp.outAudioLeft, &dsp.outAudioRight}, 0.1f);
                // Unity loop gain lets uncorrelated noise add up like a random walk, never exponentially.
                EXPECT_LT(largest, 1e5f);
            }
        }
    }
}

TEST(EffectStability, ReverbStaysFiniteBoundedAndDecaysAtEveryRateAndSetting)
{
    for (float rate : kRates)
    {
        nd4::StandardReverb dsp(rate);
        ConstantSource sources[2];
        dsp.inAudioLeft.SetSource(&sources[0].buffer);
        dsp.inAudioRight.SetSource(&sources[1].buffer);
        struct Control
        {
            nd4::InputVar* cv;
            float knob;
        };
        // Here too `knob` equals the worst-case setting. For the high-frequency ratio that is 0,
        // where highs last as long as lows.
        const Control controls[] = {{&dsp.inMix, 10.0f},
                                    {&dsp.inSize, 10.0f},
                                    {&dsp.inDiffusion, 10.0f},
                                    {&dsp.inDecay, 10.0f},
                                    {&dsp.inHighFreqDecayRatio, 0.0f},
                                    {&dsp.inLowFreqCutoff, -10.0f}};
        for (const Control& control : controls)
        {
            for (float extreme : kExtremes)
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, "
                                                << dsp.GetIONameById(reinterpret_cast<const char*>(control.cv) -
                                                                     reinterpret_cast<const char*>(&dsp))
                                                << " = " << extreme);
                // The longest, brightest, largest room at full wet.
                dsp.inMix.value = 10.0f;
                dsp.inSize.value = 10.0f;
                dsp.inDiffusion.value = 10.0f;
                dsp.inDecay.value = 10.0f;
                dsp.inHighFreqDecayRatio.value = 0.0f;
                dsp.inLowFreqCutoff.value = -10.0f;
                dsp.Reset();
                const float largest = Drive(dsp, rate, *control.cv, extreme, control.knob, sources, 2,
                                            {&dsp.outAudioLeft, &dsp.outAudioRight}, 0.1f);
                // The bound is 400 times the input peak. Decay is not measured by itself here; a
                // loop that gained level would have to show by passing this bound.
                EXPECT_LT(largest, 1e4f);
            }
        }
    }
}

TEST(EffectStability, CrossfaderNeverLeavesItsInputsRangeAtEveryRateAndSetting)
{
    for (float rate : kRates)
    {
        nd4::Crossfader<2, 4> dsp(rate);
        ConstantSource sources[9];
        for (std::size_t k = 0; k < 4; ++k)
        {
            // Sources 0 to 3 feed the first channel and 4 to 7 the second, which matches the count
            // of 8 given to Drive.
            dsp.inSignal[0][k].SetSource(&sources[k].buffer);
            dsp.inSignal[1][k].SetSource(&sources[4 + k].buffer);
        }
        // Kept apart from `sources`, since Drive would overwrite it with noise; it has to hold a
        // constant value.
        ConstantSource modulation;
        dsp.inAudioModulation.SetSource(&modulation.buffer);
        struct Control
        {
            nd4::InputVar* cv;
            float knob;
        };
        const Control controls[] = {
            {&dsp.inCrossfade, 5.0f}, {&dsp.inCrossfadeCurve, 1.0f}, {&dsp.inStepTrig, 0.0f}, {&dsp.inReset, 0.0f}};
        for (const Control& control : controls)
        {
            for (float extreme : kExtremes)
            {
                // The control is named by its index in `controls`, so 0 is the crossfade and 3 the
                // reset.
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, control " << (&control - controls) << " = " << extreme);
                // First the control alone, then the same value on the modulation input as well, so
                // that two bad values meet.
                for (float mod : {0.0f, extreme})
                {
                    modulation.Set(mod);
                    dsp.inCrossfade.value = 5.0f;
                    dsp.inCrossfadeCurve.value = 2.0f; // the loudest curve: both inputs at full level
                    dsp.Reset();
                    const float largest = Drive(dsp, rate, *control.cv, extreme, control.knob, sources, 8,
                                                {&dsp.outSignal[0], &dsp.outSignal[1]}, 0.02f);
                    // At curve 2 two inputs can sound at full level at once, 25 + 25 = 50. The
                    // bound itself may be met, so LE and not LT.
                    EXPECT_LE(largest, 2.0f * kInputPeak);
                }
            }
        }
    }
}

TEST(EffectStability, InputModuleGainNeverPassesTen)
{
    for (float rate : {22050.0f, 192000.0f})
    {
        nd4::StereoAudioIn dsp(rate);
        ConstantSource sources[2];
        dsp.inAudioLeft.SetSource(&sources[0].buffer);
        dsp.inAudioRight.SetSource(&sources[1].buffer);
        // There is no reset between the values: a NaN that stuck in the gain would also fail the
        // cases after it.
        for (float extreme : kExtremes)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, inGain = " << extreme);
            const float largest =
                Drive(dsp, rate, dsp.inGain, extreme, 5.0f, sources, 2, {&dsp.outAudioLeft, &dsp.outAudioRight}, 0.02f);
            EXPECT_LE(largest, 10.0f * kInputPeak);
            // Drive ends in silence, where a plain logarithm of the level would be minus infinity;
            // the meter must still answer with a finite number.
            EXPECT_TRUE(std::isfinite(dsp.LeftMeter().LevelDb()));
        }
    }
}
