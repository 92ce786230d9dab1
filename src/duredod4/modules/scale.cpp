/*
 * Multiplies one input by six fixed factors: the constructor flags the outputs as able to hold a
 * constant, and each block then makes one limited mapping pass over the input per output, with
 * that output's factor captured in the mapping.
 */
#include "duredod4/modules/scale.h"

#include "duredod4/blocks/limited_signal_map.h"

namespace nd4
{

Scale::Scale(float rate) : Module<Scale>(rate)
{
    for (OutputBuffer* output : {&outDiv10, &outDiv5, &outDiv2, &outMult10, &outMult5, &outMult2})
    {
        output->constantCapable = true;
    }
}

void Scale::ProcessBlock(std::size_t frames) noexcept
{
    struct Factor
    {
        OutputBuffer& output;
        float factor;
    };
    const Factor factors[] = {{outDiv10, 0.1f},   {outDiv5, 0.2f},  {outDiv2, 0.5f},
                              {outMult10, 10.0f}, {outMult5, 5.0f}, {outMult2, 2.0f}};
    for (const Factor& entry : factors)
    {
        const float f = entry.factor;
        WriteLimitedMap(inSignal, entry.output, frames, [f](float x) noexcept { return x * f; });
    }
}

} // namespace nd4
