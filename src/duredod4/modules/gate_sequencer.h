#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/step_cursor.h"

namespace nd4
{

/** Eight on/off steps played one per clock.

    - A rising edge at "inClock" or "inManualClock" plays the next of the first "Length" steps (1 + floor(0.8 v),
      1..8); "inLooping" high wraps back to step 1, low stops on no step for one clock. A new or reset sequencer
      has no step, so the first clock plays step 1.
    - A rising edge at "inReset" (or, in blocks without one, at "inManualReset") returns to no step and clears
      every swap. Reset and clock in one block play step 1 at once.
    - "outLongGate" is 10 V through a step whose switch is on; "outShortGate" only while the clock is high, so
      it takes the clock's pulse width. "outStepClock" n carries the clock while step n plays.
    - A rising edge at "inSwapStep" inverts the current step's switch until the next reset (and the gate at
      once when that block also advanced); the "Step" LEDs show the inverted program.

    Time base: the block; every edge falls on a block boundary. A gate input is high at 2 V or more. */
class GateSequencer8 final : public Module<GateSequencer8>
{
public:
    static constexpr std::size_t kSteps = 8;

    InputVar inClock{this, "inClock", 0.0f};
    InputVar inManualClock{this, "inManualClock", 0.0f};
    InputVar inReset{this, "inReset", 0.0f};
    InputVar inManualReset{this, "inManualReset", 0.0f};
    InputVar inLooping{this, "inLooping", 10.0f};
    InputVar inSwapStep{this, "inSwapStep", 0.0f};
    OutputLed outLoopingLed{this, "outLoopingLed", 0.0f};
    InputVar inSequenceLength{this, "inSequenceLength", 10.0f};
    CVInputArray<kSteps> inStep{this, "inStep", 0.0f};
    LedOutputArray<kSteps> outStepProgramLed{this, "outStepProgramLed"};
    LedOutputArray<kSteps> outStepRunLed{this, "outStepRunLed"};
    CVOutputArray<kSteps> outStepClock{this, "outStepClock", 0.0f};
    OutputVar outLongGate{this, "outLongGate", 0.0f};
    OutputVar outShortGate{this, "outShortGate", 0.0f};
    OutputVar outEndOfSequence{this, "outEndOfSequence", 0.0f}; ///< never driven
    OutputLed outLongGateLed{this, "outLongGateLed", 0.0f};
    OutputLed outShortGateLed{this, "outShortGateLed", 0.0f};
    OutputLed outEndOfSequenceLed{this, "outEndOfSequenceLed", 0.0f};

    explicit GateSequencer8(float rate) : Module<GateSequencer8>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    /** 0-based step playing now, or StepCursor::kNoStep. */
    int GetCurrentStep() const noexcept { return cursor.Current(); }
    bool IsStepSwapped(std::size_t step) const noexcept { return swapped[step] != 0; }
    bool IsGateOn() const noexcept { return gate; }

private:
    void ResetSequence() noexcept;

    std::uint8_t swapped[kSteps] = {};
    bool gate = false;
    StepCursor cursor;
};

} // namespace nd4
