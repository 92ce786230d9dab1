/*
 * Steps a gate pattern along with the clock and lets single steps be inverted live. Each block
 * handles resets first, then the clock, then the swap, then the outputs, so a swap arriving with a
 * clock acts on the step just entered, not the one left. `gate` is decided on an advance and held
 * between clocks, so a switch moved during a step is heard at its next visit.
 */
#include "duredod4/modules/gate_sequencer.h"

namespace nd4
{
namespace
{

constexpr float Level(bool on) noexcept
{
    return on ? kTriggerPulse : 0.0f;
}

} // namespace

void GateSequencer8::ResetSequence() noexcept
{
    gate = false;
    cursor.Clear();
    for (std::uint8_t& flag : swapped)
    {
        flag = 0;
    }
}

void GateSequencer8::ProcessBlock(std::size_t /*frames*/) noexcept
{
    // The manual reset is only looked at when the reset input did not rise, so its edge may wait a block.
    bool reset = ReadGateEdge(inReset) == GateEdge::rising;
    if (!reset)
    {
        reset = ReadGateEdge(inManualReset) == GateEdge::rising;
    }
    // The pending flag is cleared even when an input already asked for a reset, so the two merge
    // into one.
    if (resetPending)
    {
        resetPending = false;
        reset = true;
    }
    if (reset)
    {
        ResetSequence();
    }

    const bool looping = inLooping.Read() >= kGateThreshold;
    const int length = StepCursor::LengthFromVolts(inSequenceLength.Read());
    const SequencerClock clock = SequencerClock::Read(inClock, inManualClock);
    const bool swapRose = ReadGateEdge(inSwapStep) == GateEdge::rising;
    bool program[kSteps];
    for (std::size_t n = 0; n < kSteps; ++n)
    {
        program[n] = inStep[n].Read() >= kGateThreshold;
    }

    if (clock.advance)
    {
        if (cursor.Advance(length, looping))
        {
            const auto step = static_cast<std::size_t>(cursor.Current());
            // The inequality works as an exclusive or: a swapped step sounds when its switch is
            // off.
            gate = program[step] != (swapped[step] != 0);
        }
        else
        {
            gate = false;
        }
    }

    if (swapRose && cursor.HasStep())
    {
        const auto step = static_cast<std::size_t>(cursor.Current());
        swapped[step] ^= 1;
        // The gate was just taken with the old flag, so it is flipped to match. Without an advance
        // it keeps its level until the step's next visit, although the program LED changes at
        // once.
        if (clock.advance)
        {
            gate = !gate;
        }
    }

    for (std::size_t n = 0; n < kSteps; ++n)
    {
        const bool current = cursor.Is(static_cast<int>(n));
        outStepClock[n].value = Level(clock.active && current);
        outStepRunLed[n].Update(Level(current));
        outStepProgramLed[n].Update(Level(program[n] != (swapped[n] != 0)));
    }
    outLongGate.value = Level(gate);
    outShortGate.value = Level(gate && clock.active);

    outLongGateLed.Update(outLongGate.value);
    outShortGateLed.Update(outShortGate.value);
    outEndOfSequenceLed.Update(outEndOfSequence.value);
    outLoopingLed.Update(Level(looping));
}

} // namespace nd4
