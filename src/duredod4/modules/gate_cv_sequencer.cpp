/*
 * Turns clock, reset and record edges into a step position, a gate and a control voltage, once per
 * block. The order is fixed: resets, clock advance, recording, outputs, so a reset and a clock in
 * one block start the sequence afresh. `cursor`, `gate` and `held` carry the step between blocks.
 * The outputs are rebuilt from them in every block, so range and pitch changes act during an
 * unrecorded step while its knob value stays as taken.
 */
#include "duredod4/modules/gate_cv_sequencer.h"

#include <cmath>

namespace nd4
{
namespace
{

constexpr float Level(bool on) noexcept
{
    return on ? kTriggerPulse : 0.0f;
}

/** Nearest semitone at 1 V per octave; a value halfway between two goes up. */
float NearestSemitone(float volts) noexcept
{
    // Using floor keeps the rule below zero too: -0.125 V is -1.5 semitones and becomes -1, about
    // -0.083 V.
    return std::floor(volts * 12.0f + 0.5f) / 12.0f;
}

} // namespace

void GateCVSequencer8::ResetSequence() noexcept
{
    gate = false;
    cursor.Clear();
    heldIsRecorded = false;
    for (std::uint8_t& flag : recorded)
    {
        flag = 0;
    }
}

void GateCVSequencer8::ProcessBlock(std::size_t /*frames*/) noexcept
{
    // Both edges are read before the test, since || would skip the second read and leave its edge
    // for a later block.
    const bool resetRose = ReadGateEdge(inReset) == GateEdge::rising;
    const bool manualResetRose = ReadGateEdge(inManualReset) == GateEdge::rising;
    if (resetRose || manualResetRose || resetPending)
    {
        ResetSequence();
    }
    if (resetPending)
    {
        resetPending = false;
        held = kInitialStepValue;
    }

    const bool looping = inLooping.Read() >= kGateThreshold;
    const bool quantize = inQuantize.Read() >= kGateThreshold;
    const bool recordRose = ReadGateEdge(inRecTrig) == GateEdge::rising;
    const float recordVoltage = inRecCV.Read();
    const float rangeStart = inCVRangeStart.Read();
    const float rangeWidth = inCVRangeWidth.Read();
    const float pitch = inPitch.Read();
    const int length = StepCursor::LengthFromVolts(inSequenceLength.Read());
    const SequencerClock clock = SequencerClock::Read(inClock, inManualClock);
    bool stepGate[kSteps];
    for (std::size_t n = 0; n < kSteps; ++n)
    {
        stepGate[n] = inStepGate[n].Read() >= kGateThreshold;
    }

    if (clock.advance)
    {
        if (cursor.Advance(length, looping))
        {
            const auto step = static_cast<std::size_t>(cursor.Current());
            gate = stepGate[step];
            heldIsRecorded = recorded[step] != 0;
            held = heldIsRecorded ? recordedVoltage[step] : inStepCV[step].Read();
        }
        else
        {
            gate = false;
            // A stopped sequence acts as a knob at 0, so with the default range and pitch "outCV"
            // rests at -5 V.
            held = 0.0f;
            heldIsRecorded = false;
        }
    }

    if (recordRose && cursor.HasStep())
    {
        const auto step = static_cast<std::size_t>(cursor.Current());
        recorded[step] = 1;
        recordedVoltage[step] = recordVoltage;
        // After an advance `held` was loaded before this recording existed, so it is replaced
        // here; otherwise the step keeps what it started with.
        if (clock.advance)
        {
            held = recordVoltage;
            heldIsRecorded = true;
        }
    }

    for (std::size_t n = 0; n < kSteps; ++n)
    {
        const bool current = cursor.Is(static_cast<int>(n));
        outStepClock[n].value = Level(clock.active && current);
        outStepRunLed[n].Update(Level(current));
        outStepRecordedLed[n].Update(Level(recorded[n] != 0));
        outStepGateLed[n].Update(Level(stepGate[n]));
    }

    if (cursor.HasStep() && heldIsRecorded)
    {
        outCV.value = held;
    }
    else
    {
        // With the defaults a knob at 7.5 gives -5 + 0 + 10 x 0.1 x 7.5 = 2.5 V.
        const float volts = rangeStart + pitch + rangeWidth * 0.1f * held;
        outCV.value = quantize ? NearestSemitone(volts) : volts;
    }
    outLongGate.value = Level(gate);
    outShortGate.value = Level(gate && clock.active);

    outQuantizeLed.Update(Level(quantize));
    outLongGateLed.Update(outLongGate.value);
    outShortGateLed.Update(outShortGate.value);
    outEndOfSequenceLed.Update(outEndOfSequence.value);
    outLoopingLed.Update(Level(looping));
}

} // namespace nd4
