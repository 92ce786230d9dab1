#pragma once

#include <cmath>

#include "duredod4/ports/cv_ports.h"
#include "duredod4/blocks/dsp_conventions.h"

// What the eight-step sequencers share: how a block reads its clock and gate inputs, how the length knob maps to a
// step count, and the position that the clock moves through the steps.

namespace nd4
{

/** Reads a gate input once for this block and judges it against the value read in the previous block (the port
    default before the first read). */
inline GateEdge ReadGateEdge(InputVar& input) noexcept
{
    const float previous = input.PreviousPlain();
    return ClassifyGate(previous, input.Read());
}

/** The two clock inputs of a sequencer, read once per block. */
struct SequencerClock
{
    bool advance = false; ///< a rising edge at either input
    bool active = false;  ///< either input high, or an advance in this block

    static SequencerClock Read(InputVar& clock, InputVar& manualClock) noexcept
    {
        const GateEdge a = ReadGateEdge(clock);
        const GateEdge b = ReadGateEdge(manualClock);
        SequencerClock result;
        result.advance = a == GateEdge::rising || b == GateEdge::rising;
        result.active = result.advance || a == GateEdge::high || b == GateEdge::high;
        return result;
    }
};

/** The current step of an eight-step sequence: none until the first advance, then 0 .. length - 1. */
class StepCursor
{
public:
    static constexpr int kNoStep = -1;
    static constexpr int kMaxSteps = 8;

    /** Steps played for a length value in volts: 1 + floor(0.8 v), so 0 to just under 1.25 V gives 1 step and
        8.75 V and above give 8. */
    static int LengthFromVolts(float volts) noexcept
    {
        const float steps = 1.0f + std::floor(0.8f * volts);
        // Written so that NaN gives a single step.
        if (!(steps >= 1.0f))
        {
            return 1;
        }
        return steps >= static_cast<float>(kMaxSteps) ? kMaxSteps : static_cast<int>(steps);
    }

    /** Moves to the next step. Past the last of `length` steps it goes back to the first when looping; otherwise
        it stops on no step and returns false. A shortened sequence wraps the same way. */
    bool Advance(int length, bool looping) noexcept
    {
        const int next = current + 1;
        if (next < length)
        {
            current = next;
            return true;
        }
        current = looping ? 0 : kNoStep;
        return looping;
    }

    void Clear() noexcept { current = kNoStep; }
    bool HasStep() const noexcept { return current != kNoStep; }
    bool Is(int step) const noexcept { return current == step; }
    int Current() const noexcept { return current; }

private:
    int current = kNoStep;
};

} // namespace nd4
