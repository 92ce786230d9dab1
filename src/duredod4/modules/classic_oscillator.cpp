/*
 * Renders rectangle, saw, triangle and sine from one shared phase, and a sub rectangle from a
 * second phase that advances half as fast. ProcessBlock turns the pitch controls into a phase
 * increment, then for each sample looks for a hard sync edge, applies FM to the increment, has the
 * classic_lines functions produce the five values and moves both phases on. The line objects, the
 * phases and the last sync sample carry over from block to block.
 */
#include "duredod4/modules/classic_oscillator.h"

#include <algorithm>
#include <cmath>

#include "duredod4/modules/classic_oscillator_lines.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/oscillator_math.h"

namespace nd4
{
namespace
{

constexpr float kMaximumHz = 13000.0f;
constexpr float kMinimumHz = 1e-6f;
constexpr double kMaximumIncrement = 0.49;
constexpr float kInverse22050 = 4.5351473e-05f;
constexpr double kSyncThreshold = 0.2;
constexpr float kOutputScale = 5.0f;

} // namespace

void ClassicOscillator::ResetState()
{
    for (PolyBlepLine* line : {&rectLine, &triLine, &sineLine, &sawLine, &subLine})
    {
        line->ClearPending();
    }
    phase = 0.0;
    subPhase = 0.0;
    // With 0 as the last sample, a sync input that already stands at 0.2 or more counts as an edge
    // on the next sample.
    lastSyncSample = 0.0f;
}

float ClassicOscillator::ReflectPulseWidth(float volts) noexcept
{
    float pw = volts * 0.1f;
    if (!std::isfinite(pw))
    {
        return 0.5f;
    }
    if (pw > 64.0f || pw < -64.0f)
    {
        // Whole periods of the reflection (1.8) first, so far-out values do not loop for long.
        double offset = std::fmod(static_cast<double>(pw) - 0.05, 1.8);
        if (offset < 0.0)
        {
            offset += 1.8;
        }
        pw = static_cast<float>(0.05 + offset);
    }
    // Folds the width back at 0.05 and 0.95: 9.8 V gives 0.98, which becomes 1.9 - 0.98 = 0.92.
    while (pw < 0.05f || pw > 0.95f)
    {
        if (pw > 0.95f)
        {
            pw = 1.9f - pw;
        }
        if (pw < 0.05f)
        {
            pw = 0.1f - pw;
        }
    }
    return pw;
}

void ClassicOscillator::ProcessBlock(std::size_t frames) noexcept
{
    if (resetPending)
    {
        resetPending = false;
        phase = 0.0;
    }

    const float coarse = inFrequency.Read();
    const float pitch = inModularPitch.Read();
    const float fine = inFrequencyFine.Read();
    const float hertz = inFrequencyHertz.Read();
    const float volts = PitchOctaves(coarse, pitch, fine);

    const float pulseWidth = ReflectPulseWidth(inPulseWidth.Read());

    float amountStart = inFMAmount.PreviousFirstReadAware() * 0.1f;
    float amountEnd = inFMAmount.Read() * 0.1f;

    if (frames == 0)
    {
        return;
    }

    const float frequency = LimitTo(std::exp2(volts) * kMiddleCHz + hertz, kMinimumHz, kMaximumHz);
    const double rate = static_cast<double>(sampleRate);
    const double inc = std::min(static_cast<double>(frequency) / rate, kMaximumIncrement);

    // +5 V of FM may raise the increment to min(22050 / rate, 0.49) and no further.
    const float amountLimit = static_cast<float>((std::min(22050.0 / rate, kMaximumIncrement) - inc) / (5.0 * inc));
    // At a rate of 48000 and 1000 Hz the limit is (0.459375 - 0.0208333) / 0.1041667 = 4.21. The
    // limit is the first argument because std::min returns that one when the other is NaN.
    amountStart = amountStart < 0.0f ? 0.0f : std::min(amountLimit, amountStart);
    amountEnd = amountEnd < 0.0f ? 0.0f : std::min(amountLimit, amountEnd);
    const float amountStep = (amountEnd - amountStart) / static_cast<float>(frames);

    // Keeps pulses from getting too narrow as the pitch rises: at 2205 Hz the width stays within
    // 0.1..0.9, and from 11025 Hz up it is 0.5.
    const float widthLimit = std::min(frequency * kInverse22050, 0.5f);
    const float width = pulseWidth < widthLimit ? widthLimit : std::min(1.0f - widthLimit, pulseWidth);

    const float* sync = inHardSync.Samples();
    const float* fm = inFM.Samples();
    // Local copies: the output buffers are floats too, so writes to them would otherwise force the lines back
    // to memory on every sample.
    PolyBlepLine rect = rectLine;
    PolyBlepLine saw = sawLine;
    PolyBlepLine tri = triLine;
    PolyBlepLine sine = sineLine;
    PolyBlepLine sub = subLine;
    float last = lastSyncSample;
    double p = phase;
    double q = subPhase;
    float amount = amountStart;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double s = static_cast<double>(sync[i]);
        const double before = static_cast<double>(last);
        const bool synced = s >= kSyncThreshold && before < kSyncThreshold;
        // How far into the sample step the sync input crossed 0.2: going from 0 to 0.8 gives 0.25.
        // The divisor is positive because an edge needs before < 0.2 <= s.
        const double t = synced ? (kSyncThreshold - before) / (s - before) : 0.0;
        last = sync[i];

        // Strong negative FM can make this negative, so the phase may run backwards and leave its
        // range at either end.
        const double dp = static_cast<double>(amount) * inc * static_cast<double>(fm[i]) + inc;

        outRect.samples[i] = kOutputScale * classic_lines::Rect(rect, p, dp, synced, t, width);
        outSaw.samples[i] = kOutputScale * classic_lines::Saw(saw, p, dp, synced, t);
        outTri.samples[i] = kOutputScale * classic_lines::Tri(tri, p, dp, synced, t);
        outSine.samples[i] = kOutputScale * classic_lines::Sine(sine, p, dp, synced, t);
        outSub.samples[i] = kOutputScale * classic_lines::Rect(sub, q, 0.5 * dp, synced, t, 0.5f);

        if (synced)
        {
            // The phase restarts at the crossing and covers only the rest of the step, 0.75 dp for
            // t = 0.25. Setting q to half of that realigns the sub with the main phase.
            p = dp * (1.0 - t);
            q = 0.5 * p;
        }
        else
        {
            p += dp;
            q += 0.5 * dp;
        }
        p = WrapPhase(p);
        q = WrapPhase(q);
        amount += amountStep;
    }

    rectLine = rect;
    sawLine = saw;
    triLine = tri;
    sineLine = sine;
    subLine = sub;
    lastSyncSample = last;
    phase = p;
    subPhase = q;
    outSine.MarkWritten();
    outTri.MarkWritten();
    outSaw.MarkWritten();
    outRect.MarkWritten();
    outSub.MarkWritten();
}

} // namespace nd4
