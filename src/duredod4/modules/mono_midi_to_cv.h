#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/blocks/basic_midi_monophonic_allocator.h"
#include "duredod4/duredod4.h"
#include "duredod4/modules/minimal_midi_to_cv.h"

namespace nd4
{

/** The Mono Keyboard: plays one voice from MIDI. Held keys are reduced to one note by the embedded
    BasicMidiMonophonicAllocator (last-note priority, falling back to the lowest held key) and turned into
    voltages by the embedded MinimalMidiToCV; their outputs are published here, each with an LED.

    The Gate, Trig and Rel LEDs flash and fade (decay 0.996 per block); the owner may set the decay of the others
    to 0 so that they show the present value ("outVelocityLed" shows velocity + 5). The embedded objects are
    never seen by the graph. */
class MonoMidiToCV final : public Module<MonoMidiToCV>
{
public:
    InputMidi inMidi{this, "inMidi"};
    OutputVar outGate{this, "outGate", 0.0f};
    OutputVar outTrig{this, "outTrig", 0.0f};
    OutputVar outRelease{this, "outRelease", 0.0f};
    OutputVar outPitch{this, "outPitch", 0.0f};
    OutputVar outNote{this, "outNote", 0.0f};
    OutputVar outPitchBend{this, "outPitchBend", 0.0f};
    OutputVar outVelocity{this, "outVelocity", 0.0f};
    OutputVar outCV1{this, "outCV1", 0.0f};
    OutputVar outCV2{this, "outCV2", 0.0f};
    OutputLed outGateLed{this, "outGateLed", 0.0f};
    OutputLed outTrigLed{this, "outTrigLed", 0.0f};
    OutputLed outReleaseLed{this, "outReleaseLed", 0.0f};
    OutputLed outCV1Led{this, "outCV1Led", 0.0f};
    OutputLed outCV2Led{this, "outCV2Led", 0.0f};
    OutputLed outVelocityLed{this, "outVelocityLed", 0.0f};

    explicit MonoMidiToCV(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    /** Gives the embedded objects this object's rate (each one whose rate differs is prepared and reset). */
    void PrepareForSampleRate() override;
    /** Resets both embedded objects: the next block ends a sounding note, forgets held keys and returns the
        voltages to their initial values. The MIDI settings stay. */
    void ResetState() override;

    /** The patch's MIDI settings: bend range in octaves, and the sources of "outCV1" and "outCV2" (see
        MinimalMidiToCV::SetControllerSources). */
    void SetMidiSettings(float pitchBendRange, std::uint8_t source1, std::uint8_t source2) noexcept;

    const BasicMidiMonophonicAllocator& Allocator() const noexcept { return _allocator; }
    const MinimalMidiToCV& Converter() const noexcept { return _converter; }

private:
    BasicMidiMonophonicAllocator _allocator;
    MinimalMidiToCV _converter;
};

} // namespace nd4
