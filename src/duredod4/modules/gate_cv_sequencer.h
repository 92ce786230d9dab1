#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/step_cursor.h"

namespace nd4
{

/** Eight steps, each with a gate switch and a voltage, played one per clock, with live recording.

    Clocking, length, looping and the gate outputs follow GateSequencer8; both reset inputs are read in every
    block. A reset also forgets every recorded step.

    - "outCV" = "inCVRangeStart" + "inPitch" + "inCVRangeWidth" x 0.1 x the step's knob (0..10), rounded to the
      nearest semitone at 1 V/octave while "inQuantize" is high. The knob is taken when the step starts, so a knob
      moved during a step acts at its next visit. Before the first clock the knob value 5 stands in.
    - A rising edge at "inRecTrig" during a step records "inRecCV" into it: from its next visit on (at once when
      the same block advanced onto it) the step outputs that voltage as it is, without range, pitch or
      quantisation, until the next reset.

    Time base: the block. A gate input is high at 2 V or more. */
class GateCVSequencer8 final : public Module<GateCVSequencer8>
{
public:
    static constexpr std::size_t kSteps = 8;
    /** The step knob value that stands in before the first clock, after construction or a module reset. */
    static constexpr float kInitialStepValue = 5.0f;

    InputVar inClock{this, "inClock", 0.0f};
    InputVar inManualClock{this, "inManualClock", 0.0f};
    InputVar inReset{this, "inReset", 0.0f};
    InputVar inManualReset{this, "inManualReset", 0.0f};
    InputVar inLooping{this, "inLooping", 10.0f};
    InputVar inQuantize{this, "inQuantize", 0.0f};
    InputVar inRecTrig{this, "inRecTrig", 0.0f};
    InputVar inRecCV{this, "inRecCV", 0.0f};
    InputVar inCVRangeStart{this, "inCVRangeStart", -5.0f};
    InputVar inCVRangeWidth{this, "inCVRangeWidth", 10.0f};
    InputVar inPitch{this, "inPitch", 0.0f};
    OutputLed outQuantizeLed{this, "outQuantizeLed", 0.0f};
    OutputLed outLoopingLed{this, "outLoopingLed", 0.0f};
    InputVar inSequenceLength{this, "inSequenceLength", 10.0f};
    CVInputArray<kSteps> inStepCV{this, "inStepCV", 5.0f};
    CVInputArray<kSteps> inStepGate{this, "inStepGate", 0.0f};
    LedOutputArray<kSteps> outStepProgramLed{this, "outStepProgramLed"}; ///< never driven
    LedOutputArray<kSteps> outStepRunLed{this, "outStepRunLed"};
    LedOutputArray<kSteps> outStepRecordedLed{this, "outStepRecordedLed"};
    LedOutputArray<kSteps> outStepGateLed{this, "outStepGateLed"};
    CVOutputArray<kSteps> outStepClock{this, "outStepClock", 0.0f};
    OutputVar outLongGate{this, "outLongGate", 0.0f};
    OutputVar outShortGate{this, "outShortGate", 0.0f};
    OutputVar outCV{this, "outCV", 0.0f};
    OutputVar outEndOfSequence{this, "outEndOfSequence", 0.0f}; ///< never driven
    OutputLed outLongGateLed{this, "outLongGateLed", 0.0f};
    OutputLed outShortGateLed{this, "outShortGateLed", 0.0f};
    OutputLed outEndOfSequenceLed{this, "outEndOfSequenceLed", 0.0f};

    explicit GateCVSequencer8(float rate) : Module<GateCVSequencer8>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    /** 0-based step playing now, or StepCursor::kNoStep. */
    int GetCurrentStep() const noexcept { return cursor.Current(); }
    bool IsStepRecorded(std::size_t step) const noexcept { return recorded[step] != 0; }
    float GetRecordedVoltage(std::size_t step) const noexcept { return recordedVoltage[step]; }
    /** The knob value (or recorded voltage) taken when the current step started. */
    float GetHeldStepVoltage() const noexcept { return held; }
    bool IsGateOn() const noexcept { return gate; }

private:
    void ResetSequence() noexcept;

    std::uint8_t recorded[kSteps] = {};
    float recordedVoltage[kSteps] = {};
    bool gate = false;
    float held = 0.0f;
    // Whether `held` came from a recording. A step recorded while it plays keeps its knob voltage until its next
    // visit: `held` then still holds the raw knob value, which must not reach the output unscaled.
    bool heldIsRecorded = false;
    StepCursor cursor;
};

} // namespace nd4
