/*
 * Turns button edges into note requests for an embedded keyboard base, which produces the MIDI.
 * Each block settles the octave first, then the keys, then runs the base, so a press is sent in
 * the same block and at the octave just chosen. The octave is the state shared with the panel; it
 * is loaded once per block and that copy is used throughout.
 */
#include "duredod4/modules/on_screen_small_keyboard.h"

#include <algorithm>

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{

namespace
{

constexpr int kLowestLedOctave = -3;

/** Where a button input stands against the value it stored in the previous block. */
GateEdge ReadEdge(InputVar& input) noexcept
{
    // Fetched in its own statement because C++ leaves the evaluation order of arguments
    // unspecified, and the old value has to be taken before Read.
    const float previous = input.PreviousPlain();
    return ClassifyGate(previous, input.Read());
}

} // namespace

OnScreenSmallKeyboard::OnScreenSmallKeyboard(float rate) : Module<OnScreenSmallKeyboard>(rate), _base(rate)
{
    // Points this output at the base's block, so its events appear here without being copied.
    outMidi.blockPtr = &_base.outMidi.block;
}

void OnScreenSmallKeyboard::SetOctave(int octave) noexcept
{
    // Relaxed order suffices because the octave is a lone value that publishes no other data.
    _octave.store(std::clamp(octave, kMinimumOctave, kMaximumOctave), std::memory_order_relaxed);
}

int OnScreenSmallKeyboard::NoteOf(std::size_t key, int octave) const noexcept
{
    // With base octave 0 and octave 4, key 19 reaches 127 and keys 20 to 23 are clamped to the
    // same note.
    return std::clamp(60 + static_cast<int>(key) + 12 * (octave + _baseOctave), 0, 127);
}

void OnScreenSmallKeyboard::ProcessBlock(std::size_t frames) noexcept
{
    const bool down = ReadEdge(inOctaveDown) == GateEdge::rising;
    const bool up = ReadEdge(inOctaveUp) == GateEdge::rising;
    int octave = GetOctave();
    if (down || up)
    {
        // Written back only on a button press, so an octave the panel sets meanwhile is not overwritten.
        octave = std::clamp(octave - (down ? 1 : 0), kMinimumOctave, kMaximumOctave);
        // Clamping after each step matters when both buttons rise together: at -4 the result is
        // -3, elsewhere the two cancel.
        octave = std::clamp(octave + (up ? 1 : 0), kMinimumOctave, kMaximumOctave);
        _octave.store(octave, std::memory_order_relaxed);
    }

    for (std::size_t key = 0; key < kKeyCount; ++key)
    {
        const GateEdge edge = ReadEdge(inNoteSwitch[key]);
        if (edge == GateEdge::rising)
        {
            if (_keyOctaves[key] != octave)
            {
                _base.Request(NoteOf(key, _keyOctaves[key]), 0);
            }
            _base.Request(NoteOf(key, octave), kVelocity);
            _keyOctaves[key] = octave;
        }
        else if (edge == GateEdge::falling)
        {
            // Uses the octave stored at the press: key 0 pressed at octave 0 releases note 60 even
            // if the octave is now 1.
            _base.Request(NoteOf(key, _keyOctaves[key]), 0);
        }
    }

    _base.ProcessBlock(frames);

    for (std::size_t led = 0; led < outOctaveLed.size(); ++led)
    {
        const int shown = std::clamp(octave, kLowestLedOctave, kLowestLedOctave + 6) - kLowestLedOctave;
        outOctaveLed[led].Update(static_cast<std::size_t>(shown) == led ? kTriggerPulse : 0.0f);
    }
}

void OnScreenSmallKeyboard::PrepareForSampleRate()
{
    if (_base.sampleRate != sampleRate)
    {
        _base.SetSampleRate(sampleRate);
    }
    _base.Reset();
}

void OnScreenSmallKeyboard::ResetState()
{
    _base.Reset();
}

} // namespace nd4
