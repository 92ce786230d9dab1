#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Turns a monophonic note stream (one note at a time, as BasicMidiMonophonicAllocator makes it) into voltages.

    - "outGate" 10 while a note is held (or sustained by controller 64); "outTrig" 10 for the block in which a
      note starts; "outRelease" 10 for the block in which the gate closes.
    - "outNote" = (note - 60) / 12 V; "outPitchBend" = bend (-1..1) x the pitch-bend range in octaves;
      "outPitch" = "outNote" + "outPitchBend".
    - "outVelocity" = (velocity - 64) x 5 / 63: 64 gives 0 V, 127 gives 5 V.
    - "outCV1", "outCV2" = a controller's or the channel pressure's value x 10 / 127, each from the source that
      SetControllerSources chose (by default controller 1 and channel pressure).

    The MIDI channel is ignored. Data bytes are read as 7 bits (midi_data_bytes.h). A block without events puts
    trigger and release back to 0 and leaves gate and velocity as they were. */
class MinimalMidiToCV final : public Module<MinimalMidiToCV>
{
public:
    InputMidi inMidi{this, "inMidi"};
    OutputVar outGate{this, "outGate", 0.0f};
    OutputVar outTrig{this, "outTrig", 0.0f};
    OutputVar outPitch{this, "outPitch", 0.0f};
    OutputVar outVelocity{this, "outVelocity", 0.0f};
    OutputVar outNote{this, "outNote", 0.0f};
    OutputVar outPitchBend{this, "outPitchBend", 0.0f};
    OutputVar outRelease{this, "outRelease", 0.0f};
    OutputVar outCV1{this, "outCV1", 0.0f};
    OutputVar outCV2{this, "outCV2", 0.0f};

    /** Source number that selects channel pressure; above it a controller output has no source. */
    static constexpr std::uint8_t kChannelPressureSource = 128;

    explicit MinimalMidiToCV(float rate) : Module<MinimalMidiToCV>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    /** Pitch-bend range in octaves (volts) at full bend. */
    void SetPitchBendRange(float octaves) noexcept { _pitchBendRange = octaves; }
    float GetPitchBendRange() const noexcept { return _pitchBendRange; }

    /** Sources of "outCV1" and "outCV2": 0..127 a controller number, 128 channel pressure, above 128 none. Both
        outputs are rewritten at the next block, with 0 unless a matching event arrives in it. Survives a reset. */
    void SetControllerSources(std::uint8_t source1, std::uint8_t source2) noexcept;

private:
    /** Where one controller output takes its value from. */
    struct ControllerSource
    {
        bool pending = false; ///< the output is to be rewritten at the next block
        bool enabled = true;
        bool fromPressure = false;
        std::uint8_t controller = 1;

        void Select(std::uint8_t source) noexcept;
    };

    void Handle(const MidiEvent& event, float& candidate1, bool& rewrite1, float& candidate2, bool& rewrite2,
                bool& noteStarted, bool& noteReleased) noexcept;

    bool _sustain = false;
    bool _keyDown = false;
    bool _gate = false;
    std::uint8_t _note = 60;
    std::uint8_t _velocity = 64;
    float _bend = 0.0f; ///< -1..1
    float _pitchBendRange = 1.0f / 6.0f;
    ControllerSource _ctl1;
    ControllerSource _ctl2{false, true, true, 1};
};

} // namespace nd4
