#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Sample-and-hold and track-and-hold of one signal on one gate, sample by sample.

    - "outSHSignal" takes the signal on each rising edge of "inGate" (at 2 V) and holds it; it cannot take
      another sample until the gate has fallen below 1.9 V, so a gate wobbling around the threshold samples once.
    - "outTHSignal" follows the signal while the gate is high and holds its last value while it is low.
    - "inManualGate" (the panel button) rising makes "outSHSignal" follow the signal through that block and hold
      its last sample; while the button is high "outTHSignal" tracks whatever the gate does.
    - With nothing patched into "inSignal" the module samples its own white noise, uniform in -5..5 V, from a
      generator seeded once per instance.

    An output that no audio input reads is computed for its first sample only; with a constant gate and no read
    output a block costs one iteration. */
class SampleAndTrackAndHold final : public Module<SampleAndTrackAndHold>
{
public:
    /** Below this a gate that has sampled re-arms, 0.1 V under the trigger threshold. */
    static constexpr float kRearmThreshold = 1.9f;

    HybridInputBuffer inSignal{this, "inSignal"};
    HybridInputBuffer inGate{this, "inGate"};
    InputVar inManualGate{this, "inManualGate", 0.0f};
    OutputBuffer outSHSignal{this, "outSHSignal", 0.0f};
    OutputBuffer outTHSignal{this, "outTHSignal", 0.0f};
    OutputLed outGateLed{this, "outGateLed", 0.0f};

    /** Seeds the noise generator once from the secure random source. */
    explicit SampleAndTrackAndHold(float rate);

    /** Restarts the noise generator from a known seed, for reproducible sequences. Not for the audio thread. */
    void SeedGenerator(std::uint32_t seed) { generator.seed(seed); }

    void ProcessBlock(std::size_t frames) noexcept;
    /** Skips the block while nothing can change: button up, LED dark and neither input patched. */
    void ProcessAlternateBlock(std::size_t frames) noexcept;

    float GetHeldValue() const noexcept { return held; }
    float GetTrackedValue() const noexcept { return tracked; }
    bool IsArmed() const noexcept { return armed; }

private:
    /** The next noise value, uniform in -5..5 V. */
    float NextNoise() noexcept;

    float held = 0.0f;
    float tracked = 0.0f;
    bool armed = true;
    std::mt19937 generator;
};

} // namespace nd4
