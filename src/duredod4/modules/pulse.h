#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/limited_svf_section.h"

namespace nd4
{

/** Triggered impulse generator for percussive sounds.

    - A rise of "inTrig" or "inManualTrig" through 2 V starts, at the first sample of that block, a rectangular
      pulse of height max("inAmplitude", 0) x 2^"inDynamics" and length 2^"inPulseLength" microseconds (100 times
      longer when "inX100" is at 2 V or more), rounded to whole samples and at least one. A new trigger restarts
      the count with the new length and height.
    - The pulse drives a state-variable filter without resonance (Q 0.7071) tuned to 2^"inCutoff" x 261.62558 Hz
      (20..20000 Hz) at each trigger; "outHP", "outBP" and "outLP" are its responses times 2^"inFilterGain"
      (0..9.965784, ramped across the block), bent smoothly beyond +-20 V towards +-40 V. "outPulse" carries the
      bare pulse, at most 40 V.
    - LEDs: "outTrigLed" flashes on triggers, "outClipLed" shows how far a filter output went past 20 V,
      "outX100Led" shows the x100 mode. */
class Pulse final : public Module<Pulse>
{
public:
    InputVar inPulseLength{this, "inPulseLength", 7.6865005f}; ///< log2 of microseconds; 206 us
    InputVar inAmplitude{this, "inAmplitude", 10.0f};
    InputVar inDynamics{this, "inDynamics", 0.0f};     ///< log2 of a gain
    InputVar inCutoff{this, "inCutoff", 1.9344244f};   ///< 1000 Hz
    InputVar inFilterGain{this, "inFilterGain", 0.0f}; ///< log2 of a gain
    InputVar inX100{this, "inX100", 0.0f};
    InputVar inTrig{this, "inTrig", 0.0f};
    InputVar inManualTrig{this, "inManualTrig", 0.0f};
    OutputLed outTrigLed{this, "outTrigLed", 0.0f, 0.99899852f};
    OutputLed outClipLed{this, "outClipLed", 0.0f, 0.996f};
    OutputLed outX100Led{this, "outX100Led", 0.0f, 0.996f};
    OutputBuffer outHP{this, "outHP", 0.0f};
    OutputBuffer outBP{this, "outBP", 0.0f};
    OutputBuffer outLP{this, "outLP", 0.0f};
    OutputBuffer outPulse{this, "outPulse", 0.0f};

    static constexpr float kMaximumBoost = 9.965784f;

    explicit Pulse(float rate) : Module<Pulse>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    /** Only asks the next block to restart (pulse cut off, filter cleared and re-tuned). */
    void ProcessAlternateBlock(std::size_t) noexcept { restartRequest = true; }

    /** Samples of the running pulse still to come. */
    std::uint64_t GetRemaining() const noexcept { return remaining; }

private:
    void TuneFilter(float cutoffHz) noexcept;

    std::uint64_t remaining = 0;
    float height = 0.0f;
    LimitedSvfSection filter;
    bool restartRequest = false;
    SoftLimiter outputLimiter = SoftLimiter::Smooth(20.0f);
};

} // namespace nd4
