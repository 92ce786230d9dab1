#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/poly_blep_line.h"

namespace nd4
{

/** Five-output audio oscillator: sine, triangle, sawtooth, pulse ("Rect") and a square one octave down ("Sub"),
    all band-limited and derived from one phase. Every output swings between -5 V and +5 V.

    - Pitch as in CompactOscillator: 1 V/octave around 261.62558 Hz, fine in 1/60 octave per volt, plus a linear
      offset in hertz; held within 1e-6..13000 Hz and 0.49 cycles per sample.
    - "inPulseWidth": 5 V gives a square; the pulse is low while the phase is below pw = v / 10, reflected into
      0.05..0.95 and kept at least F / 22050 away from 0 and 1. The width is latched at each wrap.
    - "inFM" (audio): linear FM, phase increment inc x (1 + amount x fm) with amount = "inFMAmount" / 10 ramped
      across the block and held low enough that +5 V of FM stays below 22050 Hz (and 0.49 cycles per sample).
      A strongly negative FM input can run the phase backwards; no correction is made for that.
    - "inHardSync" (audio): a rise through 0.2 V restarts the phase at the crossing, found to a fraction of a
      sample; the sub-octave restarts with it.
    - Sine and triangle are +1 at phase 0 (the sine is a cosine of the phase); "Rect" and "Sub" are low during
      the first part of their cycle.
    - Outputs lag the naive waveforms by two samples; a fresh object starts with two zeros on every output. */
class ClassicOscillator final : public Module<ClassicOscillator>
{
public:
    InputVar inFrequency{this, "inFrequency", 0.0f};
    InputVar inPulseWidth{this, "inPulseWidth", 5.0f};
    InputVar inFMAmount{this, "inFMAmount", 0.0f};
    InputVar inModularPitch{this, "inModularPitch", 0.0f};
    InputVar inFrequencyFine{this, "inFrequencyFine", 0.0f};
    InputVar inFrequencyHertz{this, "inFrequencyHertz", 0.0f};
    InputBuffer inHardSync{this, "inHardSync"};
    InputBuffer inFM{this, "inFM"};
    OutputBuffer outSine{this, "outSine", 0.0f};
    OutputBuffer outTri{this, "outTri", 0.0f};
    OutputBuffer outSaw{this, "outSaw", 0.0f};
    OutputBuffer outRect{this, "outRect", 0.0f};
    OutputBuffer outSub{this, "outSub", 0.0f};

    explicit ClassicOscillator(float rate) : Module<ClassicOscillator>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Clears the five lines, both phases and the remembered sync sample; latched widths stay. */
    void ResetState() override;

    /** "inPulseWidth" x 0.1 reflected into 0.05..0.95 (a non-finite value gives 0.5). */
    static float ReflectPulseWidth(float volts) noexcept;

    double GetPhase() const noexcept { return phase; }
    double GetSubPhase() const noexcept { return subPhase; }

private:
    double phase = 0.0;
    double subPhase = 0.0;
    float lastSyncSample = 0.0f;
    PolyBlepLine rectLine;
    PolyBlepLine triLine;
    PolyBlepLine sineLine;
    PolyBlepLine sawLine;
    PolyBlepLine subLine;
};

} // namespace nd4
