/*
 * Handles events in arrival order, with the sounding note and held velocities carried from block
 * to block. Press and Release both go through EndSoundingNote, so one note's end is written before
 * the next one starts. A takeover leaves the older key's velocity stored, which lets Release
 * return to it.
 */
#include "duredod4/blocks/basic_midi_monophonic_allocator.h"

#include <algorithm>

namespace nd4
{

void BasicMidiMonophonicAllocator::ProcessBlock(std::size_t) noexcept
{
    outMidi.Clear();
    // Comes after Clear, which would otherwise wipe the note-off written here.
    if (resetPending)
    {
        resetPending = false;
        EndSoundingNote();
        ForgetHeldKeys();
    }

    for (const MidiEvent& event : inMidi.Events())
    {
        const std::uint8_t kind = MessageKind(event);
        if (kind == kMidiNoteOff || (kind == kMidiNoteOn && Data2(event) == 0))
        {
            Release(Data1(event));
        }
        else if (kind == kMidiNoteOn)
        {
            Press(Data1(event), Data2(event));
            _heldVelocities[Data1(event)] = Data2(event);
        }
        else if (kind == kMidiControlChange &&
                 (Data1(event) == kMidiControllerAllNotesOff || Data1(event) == kMidiControllerAllSoundOff))
        {
            EndSoundingNote();
            ForgetHeldKeys();
        }
        else
        {
            outMidi.Append(event);
        }
    }
}

void BasicMidiMonophonicAllocator::Press(std::uint8_t note, std::uint8_t velocity) noexcept
{
    EndSoundingNote();
    _currentNote = note;
    outMidi.Append(NoteEvent(note, velocity));
}

void BasicMidiMonophonicAllocator::Release(std::uint8_t note) noexcept
{
    // Cleared before the search below, or the released key could be found and sound again.
    _heldVelocities[note] = 0;
    if (note != _currentNote)
    {
        return;
    }
    EndSoundingNote();
    // The scan runs upwards from note 0: with 60 and 64 held, releasing a sounding 67 restarts 60.
    const std::uint8_t* held =
        std::find_if(std::begin(_heldVelocities), std::end(_heldVelocities), [](std::uint8_t v) { return v != 0; });
    if (held != std::end(_heldVelocities))
    {
        Press(static_cast<std::uint8_t>(held - std::begin(_heldVelocities)), *held);
    }
}

void BasicMidiMonophonicAllocator::EndSoundingNote() noexcept
{
    // With nothing sounding no note-off is written, so callers need no check.
    if (_currentNote != -1)
    {
        outMidi.Append(NoteEvent(static_cast<std::uint8_t>(_currentNote), 0));
        _currentNote = -1;
    }
}

void BasicMidiMonophonicAllocator::ForgetHeldKeys() noexcept
{
    std::fill(std::begin(_heldVelocities), std::end(_heldVelocities), 0);
}

} // namespace nd4
