// The output limiter as it was before it ran in stages, kept to compare the sound against.

#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4::reference
{

/** Peak limiter at the end of the patch's output chain: keeps the sum of the patch below the host's full scale.

    Levels are measured on the host scale (x 0.04). Per frame the louder channel's level over the threshold
    ("inThreshold" is a base-2 exponent; 2^v capped at 1) drives a one-pole envelope that rises with the attack
    time and falls with the release time (2^"inAttack", 2^"inRelease" seconds). While the envelope y is above 1
    every channel is multiplied by y^(-0.984375), a 64:1 ratio, so the stereo image stays. There is no look-ahead:
    a sharp transient passes above full scale for about the attack time, which "outOverLed" shows.

    "inActive" (on at 2 or more) switches the limiter; a change fades between limited and untouched signal over
    one block. "outLimiterActiveLed" lights while the gain is below 0.98. */
template <std::size_t N>
class OutputLevelLimiter final : public Module<OutputLevelLimiter<N>>
{
public:
    using Base = Module<OutputLevelLimiter<N>>;

    InputVar inThreshold{this, "inThreshold", 0.0f};
    InputVar inActive{this, "inActive", 10.0f};
    InputVar inAttack{this, "inAttack", -12.287712f};  ///< 0.2 ms
    InputVar inRelease{this, "inRelease", -1.321928f}; ///< 0.4 s
    OutputLed outLimiterActiveLed{this, "outLimiterActiveLed", 0.0f};
    OutputLed outOverLed{this, "outOverLed", 0.0f};
    AudioInputArray<N> inAudio{this, "inAudio"};
    AudioOutputArray<N> outAudio{this, "outAudio"};

    /** Gain exponent above the threshold: 1/64 - 1. */
    static constexpr double kGainExponent = -0.984375;

    explicit OutputLevelLimiter(float rate) : Base(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    /** Only lets the LEDs decay. */
    void ProcessAlternateBlock(std::size_t) noexcept;

private:
    /** Bilinear one-pole low-pass in direct form II: feedback b1, direct gain a, state gain c. */
    struct Coefficients
    {
        float b1 = 0.0f;
        float a = 0.0f;
        float c = 0.0f;
    };

    /** For a time exponent; `angle` sets where the time constant lies (45 pi attack, 216 pi release). */
    Coefficients Compute(float timeExponent, float angle) const noexcept;
    /** Recomputes `set` when the input changed or was reset. */
    void Refresh(InputVar& input, Coefficients& set, float angle) noexcept;

    Coefficients _attack;
    Coefficients _release;
    float _state = 0.0f;
    float _previousB1 = 0.0f;
    float _envelope = 1.0f; ///< the last envelope value at or above 1
};

extern template class OutputLevelLimiter<2>;

} // namespace nd4::reference
