#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Rounds a 1 V/octave pitch, sample by sample, to the nearest note of the chromatic scale that twelve switches
    enable ("inActive" n = the note n - 1 semitones above C, 0 V being a C), then adds "inFineTune" / 60 V (the
    knob's -5..5 is one semitone either way).

    Behaviour kept from the original design, which patches rely on:
    - the position within the octave is taken from the input plus 10 µV, so every output lies 10 µV below the
      exact note and an input exactly halfway between two notes goes to the upper one;
    - candidates are the notes of the input's own octave, tried against the input and one octave lower, plus the
      C of the next octave; the next octave's other notes are not candidates;
    - with no note enabled the input passes unchanged, without the fine offset.

    "outActiveLed" n shows the switches; "outPlayLed" n lights when note n was output in the block. With nothing
    reading its output the module quantises one sample per block, enough for its LEDs. */
class Quantizer final : public Module<Quantizer>
{
public:
    static constexpr std::size_t kNotes = 12;
    /** Bit n - 1 set: note n enabled. */
    static constexpr std::uint32_t kAllNotes = (1u << kNotes) - 1u;
    /** No note was output. */
    static constexpr int kNoNote = -1;

    HybridInputBuffer inSignal{this, "inSignal"};
    InputVar inFineTune{this, "inFineTune", 0.0f};
    OutputBuffer outQuantized{this, "outQuantized", 0.0f};
    CVInputArray<kNotes> inActive{this, "inActive", 10.0f};
    LedOutputArray<kNotes> outActiveLed{this, "outActiveLed"};
    LedOutputArray<kNotes> outPlayLed{this, "outPlayLed"};

    struct Result
    {
        float volts;
        int note; ///< 0..11 (C..B), or kNoNote when nothing is enabled
    };

    /** One input sample quantised to the notes of `enabled` (bit i = i semitones above C), plus `fineOffset`
        volts. */
    static Result QuantizeSample(float x, std::uint32_t enabled, float fineOffset) noexcept;

    explicit Quantizer(float rate) : Module<Quantizer>(rate) { outQuantized.constantCapable = true; }

    void ProcessBlock(std::size_t frames) noexcept { Run(frames, false); }
    /** Quantises the first sample only. */
    void ProcessAlternateBlock(std::size_t frames) noexcept { Run(frames, true); }

private:
    void Run(std::size_t frames, bool firstSampleOnly) noexcept;
};

} // namespace nd4
