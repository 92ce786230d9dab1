/*
 * Turns a block of MIDI events into monophonic control voltages. Handle applies the events in
 * order to the stored note, velocity, gate, sustain and bend, and ProcessBlock writes the ports
 * once afterwards, so a block shows the state after its last event. Controller values are not
 * stored: they pass through candidates that reach a port only when its rewrite flag is set.
 */
#include "duredod4/modules/minimal_midi_to_cv.h"

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/midi_data_bytes.h"

namespace nd4
{

namespace
{

constexpr float kControllerScale = 0.07874016f;         // 10 / 127
constexpr float kVelocityScale = 0.07936508f;           // 5 / 63
constexpr float kVelocityOffset = 5.0793653f;           // 64 x 5 / 63
constexpr float kSemitone = 0.083333336f;               // 1 / 12 V
constexpr float kMiddleCVolts = 5.0f;                   // note 60 at 0 V
constexpr double kBendDownScale = 0.0001220703125;      // 1 / 8192
constexpr double kBendUpScale = 0.00012208521548040532; // 1 / 8191

} // namespace

// Values below kChannelPressureSource are controller numbers, that value itself selects channel
// pressure, and anything above disables the source. Setting pending makes the next block rewrite
// the output.
void MinimalMidiToCV::ControllerSource::Select(std::uint8_t source) noexcept
{
    enabled = source <= kChannelPressureSource;
    fromPressure = source == kChannelPressureSource;
    if (source < kChannelPressureSource)
    {
        controller = source;
    }
    pending = true;
}

void MinimalMidiToCV::SetControllerSources(std::uint8_t source1, std::uint8_t source2) noexcept
{
    _ctl1.Select(source1);
    _ctl2.Select(source2);
}

void MinimalMidiToCV::ProcessBlock(std::size_t) noexcept
{
    bool rewrite1 = _ctl1.pending;
    bool rewrite2 = _ctl2.pending;
    _ctl1.pending = false;
    _ctl2.pending = false;
    bool changed = false;
    // The reset comes before the events, so a note arriving in the same block still sounds.
    // Setting changed refreshes gate and velocity even when there are no events.
    if (resetPending)
    {
        resetPending = false;
        _sustain = false;
        _keyDown = false;
        _gate = false;
        _note = 60;
        _velocity = 64;
        _bend = 0.0f;
        rewrite1 = true;
        rewrite2 = true;
        changed = true;
    }

    bool noteStarted = false;
    bool noteReleased = false;
    // A new source or a reset sets the rewrite flag without a value, so the output drops to 0
    // unless a matching event follows; the last match wins.
    float candidate1 = 0.0f;
    float candidate2 = 0.0f;
    const MidiBlock& events = inMidi.Events();
    for (const MidiEvent& event : events)
    {
        Handle(event, candidate1, rewrite1, candidate2, rewrite2, noteStarted, noteReleased);
    }

    if (events.count > 0 || changed)
    {
        outGate.value = _gate ? kTriggerPulse : 0.0f;
        outTrig.value = noteStarted ? kTriggerPulse : 0.0f;
        // A note-off followed by a note-on in one block gives a trigger but no release, because
        // the gate is up again at the end.
        outRelease.value = noteReleased && !_gate ? kTriggerPulse : 0.0f;
        // Velocity 1 gives -5, 64 gives 0 and 127 gives 5.
        outVelocity.value = static_cast<float>(_velocity) * kVelocityScale - kVelocityOffset;
    }
    else
    {
        outTrig.value = 0.0f;
        outRelease.value = 0.0f;
    }

    // Written every block, so a new bend range takes effect without events. Note 72 gives 1 V.
    outNote.value = static_cast<float>(_note) * kSemitone - kMiddleCVolts;
    outPitchBend.value = _pitchBendRange * _bend;
    if (rewrite1)
    {
        outCV1.value = candidate1;
    }
    if (rewrite2)
    {
        outCV2.value = candidate2;
    }
    outPitch.value = outPitchBend.value + outNote.value;
}

void MinimalMidiToCV::Handle(const MidiEvent& event, float& candidate1, bool& rewrite1, float& candidate2,
                             bool& rewrite2, bool& noteStarted, bool& noteReleased) noexcept
{
    const std::uint8_t status = event.Status();
    if (status < 0x80 || status > 0xEF)
    {
        return;
    }
    const std::uint8_t data1 = Data1(event);
    const std::uint8_t data2 = Data2(event);
    switch (MessageKind(event))
    {
    case kMidiNoteOn:
        // A note-on with velocity 0 falls through and counts as a note-off.
        if (data2 > 0)
        {
            _note = data1;
            _velocity = data2;
            _keyDown = true;
            _gate = true;
            noteStarted = true;
            break;
        }
        [[fallthrough]];
    case kMidiNoteOff:
        _keyDown = false;
        // With the pedal down the gate stays up and only _keyDown records the release, which lets
        // pedal-up close the gate later. Testing _gate keeps a stray note-off from reporting a
        // second release.
        if (!_sustain && _gate)
        {
            _gate = false;
            noteReleased = true;
        }
        break;
    case kMidiControlChange:
        if (_ctl1.enabled && !_ctl1.fromPressure && _ctl1.controller == data1)
        {
            candidate1 = static_cast<float>(data2) * kControllerScale;
            rewrite1 = true;
        }
        if (_ctl2.enabled && !_ctl2.fromPressure && _ctl2.controller == data1)
        {
            candidate2 = static_cast<float>(data2) * kControllerScale;
            rewrite2 = true;
        }
        // Checked separately from the sources, so the pedal still works when its controller also
        // drives an output.
        if (data1 == kMidiControllerSustain)
        {
            _sustain = data2 != 0;
            if (data2 == 0 && !_keyDown && _gate)
            {
                _gate = false;
                noteReleased = true;
            }
        }
        break;
    case kMidiChannelPressure:
        if (_ctl1.enabled && _ctl1.fromPressure)
        {
            candidate1 = static_cast<float>(data1) * kControllerScale;
            rewrite1 = true;
        }
        if (_ctl2.enabled && _ctl2.fromPressure)
        {
            candidate2 = static_cast<float>(data1) * kControllerScale;
            rewrite2 = true;
        }
        break;
    case kMidiPitchBend: {
        // The 14-bit value is centred on 0: bytes 0, 64 give 0, while 0, 0 give -8192 and 127, 127
        // give 8191. Separate scales bring both ends to exactly -1 and 1.
        const int v = data2 * 128 + data1 - 8192;
        _bend = static_cast<float>(v < 0 ? v * kBendDownScale : v * kBendUpScale);
        break;
    }
    default:
        break; // polyphonic pressure, program change
    }
}

} // namespace nd4
