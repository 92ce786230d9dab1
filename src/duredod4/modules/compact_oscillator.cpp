/*
 * Generates a band-limited sawtooth and pulse from one phase and mixes them by shape. ProcessBlock
 * works out pitch, modulation depths, pulse level and mix weight once per block, then runs the
 * samples on local copies of the phases and correction lines. In each sample the phase increment
 * is modulated, jumps are entered into the lines with their position inside the sample, and Emit
 * turns the naive values into output. The copies are stored back at the end so that the next block
 * continues seamlessly.
 */
#include "duredod4/modules/compact_oscillator.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/oscillator_math.h"

namespace nd4
{
namespace
{

constexpr double kMaximumHz = 13000.0;
constexpr double kMinimumHz = 1e-6;
constexpr double kMaximumIncrement = 0.49;
constexpr double kModulationCeilingHz = 11025.0;
constexpr double kInverse22050 = 4.5351473922902495e-05;

} // namespace

void CompactOscillator::ResetState()
{
    pulseLine.ClearPending();
    sawLine.ClearPending();
    phase = 0.0;
    halfRatePhase = 0.0;
    threeQuarterRatePhase = 0.0;
}

void CompactOscillator::ProcessBlock(std::size_t frames) noexcept
{
    bool firstBlock = false;
    if (resetPending)
    {
        resetPending = false;
        phase = 0.0;
        halfRatePhase = 0.0;
        threeQuarterRatePhase = 0.0;
        // The depths survive a reset, so the first block takes its targets at once instead of
        // ramping from stale values.
        firstBlock = true;
    }

    const float coarse = inFrequency.Read();
    const float pitch = inModularPitch.Read();
    const float fine = inFrequencyFine.Read();
    const float hertz = inFrequencyHertz.Read();
    const float volts = PitchOctaves(coarse, pitch, fine);
    // The hertz offset can push the sum below zero: -300 Hz at 0 V gives about -38 Hz, held at
    // 1e-6. A positive frequency also keeps the division by inc below valid.
    const double frequency = LimitTo(static_cast<double>(std::exp2(volts) * kMiddleCHz) + static_cast<double>(hertz),
                                     kMinimumHz, kMaximumHz);

    const float resetPrevious = inReset.PreviousPlain();
    const float resetCurrent = inReset.Read();
    double p = phase;
    double q1 = halfRatePhase;
    double q2 = threeQuarterRatePhase;
    if (ClassifyGate(resetPrevious, resetCurrent) == GateEdge::rising)
    {
        p = 0.0;
        q1 = 0.0;
        q2 = 0.0;
    }

    // With the 13000 Hz limit, this cap takes effect at sample rates below about 26531 Hz.
    const double inc = std::min(frequency / static_cast<double>(sampleRate), kMaximumIncrement);

    const double shape = FoldUnit(static_cast<double>(inWaveshape.Read() * 0.1f));
    const double modulation = FoldUnit(static_cast<double>(inSubFM.Read() * 0.1f));

    // Sub FM: from 0 to 0.5 the half-rate depth rises along (a^2 + a) / 2 to 1; from 0.5 to 1 up to half of it
    // moves to the three-quarter-rate modulator. High notes get less, so the sweep stays below 11025 Hz.
    const double a = std::clamp(2.0 * modulation, 0.0, 1.0);
    // At 2.5 V a is 0.5 and d1 is 0.375; at 7.5 V d1 is 1 and d2 is 0.25, leaving 0.75 for the
    // half-rate sine. The two depths add up to d1, at most 1, so apart from rounding the modulated
    // increment does not go negative.
    const double d1 = (a * a + a) / 2.0;
    const double d2 = std::clamp(2.0 * modulation - 1.0, 0.0, 1.0) * 0.5;
    double halfTarget = d1 - d2;
    double threeQuarterTarget = d2;
    // 13000 Hz allows a total depth of 11025 / 13000, about 0.85; both depths shrink by the same
    // factor, keeping their ratio.
    const double depthLimit = std::clamp(kModulationCeilingHz / (static_cast<double>(sampleRate) * inc), 0.0, 1.0);
    if (d1 > depthLimit)
    {
        halfTarget *= depthLimit / d1;
        threeQuarterTarget *= depthLimit / d1;
    }

    float depthA = static_cast<float>(halfTarget);
    float depthB = static_cast<float>(threeQuarterTarget);
    float stepA = 0.0f;
    float stepB = 0.0f;
    if (!firstBlock)
    {
        depthA = static_cast<float>(halfRateDepth);
        depthB = static_cast<float>(threeQuarterRateDepth);
        const float n = static_cast<float>(frames);
        stepA = (static_cast<float>(halfTarget) - depthA) / n;
        stepB = (static_cast<float>(threeQuarterTarget) - depthB) / n;
    }
    // The exact target is stored, not the ramp's end value, so rounding in the additions does not
    // build up over blocks.
    halfRateDepth = halfTarget;
    threeQuarterRateDepth = threeQuarterTarget;

    // Shape 0 gives width 0.05 and level 0.95; shape 1 gives 0.5 for both. From 11025 Hz up the
    // width is 0.5 at any shape.
    const double width = std::max(std::min(frequency * kInverse22050, 0.5), 0.45 * shape + 0.05);
    const float level = static_cast<float>(1.0 - width);
    const double oneMinusShape = 1.0 - shape;
    const double sawWeight = (oneMinusShape * oneMinusShape + oneMinusShape) / 2.0;

    // Local copies: the output buffer holds floats too, so writes to it would otherwise force the lines back to
    // memory on every sample.
    PolyBlepLine pulseBlep = pulseLine;
    PolyBlepLine sawBlep = sawLine;
    float* out = outAudio.samples;
    // Without Sub FM both sines would be multiplied by 0 and leave exactly inc: skip them.
    const bool modulated = depthA != 0.0f || depthB != 0.0f || stepA != 0.0f || stepB != 0.0f;
    for (std::size_t i = 0; i < frames; ++i)
    {
        double dp = inc;
        if (modulated)
        {
            dp = (std::sin(kTwoPiDouble * q2) * static_cast<double>(depthB) +
                  std::sin(kTwoPiDouble * q1) * static_cast<double>(depthA)) *
                     inc +
                 inc;
        }
        // The modulators advance by the unmodulated increment, so they stay locked to the pitch
        // and do not modulate themselves.
        q1 += 0.5 * inc;

        if (pulseBlep.latchedLevel < 0.0)
        {
            pulseBlep.latchedLevel = level;
        }
        const double next = p + dp;
        const bool wrapped = next > 1.0;
        double tw = 0.0;
        if (wrapped)
        {
            tw = (1.0 - p) / dp;
            // A new level waits for the wrap: moving it from 0.5 to 0.7 at phase 0.6 would flip
            // the pulse without a crossing, and so without a correction.
            pulseBlep.latchedLevel = level;
        }
        const float latched = static_cast<float>(pulseBlep.latchedLevel);
        // Both edges can fall in one sample: with p = 0.9, dp = 0.2 and level 0.95, the rise comes
        // at 0.25 and the wrap at 0.5.
        const bool crossed = p < latched && next > latched;

        const float x = WrapPhase(static_cast<float>(next));

        if (wrapped)
        {
            // Step sizes count half the jump, so -1 stands for the fall from +1 to -1.
            pulseBlep.Step(tw, -1.0);
        }
        if (crossed)
        {
            pulseBlep.Step((latched - p) / dp, 1.0);
        }
        const float pulse = pulseBlep.Emit(x < latched ? -1.0f : 1.0f);

        if (wrapped)
        {
            sawBlep.Step(tw, -1.0);
        }
        const float saw = sawBlep.Emit(static_cast<float>(2.0 * x - 1.0));

        out[i] = static_cast<float>(5.0 * (pulse + sawWeight * (saw - pulse)));

        p = WrapPhase(next);
        q1 = WrapPhase(q1);
        q2 = WrapPhase(q2 + 0.75 * inc);
        depthA += stepA;
        depthB += stepB;
    }

    pulseLine = pulseBlep;
    sawLine = sawBlep;
    phase = p;
    halfRatePhase = q1;
    threeQuarterRatePhase = q2;
    outAudio.MarkWritten();
}

} // namespace nd4
