/*
 * Advances an envelope by one step per block. Inputs are read once, then reset, trigger and gate
 * are applied in that order to choose the stage, so a later one can override an earlier one. The
 * stage gives a target and a time, from which a blend of an exponential and a linear step yields
 * the next level. That level decides whether the stage ends, and the result goes to the outputs
 * and lights.
 */
#include "duredod4/modules/adsr.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{
namespace
{

/** The gate input and the panel button, or-ed edge by edge. */
GateEdge CombineGates(GateEdge a, GateEdge b) noexcept
{
    const bool eitherHigh = a == GateEdge::high || b == GateEdge::high;
    // One source rising while the other falls counts as high, since the or-ed gate is not seen to
    // drop and must not restart or release the envelope.
    const bool crossing =
        (a == GateEdge::rising && b == GateEdge::falling) || (a == GateEdge::falling && b == GateEdge::rising);
    if (eitherHigh || crossing)
        return GateEdge::high;
    if (a == GateEdge::rising || b == GateEdge::rising)
        return GateEdge::rising;
    if (a == GateEdge::falling || b == GateEdge::falling)
        return GateEdge::falling;
    return GateEdge::low;
}

GateEdge ReadEdge(InputVar& input) noexcept
{
    // The previous value is taken in its own statement because the evaluation order of function
    // arguments is unspecified, and Read must come second.
    const float previous = input.PreviousPlain();
    return ClassifyGate(previous, input.Read());
}

} // namespace

void ADSR::ProcessBlock(std::size_t frames) noexcept
{
    const bool first = resetPending;
    resetPending = false;

    const GateEdge gate = ReadEdge(inGate);
    const GateEdge manualGate = ReadEdge(inManualGate);
    const bool triggerRose = ReadEdge(inTrig) == GateEdge::rising;
    const bool resetRose = ReadEdge(inReset) == GateEdge::rising;
    const float v = std::min(std::exp2(inDynamics.Read()), kMaximumPeakScale);
    const float a = std::exp2(inAttack.Read());
    const float d = std::exp2(inDecay.Read());
    float s = inSustain.Read();
    const float r = std::exp2(inRelease.Read());
    const float x = inLinExp.Read();

    const GateEdge combined = CombineGates(gate, manualGate);

    outEndOfAttack.value = 0.0f;
    outEndOfDecay.value = 0.0f;
    outEndOfRelease.value = 0.0f;

    if (first)
    {
        triggerMode = false;
        level = 0.0f;
    }
    else if (triggerMode && (combined == GateEdge::high || combined == GateEdge::falling))
    {
        // A held or falling gate takes over from the trigger, so the falling edge can reach the
        // release branch below.
        triggerMode = false;
    }

    if (first || resetRose)
    {
        level = 0.0f;
        // A reset restarts the attack if the gate is held or a triggered envelope is running,
        // otherwise it goes idle. A gate rising in this same block still starts an attack further
        // down.
        if (combined == GateEdge::high || triggerMode)
        {
            stage = kAttack;
            peak = v;
        }
        else
        {
            stage = kIdle;
            triggerMode = false;
        }
    }

    if (triggerRose)
    {
        stage = kAttack;
        peak = v;
        triggerMode = combined == GateEdge::low;
    }
    else if (combined == GateEdge::rising)
    {
        // A gate that rises during a triggered envelope adopts it where it stands instead of
        // restarting the attack.
        if (!triggerMode)
        {
            stage = kAttack;
            peak = v;
        }
        triggerMode = false;
    }
    else if (combined == GateEdge::falling ||
             (combined == GateEdge::low && (stage == kAttack || stage == kDecay || stage == kSustain)))
    {
        if (!triggerMode)
        {
            stage = kRelease;
            releaseStart = level;
        }
    }

    s = std::clamp(s, 0.0f, 10.0f);
    // Shape weight of the exponential part: -5 V gives 0, 0 V gives 0.5 and 5 V gives 1.
    const float w = std::clamp(x * 0.2f, -1.0f, 1.0f) * 0.5f + 0.5f;

    float target;
    float time;
    switch (stage)
    {
    case kAttack:
        target = peak * 10.0f;
        time = a;
        break;
    case kDecay:
    // Sustain shares the decay target and time, so a moved sustain level is approached gradually
    // rather than jumped to.
    case kSustain:
        target = peak * s;
        time = d;
        break;
    case kRelease:
        target = 0.0f;
        time = r;
        break;
    default:
        target = 0.0f;
        time = r;
        triggerMode = false;
        break;
    }
    time = std::max(time, kMinimumSegmentTime);

    // One step of the segment: an exponential and a linear approach mixed by the shape weight.
    const float m = level;
    // An attack already exactly at its peak counts as rising, so it still completes.
    const bool rising = target > m || (stage == kAttack && target == m);
    const bool risingAttack = stage == kAttack && rising;
    const float aim = risingAttack ? kAttackOvershoot * target : target;
    // Segment length in blocks: 0.1 s at 48000 Hz with 64 frames is 75 blocks, so the linear step
    // is 10 / 75, about 0.13 V per block.
    const float blocks = time * (sampleRate / static_cast<float>(frames));
    const float q = std::exp((risingAttack ? -1.0f : -kOnePercentTimeConstants) / blocks);
    const float exponential = (std::fabs(m) < 1e-7f && aim == 0.0f) ? 0.0f : q * m + (1.0f - q) * aim;
    const float linear = rising ? m + 10.0f / blocks : m - 10.0f / blocks;
    const float next = exponential * w + linear * (1.0f - w);

    if (stage == kAttack && next >= target)
    {
        // An attack begun above its new peak moves downwards; if still at or above the peak after
        // this step, it hands that level to decay without a jump.
        level = rising ? target : next;
        outEndOfAttack.value = kTriggerPulse;
        decayStart = level;
        stage = kDecay;
    }
    else if (stage == kDecay || stage == kRelease)
    {
        const float span = stage == kDecay ? decayStart - peak * s : peak * releaseStart;
        // The end threshold scales with the shape: an exponential decay from 10 V to 5 V ends at
        // 5.05 V, a linear one at 5 V.
        if (next > w * 0.01f * span + target)
        {
            level = next;
        }
        else if (stage == kRelease)
        {
            outEndOfRelease.value = kTriggerPulse;
            // The linear step can overshoot below zero, so the level is floored.
            level = std::max(next, 0.0f);
            stage = kIdle;
        }
        else
        {
            outEndOfDecay.value = kTriggerPulse;
            if (triggerMode)
            {
                level = std::max(next, 0.0f);
                releaseStart = level;
                stage = kRelease;
            }
            else
            {
                stage = kSustain;
                // When sustain lies above the current level, decay ends early and the sustain
                // stage carries on the rise.
                level = rising ? next : std::max(next, target);
            }
        }
    }
    else
    {
        // Reached by an unfinished attack, sustain and idle; the limit keeps the linear step from
        // passing the target.
        level = rising ? std::min(next, target) : std::max(next, target);
    }

    outEnvelope.value = level;
    // Goes negative for peaks above 10 V: a level of 20 V gives -10 V.
    outEnvelopeInv.value = 10.0f - level;
    outEnvelopeLed.Update(level);
    outEnvelopeInvLed.Update(10.0f - level);
    outEndOfAttackLed.Update(outEndOfAttack.value);
    outEndOfDecayLed.Update(outEndOfDecay.value);
    outEndOfReleaseLed.Update(outEndOfRelease.value);
}

} // namespace nd4
