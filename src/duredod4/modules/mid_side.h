#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Sum and difference of two inputs, each scaled by 1/sqrt(2): left/right in gives mid/side out, and since the
    conversion is its own inverse, mid/side in gives left/right back. */
class MidSide final : public Module<MidSide>
{
public:
    /** 1/sqrt(2) as a 32-bit float; squared it is 0.49999998, so a round trip loses a little in the last bit. */
    static constexpr float kScale = 0.70710677f;

    InputBuffer inAudio1{this, "inAudio1"};
    InputBuffer inAudio2{this, "inAudio2"};
    OutputBuffer outAudio1{this, "outAudio1", 0.0f};
    OutputBuffer outAudio2{this, "outAudio2", 0.0f};

    explicit MidSide(float rate) : Module(rate) {}

    void ProcessBlock(std::size_t frames) noexcept
    {
        const float* a = inAudio1.Samples();
        const float* b = inAudio2.Samples();
        for (std::size_t i = 0; i < frames; ++i)
        {
            outAudio1.samples[i] = (a[i] + b[i]) * kScale;
            outAudio2.samples[i] = (a[i] - b[i]) * kScale;
        }
        outAudio1.MarkWritten();
        outAudio2.MarkWritten();
    }

    void ProcessAlternateBlock(std::size_t) noexcept {}
};

} // namespace nd4
