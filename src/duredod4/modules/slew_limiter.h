#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Limits how fast an audio-rate voltage may change, with two simultaneous responses.

    - "outLin" moves at a constant slope: a 10 V swing takes the set time.
    - "outExp" is a one-pole follower that covers 99 % of a step in the set time.
    - Time: 2^"inRate" seconds, divided by 100 while "inDiv100" is at 2 V or more.
    - Skew: s = 0.2 x "inUpDown" limited to -1..1. A negative s shortens rises to (1 + s) x time, a positive one
      shortens falls to (1 - s) x time. A time below 1 us follows the input at once.
    - "inReset": a rise through 2 V makes both responses jump to the input at that sample. Both inputs are hybrid.

    A response whose output no audio input reads and whose input is constant takes one step per block at the block
    rate, so the step covers the whole block, and writes sample 0 only. The first block after construction or
    Reset starts both responses at the input without gliding. */
class SlewLimiter final : public Module<SlewLimiter>
{
public:
    HybridInputBuffer inSignal{this, "inSignal"};
    HybridInputBuffer inReset{this, "inReset"};
    InputVar inRate{this, "inRate", -4.0f};
    InputVar inUpDown{this, "inUpDown", 0.0f};
    InputVar inDiv100{this, "inDiv100", 0.0f};
    OutputLed outDiv100Led{this, "outDiv100Led", 0.0f};
    OutputLed outResetLed{this, "outResetLed", 0.0f};
    OutputBuffer outLin{this, "outLin", 0.0f};
    OutputBuffer outExp{this, "outExp", 0.0f};

    explicit SlewLimiter(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}
    /** Clears the exponential response; the pending reset of the next block sets both from the input. */
    void ResetState() override;

    float GetLinState() const noexcept { return linState; }
    float GetExpState() const noexcept { return expState; }

private:
    /** How one response runs in this block. */
    struct Pass
    {
        float* out;
        std::size_t steps;
        std::size_t outStep; ///< 1 at full rate, 0 when every result goes to sample 0
        float rate;
    };
    struct Times
    {
        float rise;
        float fall;
    };

    /** Runs one response over a pass: a reset edge sets it to the input, any other step moves it to
        follow(input, state). Returns whether a reset edge came. */
    template <typename Follow>
    bool RunResponse(const Pass& pass, float& response, Follow follow) noexcept;
    bool RunExponential(const Pass& pass, const Times& times) noexcept;
    bool RunLinear(const Pass& pass, const Times& times) noexcept;

    float linState = 0.0f;
    float expState = 0.0f;
    float lastReset = 0.0f;
};

} // namespace nd4
