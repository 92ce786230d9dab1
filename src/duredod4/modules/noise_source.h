#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/limited_svf_section.h"

namespace nd4
{

/** Random signals from the module's own Mersenne Twister: an audio output of values drawn at a fixed 40 kHz tick
    rate (at most 0.95 ticks per sample) and a CV output with one value per block.

    - "inDensity" 10 V: a new value uniform in -5..5 V on nearly every tick; lower values thin the stream out to
      rare isolated impulses (about one per second at 0 V), the other ticks holding 0 V.
    - Each stream runs through a resonant high-pass and a resonant low-pass section in series ("inHighpassFreq",
      "inLowpassFreq" 1 V/octave; "inHighpassQ", "inLowpassQ" log2 of Q). The CV stream uses the same knobs one
      twentieth lower, at the block rate. The audio low-pass is skipped from 19999 Hz up, the CV high-pass below
      8.001 Hz and the CV low-pass from 19999 Hz (or above half the block rate).
    - "inOutputLevel": log2 of the gain (at most 100), ramped across the block; the CV value takes the end gain. */
class NoiseSource final : public Module<NoiseSource>
{
public:
    InputVar inHighpassFreq{this, "inHighpassFreq", -5.0f};
    InputVar inHighpassQ{this, "inHighpassQ", -0.5f};
    InputVar inLowpassFreq{this, "inLowpassFreq", 6.5f};
    InputVar inLowpassQ{this, "inLowpassQ", -0.5f};
    InputVar inDensity{this, "inDensity", 10.0f};
    InputVar inOutputLevel{this, "inOutputLevel", 0.0f};
    OutputBuffer outNoise{this, "outNoise", 0.0f};
    OutputVar outNoiseCV{this, "outNoiseCV", 0.0f};

    /** Seeds the generator once from the secure random source. */
    explicit NoiseSource(float rate);

    /** Restarts the generator from a known seed, for reproducible sequences. Not for the audio thread. */
    void SeedGenerator(std::uint32_t seed) { generator.seed(seed); }

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    float GetTickIncrement() const noexcept { return tickIncrement; }
    const LimitedSvfSection& GetAudioHighpass() const noexcept { return audioHighpass; }
    const LimitedSvfSection& GetCVHighpass() const noexcept { return cvHighpass; }

private:
    /** The next word of the generator as u in 0..1. */
    float Draw(std::uint32_t& word) noexcept;
    /** 10 x u / p - 5 when u < p (an event), else 0. */
    float DrawHeldValue(float probability) noexcept;

    LimitedSvfSection audioHighpass{SoftLimiter::Smooth(5.0f)};
    LimitedSvfSection audioLowpass{SoftLimiter::Smooth(5.0f)};
    LimitedSvfSection cvHighpass{SoftLimiter::Hard(5.0f)};
    LimitedSvfSection cvLowpass{SoftLimiter::Hard(5.0f)};
    std::mt19937 generator;
    float heldValue = 0.0f;
    float tickPhase = 0.0f;
    float tickIncrement = 0.0f;
};

} // namespace nd4
