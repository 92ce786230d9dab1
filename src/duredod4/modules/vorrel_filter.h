#pragma once

#include <array>
#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/modules/vorrel_resonator_data.h"

namespace nd4
{

/** One channel of the Vorrel filter: a bank of 17 trapezoidal state-variable resonators tuned to the modes of a
    resonating object, mixed with the object's modal amplitudes at an excitation position.

    - Base frequency F = 261.62558 x 2^("inCutoff" + "inModularPitch") Hz. Band j sits at ratio j x F, limited to
      1 Hz .. min(0.45 x rate, 20000 Hz); band 0 is a low-pass, bands 1 to 16 band-passes.
    - Damping ratio j / 2^"inQ" (band 0 takes band 1's ratio).
    - "inResonator" / 2 is the object coordinate 0..5, morphing between neighbouring objects (from object 3 to 4
      along a square law); "inPosition" / 10 the excitation position 0.1..0.9. Non-finite values take the
      minimum of their range.
    - Mode gains come from the amplitude tables (bilinear in object and position) and are scaled to sum to the
      reference gain; they ramp from the previous block's gains across the block.
    - "inInputGain" and "inOutputGain": 2^v, ramped. "inLowCutMode" is not used.
    - Each band-pass state is soft-limited to +-10 (straight up to +-5).

    Everything that depends on the controls is computed once per block; a reset clears the bands and fades the
    bank in from silence over the next block. */
class VorrelFilter final : public Module<VorrelFilter>
{
public:
    static constexpr std::size_t kBands = VorrelResonatorData::kBankModes;

    InputVar inCutoff{this, "inCutoff", 0.0f};
    InputVar inQ{this, "inQ", 5.0f};
    InputVar inPosition{this, "inPosition", 2.9f};
    InputVar inLowCutMode{this, "inLowCutMode", 0.0f};
    InputVar inResonator{this, "inResonator", 6.0f};
    InputVar inModularPitch{this, "inModularPitch", 0.0f};
    InputVar inInputGain{this, "inInputGain", 0.0f};
    InputVar inOutputGain{this, "inOutputGain", 0.0f};
    InputBuffer inAudio{this, "inAudio"};
    OutputBuffer outAudio{this, "outAudio", 0.0f};

    explicit VorrelFilter(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    using Ratios = std::array<float, kBands>;
    using Gains = std::array<float, kBands>;

    /** The mode ratios at an object coordinate (limited to 0..5). */
    static Ratios InterpolateModeRatios(float object) noexcept;
    /** `count` (at most 17) mode gains at an object coordinate and a position (0..1, mirrored above 0.5); the
        rest are 0. With `normalise` they are scaled to sum to the reference gain. */
    static Gains InterpolateKernel(float object, float position, std::size_t count, bool normalise) noexcept;

    /** Highest band frequency at a rate. */
    static float MaxBandHz(float rate) noexcept;

    /** One band's coefficients, as the block computed them. */
    struct Band
    {
        float g = 0.0f;
        float k = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        float s1 = 0.0f;
        float s2 = 0.0f;
    };
    const Band& band(std::size_t j) const noexcept { return _bands[j]; }
    const Gains& gains() const noexcept { return _gains; }

private:
    void UpdateBands(float baseHz, float resonance, const Ratios& ratios) noexcept;
    /** Adds the band-passes' outputs, their gains ramping to `gains`, to `out`. */
    void RunBandPasses(const Gains& gains, std::size_t frames, float* out) noexcept;

    std::array<Band, kBands> _bands{};
    Gains _gains{};
    float _input[kAudioBufferSize] = {};
};

} // namespace nd4
