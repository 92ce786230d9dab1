/*
 * Produces six shifted copies of one input by giving WriteLimitedMap a small adding function for
 * each output.
 */
#include "duredod4/modules/bias.h"

#include "duredod4/blocks/limited_signal_map.h"

namespace nd4
{

Bias::Bias(float rate) : Module<Bias>(rate)
{
    for (OutputBuffer* output : {&outMinus5, &outMinus2, &outMinus1, &outPlus5, &outPlus2, &outPlus1})
    {
        output->constantCapable = true;
    }
}

void Bias::ProcessBlock(std::size_t frames) noexcept
{
    struct Offset
    {
        OutputBuffer& output;
        float volts;
    };
    const Offset offsets[] = {{outMinus5, -5.0f}, {outMinus2, -2.0f}, {outMinus1, -1.0f},
                              {outPlus5, 5.0f},   {outPlus2, 2.0f},   {outPlus1, 1.0f}};
    for (const Offset& offset : offsets)
    {
        // A plain copy, so the function captures the number by value and does not depend on the
        // table entry.
        const float k = offset.volts;
        WriteLimitedMap(inSignal, offset.output, frames, [k](float x) noexcept { return x + k; });
    }
}

} // namespace nd4
