#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/poly_blep_line.h"

namespace nd4
{

/** One-output audio oscillator whose "Shape" morphs a band-limited rising sawtooth into a band-limited square.

    - Pitch: 1 V/octave around 261.62558 Hz from "inFrequency" + "inModularPitch" + "inFrequencyFine" / 60, plus
      "inFrequencyHertz" added in hertz; the frequency is held within 1e-6..13000 Hz and 0.49 cycles per sample.
    - "inWaveshape" 0 V: sawtooth from -5 V to +5 V; 10 V: square, low during the first half of the cycle; in
      between, a pulse high for the last fraction w of the cycle (w from 0.05 to 0.5, never below F / 22050) mixed
      with the sawtooth. The pulse's level is latched at each wrap, so width changes take effect at cycle
      boundaries. Shape values outside 0..10 V fold back.
    - "inSubFM": frequency modulation by two sines locked at half and three quarters of the frequency. 0 V: none;
      5 V: half-rate depth 1; 10 V: both at 0.5. The depth is reduced above 11025 Hz. Values fold back like Shape.
      Depths ramp linearly across each block.
    - "inReset": a rising edge restarts all phases at the start of the block.
    - Output lags the naive waveform by two samples (the band-limiting line); a fresh object starts with two zeros. */
class CompactOscillator final : public Module<CompactOscillator>
{
public:
    InputVar inFrequency{this, "inFrequency", 0.0f};
    InputVar inWaveshape{this, "inWaveshape", 0.0f};
    InputVar inSubFM{this, "inSubFM", 0.0f};
    InputVar inReset{this, "inReset", 0.0f};
    InputVar inModularPitch{this, "inModularPitch", 0.0f};
    InputVar inFrequencyFine{this, "inFrequencyFine", 0.0f};
    InputVar inFrequencyHertz{this, "inFrequencyHertz", 0.0f};
    OutputBuffer outAudio{this, "outAudio", 0.0f};

    explicit CompactOscillator(float rate) : Module<CompactOscillator>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Clears both correction lines and the three phases; the latched level and the depths stay. */
    void ResetState() override;

    double GetPhase() const noexcept { return phase; }

private:
    double phase = 0.0;
    double halfRatePhase = 0.0;
    double threeQuarterRatePhase = 0.0;
    double halfRateDepth = 0.0;
    double threeQuarterRateDepth = 0.0;
    PolyBlepLine pulseLine;
    PolyBlepLine sawLine;
};

} // namespace nd4
