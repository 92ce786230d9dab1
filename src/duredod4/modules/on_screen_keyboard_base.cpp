/*
 * Keeps two velocity tables, requested and sounding, and emits the MIDI events that bring the
 * second in line with the first. Request only edits the requested table and raises a flag;
 * ProcessBlock does the sending, so several requests for one note between blocks collapse into the
 * last.
 */
#include "duredod4/modules/on_screen_keyboard_base.h"

namespace nd4
{

namespace
{

bool IsNote(int note) noexcept
{
    // Guards the table indexing in the accessors, which take a signed int.
    return note >= 0 && note < static_cast<int>(kMidiNoteCount);
}

} // namespace

void OnScreenKeyboardBase::ProcessBlock(std::size_t) noexcept
{
    outMidi.Clear();
    // After a scan every note sounds as requested, so until a request or a reset comes there is nothing to send.
    if (!_requestsChanged && !resetPending)
    {
        return;
    }
    _requestsChanged = false;
    if (resetPending)
    {
        resetPending = false;
        for (std::size_t note = 0; note < kMidiNoteCount; ++note)
        {
            if (_soundingVelocities[note] != 0)
            {
                // Zeroing the entry makes the scan below see a still requested note as new and
                // send its note-on again.
                _soundingVelocities[note] = 0;
                outMidi.Append(NoteEvent(static_cast<std::uint8_t>(note), 0));
            }
        }
    }

    for (std::size_t note = 0; note < kMidiNoteCount; ++note)
    {
        const std::uint8_t sounding = _soundingVelocities[note];
        const std::uint8_t requested = _requestedVelocities[note];
        if (sounding == requested)
        {
            continue;
        }
        const auto number = static_cast<std::uint8_t>(note);
        if (sounding != 0)
        {
            // The note-off must precede the note-on: with velocity 0 as the off message, the
            // reverse order would silence the new note.
            outMidi.Append(NoteEvent(number, 0));
        }
        if (requested != 0)
        {
            outMidi.Append(NoteEvent(number, requested));
        }
        _soundingVelocities[note] = requested;
    }
}

void OnScreenKeyboardBase::Request(int note, std::uint8_t velocity) noexcept
{
    if (IsNote(note))
    {
        // Keeps the velocity a 7-bit data byte; 128 becomes 0 and thus requests off.
        _requestedVelocities[note] = velocity & 0x7F;
        _requestsChanged = true;
    }
}

std::uint8_t OnScreenKeyboardBase::Requested(int note) const noexcept
{
    return IsNote(note) ? _requestedVelocities[note] : 0;
}

std::uint8_t OnScreenKeyboardBase::Sounding(int note) const noexcept
{
    return IsNote(note) ? _soundingVelocities[note] : 0;
}

} // namespace nd4
