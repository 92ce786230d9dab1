#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Multiplies one signal by 0.1, 0.2, 0.5, 10, 5 and 2 on six outputs, each limited to -100..100 V.

    The fractions are multiplications by the nearest single-precision factors, never divisions. "inSignal" is
    hybrid: a CV cable holds one value for the whole block. Outputs that no audio input reads are computed for their
    first sample only. */
class Scale final : public Module<Scale>
{
public:
    HybridInputBuffer inSignal{this, "inSignal"};
    OutputBuffer outDiv10{this, "outDiv10", 0.0f};
    OutputBuffer outDiv5{this, "outDiv5", 0.0f};
    OutputBuffer outDiv2{this, "outDiv2", 0.0f};
    OutputBuffer outMult10{this, "outMult10", 0.0f};
    OutputBuffer outMult5{this, "outMult5", 0.0f};
    OutputBuffer outMult2{this, "outMult2", 0.0f};

    explicit Scale(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    /** Does nothing. */
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

} // namespace nd4
