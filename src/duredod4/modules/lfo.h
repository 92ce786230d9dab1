#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Low-frequency oscillator computed at block rate: sine, triangle and rectangle plus a one-block 10 V pulse at
    the start of every cycle. Every output holds one value per block.

    - Rate: 2^"inFrequency" Hz (0 V = 1 Hz), held at half the block rate at most.
    - "inPhase": offset of the cycle, 10 V = one full cycle. Moving it shifts the running phase.
    - "inPulseWidth": 5 V is symmetric; other values bend all three shapes (the falling half of sine and triangle
      and the upper half of the rectangle take pw / 10 of the cycle). Values outside 0..10 V fold back.
    - "inRandom": 0 V swings exactly between -k and +k; more draws each cycle's peaks at random, down to the
      opposite extreme at 10 V.
    - "inAmplitude": k = clamp(a / 10, -2, 2) x 5, so 10 V gives -5..5 V.
    - "inReset": a rising edge restarts the cycle at the phase offset, like Reset.

    Each cycle falls from `top` to `bottom` and rises to `nextTop`, which becomes the next cycle's `top`. */
class LFO final : public Module<LFO>
{
public:
    InputVar inFrequency{this, "inFrequency", 0.0f};
    InputVar inPulseWidth{this, "inPulseWidth", 5.0f};
    InputVar inPhase{this, "inPhase", 0.0f};
    InputVar inRandom{this, "inRandom", 0.0f};
    InputVar inAmplitude{this, "inAmplitude", 10.0f};
    InputVar inReset{this, "inReset", 0.0f};

    OutputVar outSine{this, "outSine", 5.0f};
    OutputVar outTriangle{this, "outTriangle", 5.0f};
    OutputVar outRectangle{this, "outRectangle", 5.0f};
    OutputVar outStartOfCycle{this, "outStartOfCycle", 0.0f};
    OutputLed outSineLed{this, "outSineLed", 0.0f};
    OutputLed outTriangleLed{this, "outTriangleLed", 0.0f};
    OutputLed outRectangleLed{this, "outRectangleLed", 0.0f};
    OutputLed outStartOfCycleLed{this, "outStartOfCycleLed", 0.0f};

    /** Seeds the generator once from the secure random source. */
    explicit LFO(float rate);

    /** Restarts the generator from a known seed, for reproducible level sequences. Not for the audio thread. */
    void SeedGenerator(std::uint32_t seed) { generator.seed(seed); }

    /** Runs the block with the waveform outputs and their LEDs. */
    void ProcessBlock(std::size_t frames) noexcept { RunBlock(frames, true); }
    /** Runs the block but leaves the three waveform outputs and their LEDs as they are. */
    void ProcessAlternateBlock(std::size_t frames) noexcept { RunBlock(frames, outputsOnAlternate); }

    float GetPhase() const noexcept { return phase; }
    float GetTop() const noexcept { return top; }
    float GetBottom() const noexcept { return bottom; }
    float GetNextTop() const noexcept { return nextTop; }

    /** Pulse width folded into 0..1 (pw x 0.1 reflected at 0 and 1). */
    static float FoldPulseWidth(float w) noexcept;

private:
    void RunBlock(std::size_t frames, bool computeOutputs) noexcept;
    /** One random peak level: 1 - u x 2^-31 x o for an upper peak, u x 2^-31 x o - 1 for a lower one. */
    float DrawTop(float amount) noexcept;
    float DrawBottom(float amount) noexcept;

    float phase = 0.0f;
    bool resetPhasePending = true;
    bool firstBlock = true;
    bool startOfCyclePending = true;
    std::mt19937 generator;
    float top = 1.0f;
    float bottom = 1.0f;
    float nextTop = 1.0f;
    bool outputsOnAlternate = false;
};

} // namespace nd4
