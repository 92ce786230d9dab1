#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Compares and sorts up to four signals, sample by sample.

    - "outCompare1..3": A>B, B>C and C>D, 10 V when strictly greater, else 0 V. They compare all four inputs,
      patched or not (an unpatched input reads 0 V).
    - "outMin", "outLowMid", "outHighMid", "outMax": the sorted values of the patched inputs only (audio-connected
      or fed by a CV cable). With three patched both middles are the median; with two, Low Mid is the smaller and
      High Mid the larger; with none, input 1's silence stands in.
    - "outDelta": the largest minus the smallest. With a single patched input that varies, Min becomes |x| and
      Delta |0.75 x + 0.25 x_previous|; with a single constant one Delta is |x|.
    - LEDs: the share of the block each comparison was true, 10 for the whole block.

    The block is computed for one sample when every input is constant or no audio input reads any output; that
    sample is then spread over every output that is read. */
class Compare final : public Module<Compare>
{
public:
    static constexpr std::size_t kInputs = 4;

    AudioInputArray<kInputs, HybridInputBuffer> inSignal{this, "inSignal"};
    AudioOutputArray<3> outCompare{this, "outCompare"};
    OutputBuffer outMax{this, "outMax", 0.0f};
    OutputBuffer outHighMid{this, "outHighMid", 0.0f};
    OutputBuffer outLowMid{this, "outLowMid", 0.0f};
    OutputBuffer outMin{this, "outMin", 0.0f};
    OutputBuffer outDelta{this, "outDelta", 0.0f};
    LedOutputArray<3> outCompareLed{this, "outCompareLed"};

    /** Every output may be computed for one sample and spread. */
    explicit Compare(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    /** Only lets the three LEDs decay. */
    void ProcessAlternateBlock(std::size_t) noexcept;
    void ResetState() override;

    float GetPreviousSingle() const noexcept { return previousSingle; }

private:
    /** Every output, in the order a one-sample block is spread over the read ones. */
    OutputBuffer* const spreadOrder[8] = {&outCompare[0], &outCompare[1], &outCompare[2], &outMin,
                                          &outLowMid,     &outHighMid,    &outMax,        &outDelta};

    float previousSingle = 0.0f;
};

} // namespace nd4
