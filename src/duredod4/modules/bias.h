#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Adds -5, -2, -1, +5, +2 and +1 V to one signal on six outputs, each limited to -100..100 V.

    With nothing patched the outputs are the offsets themselves. "inSignal" is hybrid: a CV cable holds one value
    for the whole block. Outputs that no audio input reads are computed for their first sample only. */
class Bias final : public Module<Bias>
{
public:
    HybridInputBuffer inSignal{this, "inSignal"};
    OutputBuffer outMinus5{this, "outMinus5", 0.0f};
    OutputBuffer outMinus2{this, "outMinus2", 0.0f};
    OutputBuffer outMinus1{this, "outMinus1", 0.0f};
    OutputBuffer outPlus5{this, "outPlus5", 0.0f};
    OutputBuffer outPlus2{this, "outPlus2", 0.0f};
    OutputBuffer outPlus1{this, "outPlus1", 0.0f};

    explicit Bias(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    /** Does nothing. */
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

} // namespace nd4
