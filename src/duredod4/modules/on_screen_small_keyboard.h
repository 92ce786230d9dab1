#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/modules/on_screen_keyboard_base.h"

namespace nd4
{

/** A two-octave keyboard of 24 keys played with the mouse, with octave buttons and seven octave LEDs.

    - Key i (0..23, "inNoteSwitch" i + 1) plays note 60 + i + 12 x (octave + base octave), clamped to 0..127, at
      velocity 64 when its input rises through 2, and releases it when the input falls below 2. A key always
      releases the note it started, even when the octave changed while it was held.
    - "inOctaveDown" and "inOctaveUp" move the octave by one on a rising edge, within -4..4.
    - Exactly one octave LED is lit: LED 1 for octave -3 and below, LEDs 2..6 for -2..2, LED 7 for 3 and above.
    - "outMidi" presents the events of the embedded OnScreenKeyboardBase (ascending note order within a block). */
class OnScreenSmallKeyboard final : public Module<OnScreenSmallKeyboard>
{
public:
    static constexpr std::size_t kKeyCount = 24;
    static constexpr int kMinimumOctave = -4;
    static constexpr int kMaximumOctave = 4;
    static constexpr std::uint8_t kVelocity = 64;

    CVInputArray<kKeyCount> inNoteSwitch{this, "inNoteSwitch", 0.0f};
    InputVar inOctaveDown{this, "inOctaveDown", 0.0f};
    InputVar inOctaveUp{this, "inOctaveUp", 0.0f};
    LedOutputArray<7> outOctaveLed{this, "outOctaveLed"};
    OutputMidi outMidi{this, "outMidi"};

    explicit OnScreenSmallKeyboard(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Gives the embedded base this object's rate, prepares and resets it. */
    void PrepareForSampleRate() override;
    /** Resets the base: notes of keys still held sound again at the next block. */
    void ResetState() override;

    /** The octave shift. SetOctave may be called from the panel's thread while a block runs; that block uses
        either octave. Values outside -4..4 are clamped. */
    int GetOctave() const noexcept { return _octave.load(std::memory_order_relaxed); }
    void SetOctave(int octave) noexcept;

    /** Octave offset of the whole keyboard; the module's creator sets -1 (keys play notes 48..71). */
    void SetBaseOctave(int octave) noexcept { _baseOctave = octave; }
    int GetBaseOctave() const noexcept { return _baseOctave; }

    /** The note key `key` plays at octave shift `octave`. */
    int NoteOf(std::size_t key, int octave) const noexcept;

private:
    OnScreenKeyboardBase _base;
    std::atomic<std::int32_t> _octave{0};
    std::int32_t _keyOctaves[kKeyCount] = {};
    std::int32_t _baseOctave = 0;
};

} // namespace nd4
