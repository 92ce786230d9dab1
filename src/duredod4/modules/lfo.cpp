/*
 * Runs a low-frequency oscillator one step per block. RunBlock turns the control voltages into a
 * phase offset, a bend point and a rate, settles resets and phase shifts, then derives the
 * waveforms from the phase as it stood before the advance. Wrapping the phase draws new random
 * peaks, while passing the offset point arms the start pulse for the next block.
 */
#include "duredod4/modules/lfo.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/seeded_random.h"

namespace nd4
{
namespace
{

constexpr float kTwoToMinus31 = 4.656612873077393e-10f;
constexpr float kMinimumRate = 1e-10f;
/** Shortest half of the rectangle, in seconds, so that it never collapses into a one-block spike. */
constexpr float kMinimumHalf = 0.002f;

/** Offset of a phase voltage: 10 V is one cycle, wrapped into 0..1. A non-finite voltage counts as no offset,
    so it cannot turn the running phase into NaN. */
float PhaseOffset(float volts) noexcept
{
    if (!std::isfinite(volts))
    {
        return 0.0f;
    }
    float offset = std::fmod(volts * 0.1f, 1.0f);
    if (offset < 0.0f)
    {
        offset += 1.0f;
    }
    return offset;
}

/** Maps the phase so that the split point lands on 0.5. */
float Bend(float phase, float split) noexcept
{
    // With split 0.25, phase 0.125 becomes 0.25 and 0.625 becomes 0.75. As phase stays below 1, a
    // split of 0 or 1 takes the branch that does not divide by zero.
    return phase >= split ? (phase - split) * 0.5f / (1.0f - split) + 0.5f : 0.5f * phase / split;
}

} // namespace

LFO::LFO(float rate) : Module<LFO>(rate), generator(MakeSeededGenerator()) {}

float LFO::FoldPulseWidth(float w) noexcept
{
    if (w < 0.0f || w > 1.0f)
    {
        // Reflecting at 0 and 1 is a triangle of period 2 in |w|; fmod keeps it bounded for any input.
        w = std::fmod(std::fabs(w), 2.0f);
        if (w > 1.0f)
        {
            w = 2.0f - w;
        }
    }
    return w;
}

float LFO::DrawTop(float amount) noexcept
{
    // The 32-bit draw scales to 0..2, so amount 1 reaches down to -1. Amount 0 gives exactly 1 but
    // still uses up a draw.
    return 1.0f - static_cast<float>(generator()) * kTwoToMinus31 * amount;
}

float LFO::DrawBottom(float amount) noexcept
{
    return static_cast<float>(generator()) * kTwoToMinus31 * amount - 1.0f;
}

void LFO::RunBlock(std::size_t frames, bool computeOutputs) noexcept
{
    const bool first = resetPending;
    resetPending = false;

    const float frequency = std::exp2(inFrequency.Read());
    const float phasePrevious = inPhase.PreviousFirstReadAware();
    const float phaseCurrent = inPhase.Read();
    const float amplitude = inAmplitude.Read();
    const float pulseWidth = inPulseWidth.Read();
    const float random = inRandom.Read();
    const float resetPrevious = inReset.PreviousPlain();
    const float resetCurrent = inReset.Read();

    const float t = PhaseOffset(phaseCurrent);
    const float m = PhaseOffset(phasePrevious);

    const float w = FoldPulseWidth(pulseWidth * 0.1f);
    const float o = std::clamp(random * 0.1f, 0.0f, 1.0f);

    const float blockRate = sampleRate / static_cast<float>(frames);
    // Allows half a cycle per block at most: 48000 Hz with 16 frames is 3000 blocks a second, so
    // 1500 Hz.
    float g = std::min(0.5f * blockRate, frequency);
    if (frequency < kMinimumRate)
    {
        g = kMinimumRate;
    }

    if (first || ClassifyGate(resetPrevious, resetCurrent) == GateEdge::rising)
    {
        startOfCyclePending = true;
        resetPhasePending = true;
        top = DrawTop(o);
        bottom = DrawBottom(o);
        nextTop = DrawTop(o);
    }

    bool wrapped = false;
    if (firstBlock)
    {
        firstBlock = false;
        resetPhasePending = false;
    }
    else if (resetPhasePending)
    {
        resetPhasePending = false;
        phase = t;
    }
    else if (t != m)
    {
        // Adds only the change of offset: phase 0.9 with the offset moving from 0 to 0.25 gives
        // 1.15, wrapped to 0.15 below.
        phase = phase + t - m;
        if (phase < 0.0f)
        {
            phase += 1.0f;
        }
    }
    if (phase >= 1.0f)
    {
        while (phase >= 1.0f)
        {
            phase -= 1.0f;
        }
        wrapped = t != m;
    }

    float shaped = phase;
    float rectangleShaped = phase;
    if (w != 0.5f)
    {
        shaped = Bend(phase, w);
        float h = w;
        // w / g is the first part in seconds. At 1 Hz, w = 0.001 lasts 1 ms, so the rectangle
        // switches at 0.002; sine and triangle keep w.
        if (w / g < kMinimumHalf)
        {
            h = kMinimumHalf * g;
        }
        else if ((1.0f - w) / g < kMinimumHalf)
        {
            h = 1.0f - kMinimumHalf * g;
        }
        rectangleShaped = Bend(phase, h);
    }

    // Measures the phase from the offset point. With t = 0.25 and phase 0.2 it is 0.95; a step of
    // 0.1 makes it 0.05, and that drop marks a new cycle.
    const float position = std::fmod(1.0f - t + phase, 1.0f);
    outStartOfCycle.value = startOfCyclePending ? kTriggerPulse : 0.0f;
    outStartOfCycleLed.Update(outStartOfCycle.value);
    startOfCyclePending = false;

    phase += g / blockRate;
    while (phase >= 1.0f)
    {
        phase -= 1.0f;
        wrapped = true;
    }
    if (std::fmod(1.0f - t + phase, 1.0f) < position)
    {
        startOfCyclePending = true;
    }

    if (computeOutputs)
    {
        const float k = std::clamp(amplitude * 0.1f, -2.0f, 2.0f) * 5.0f;
        const float c = std::cos(kTwoPi * shaped);
        const float s = shaped > 0.5f ? 4.0f * shaped - 3.0f : 1.0f - 4.0f * shaped;
        float sine;
        float triangle;
        // Both branches give bottom at 0.5, so the halves join without a step. With top 1 and
        // bottom -0.5, the triangle at 0.25 is 0.25 x k.
        if (shaped < 0.5f)
        {
            sine = ((c * 0.5f - 0.5f) * (top - bottom) + top) * k;
            triangle = ((s * 0.5f - 0.5f) * (top - bottom) + top) * k;
        }
        else
        {
            sine = ((c * 0.5f + 0.5f) * (nextTop - bottom) + bottom) * k;
            triangle = ((s * 0.5f + 0.5f) * (nextTop - bottom) + bottom) * k;
        }
        const float rectangle = (rectangleShaped < 0.5f ? top : bottom) * k;
        outSine.value = sine;
        outTriangle.value = triangle;
        outRectangle.value = rectangle;
        outSineLed.Update(sine + 5.0f);
        outTriangleLed.Update(triangle + 5.0f);
        outRectangleLed.Update(rectangle + 5.0f);
    }

    // Has to follow the outputs, which still use the old peaks. Taking over nextTop lets sine and
    // triangle continue from the level they were rising to.
    if (wrapped)
    {
        top = nextTop;
        bottom = DrawBottom(o);
        nextTop = DrawTop(o);
    }
}

} // namespace nd4
