#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Two gates combined per sample into AND, OR and XOR, each 10 V when true and 0 V otherwise.

    - "inA" and "inB" are hybrid audio inputs: an audio gate is judged sample by sample, a CV cable (or nothing,
      0 V) holds one value for the whole block. A sample at or above 2 V is high.
    - "inANot" and "inBNot" invert an input before it is combined; "inOutNot" inverts all three results. Each is on
      at 2 V and above.
    - An output that no audio input reads is computed for its first sample only; the rest of its buffer is stale.
    - LEDs: the inputs after inversion and the three results, each lit when high in any frame computed for it (the
      inputs as seen while computing And), and the three switches. The input LEDs fade faster than the others. */
class MultiLogic final : public Module<MultiLogic>
{
public:
    static constexpr float kInputLedDecay = 0.99201596f;

    HybridInputBuffer inA{this, "inA"};
    HybridInputBuffer inB{this, "inB"};
    InputVar inANot{this, "inANot", 0.0f};
    InputVar inBNot{this, "inBNot", 0.0f};
    InputVar inOutNot{this, "inOutNot", 0.0f};
    OutputBuffer outAnd{this, "outAnd", 0.0f};
    OutputBuffer outOr{this, "outOr", 0.0f};
    OutputBuffer outXor{this, "outXor", 0.0f};
    OutputLed outALed{this, "outALed", 0.0f, kInputLedDecay};
    OutputLed outANotLed{this, "outANotLed", 0.0f};
    OutputLed outBLed{this, "outBLed", 0.0f, kInputLedDecay};
    OutputLed outBNotLed{this, "outBNotLed", 0.0f};
    OutputLed outAndLed{this, "outAndLed", 0.0f};
    OutputLed outOrLed{this, "outOrLed", 0.0f};
    OutputLed outXorLed{this, "outXorLed", 0.0f};
    OutputLed outOutNotLed{this, "outOutNotLed", 0.0f};

    explicit MultiLogic(float rate);

    void ProcessBlock(std::size_t frames) noexcept { RunBlock(frames); }
    /** The same body with every output limited to its first sample. */
    void ProcessAlternateBlock(std::size_t) noexcept { RunBlock(1); }

private:
    void RunBlock(std::size_t outputFrames) noexcept;
};

} // namespace nd4
