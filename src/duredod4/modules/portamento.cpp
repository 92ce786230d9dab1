/*
 * Once per block, moves a held voltage towards the input, sends it out and keeps it as the
 * starting point of the next block. A block either jumps to the input or blends a constant-rate
 * step with an exponential one, both computed from the same held value.
 */
#include "duredod4/modules/portamento.h"

#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{
namespace
{

constexpr float kInstantTime = 1e-6f;
// ln 100: the exponential part covers 99 % of a step in the set time.
constexpr float kLn100 = 4.6051702f;
constexpr float kSettledMagnitude = 1e-7f;

// `from` moved towards `to` by at most `step`.
float MoveTowards(float from, float to, float step) noexcept
{
    if (to > from)
    {
        const float moved = from + step;
        return moved > to ? to : moved;
    }
    if (to < from)
    {
        const float moved = from - step;
        return moved < to ? to : moved;
    }
    return from;
}

} // namespace

void Portamento::ProcessBlock(std::size_t frames) noexcept
{
    const float target = inSignal.Read();
    const float time = VoltsToSeconds(inRate.Read());
    const bool active = inActive.Read() >= kGateThreshold;
    const float previousReset = inReset.PreviousPlain();
    const bool resetEdge = ClassifyGate(previousReset, inReset.Read()) == GateEdge::rising;
    const float p = LimitTo(0.2f * inConstProp.Read(), -1.0f, 1.0f) * 0.5f;

    if (resetPending)
    {
        resetPending = false;
        glideState = target;
    }
    else if (!active || resetEdge || time < kInstantTime)
    {
        glideState = target;
    }
    else
    {
        const float blocksPerTime = sampleRate * time / static_cast<float>(frames);
        // At 48 kHz, 0.1 s and 48 frames there are 100 blocks per time: q = exp(-4.605 / 100) =
        // 0.955, which leaves 1 % of the distance after 100 blocks, and the linear step is 0.01 V.
        const float q = std::exp(-kLn100 / blocksPerTime);
        float exponential = q * glideState + (1.0f - q) * target;
        // Without this, an exponential decay towards 0 would shrink on into denormal numbers.
        if (target == 0.0f && std::fabs(glideState) < kSettledMagnitude)
        {
            exponential = 0.0f;
        }
        const float linear = MoveTowards(glideState, target, 1.0f / blocksPerTime);
        // p lies in -0.5..0.5, so the two weights add up to 1.
        glideState = (0.5f + p) * linear + (0.5f - p) * exponential;
    }

    outActiveLed.Update(active ? kTriggerPulse : 0.0f);
    outResetLed.Update(resetEdge ? kTriggerPulse : 0.0f);
    outSignal.value = glideState;
}

} // namespace nd4
