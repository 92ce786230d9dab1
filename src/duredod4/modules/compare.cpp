/*
 * Compares neighbouring inputs to make three gates, and sorts the patched inputs into minimum,
 * middle values, maximum and spread. ProcessBlock reads the inputs through pointers with a step of
 * 0 for a constant one. If an input varies and an output has a consumer, it computes the whole
 * block; otherwise one sample is enough, and it is copied across the buffers in use. The gates
 * also drive the lights by their share of high samples.
 */
#include "duredod4/modules/compare.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{
namespace
{

bool IsNeeded(const OutputBuffer& output) noexcept
{
    // Once the constructor has marked the outputs as constant-capable, an output without consumers
    // is not needed.
    return !output.constantCapable || output.consumerCount != 0;
}

// Audio-connected or fed by a CV value: anything but its untouched default.
bool IsPatched(const InputBuffer& input) noexcept
{
    const InputBuffer& r = input.Resolved();
    return r.overridePtr != nullptr || r.source != r.defaultSource;
}

constexpr float Gate(bool high) noexcept
{
    return high ? kTriggerPulse : 0.0f;
}

} // namespace

Compare::Compare(float rate) : Module<Compare>(rate)
{
    for (OutputBuffer* output : spreadOrder)
    {
        output->constantCapable = true;
    }
}

void Compare::ResetState()
{
    // This sample feeds the smoothing used with a single varying input, which would otherwise
    // begin with a value from before the reset.
    previousSingle = 0.0f;
}

void Compare::ProcessAlternateBlock(std::size_t) noexcept
{
    for (OutputLed& led : outCompareLed)
    {
        led.Update(0.0f);
    }
}

void Compare::ProcessBlock(std::size_t frames) noexcept
{
    bool anyNeeded = false;
    for (const OutputBuffer* output : spreadOrder)
    {
        anyNeeded = anyNeeded || IsNeeded(*output);
    }

    const float* position[kInputs];
    std::size_t step[kInputs];
    bool varying = false;
    for (std::size_t k = 0; k < kInputs; ++k)
    {
        position[k] = inSignal[k].Samples();
        step[k] = inSignal[k].ReadStep();
        varying = varying || step[k] != 0;
    }

    for (OutputBuffer* output : spreadOrder)
    {
        output->MarkWritten();
    }

    const bool perSample = varying && anyNeeded;
    // With varying inputs but no consumers, the first sample alone is evaluated, so the lights
    // still follow the comparisons.
    const std::size_t n = perSample ? frames : 1;

    // The patched inputs, which the sorted outputs take part in; input 1 stands in when none is.
    const float* readPointers[kInputs];
    std::size_t strides[kInputs];
    std::size_t m = 0;
    for (std::size_t k = 0; k < kInputs; ++k)
    {
        if (IsPatched(inSignal[k]))
        {
            readPointers[m] = position[k];
            strides[m] = step[k];
            ++m;
        }
    }
    if (m == 0)
    {
        readPointers[0] = position[0];
        strides[0] = 0;
        m = 1;
    }
    float values[kInputs] = {};

    std::size_t trueCount[3] = {0, 0, 0};
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t c = 0; c < 3; ++c)
        {
            // The gates read the inputs by position, patched or not, so an unpatched neighbour
            // takes part with its default value. Equal values give a low gate.
            const bool greater = *position[c] > *position[c + 1];
            outCompare[c].samples[i] = Gate(greater);
            trueCount[c] += greater ? 1 : 0;
        }

        for (std::size_t j = 0; j < m; ++j)
        {
            values[j] = *readPointers[j];
            readPointers[j] += strides[j];
        }
        // A plain insertion sort, as std::sort does for so few values; GCC's std::sort over this short array
        // trips a false -Warray-bounds in instrumented builds.
        for (std::size_t j = 1; j < m; ++j)
        {
            // The value is held aside while larger ones move up: 3, 1, 2 becomes 1, 3, 2 and then
            // 1, 2, 3.
            const float value = values[j];
            std::size_t k = j;
            for (; k > 0 && value < values[k - 1]; --k)
                values[k] = values[k - 1];
            values[k] = value;
        }

        outMin.samples[i] = values[0];
        outMax.samples[i] = values[m - 1];
        if (m >= 4)
        {
            outLowMid.samples[i] = values[1];
            outHighMid.samples[i] = values[2];
        }
        else if (m == 3)
        {
            // With three inputs the median serves both middle outputs; with two, the middle
            // outputs repeat the minimum and maximum.
            outLowMid.samples[i] = values[1];
            outHighMid.samples[i] = values[1];
        }
        else
        {
            outLowMid.samples[i] = values[0];
            outHighMid.samples[i] = values[m - 1];
        }

        if (m >= 2)
        {
            outDelta.samples[i] = values[m - 1] - values[0];
        }
        else
        {
            const float x = values[0];
            if (perSample)
            {
                // A single varying input yields a smoothed magnitude here and its plain magnitude
                // on outMin, while outMax keeps the sign: x = -4 after 0 gives 3, 4 and -4.
                outDelta.samples[i] = std::fabs(0.75f * x + 0.25f * previousSingle);
                outMin.samples[i] = std::fabs(x);
            }
            else
            {
                outDelta.samples[i] = std::fabs(x);
            }
            // Stored on the constant path too, so a later varying block smooths from the latest
            // value.
            previousSingle = x;
        }

        for (std::size_t k = 0; k < kInputs; ++k)
        {
            position[k] += step[k];
        }
    }

    for (std::size_t c = 0; c < 3; ++c)
    {
        // 16 high samples out of 64 light the LED with a quarter of kTriggerPulse.
        const float share = kTriggerPulse * static_cast<float>(trueCount[c]) / static_cast<float>(n);
        outCompareLed[c].Update(share);
    }

    if (n == 1 && anyNeeded)
    {
        for (OutputBuffer* output : spreadOrder)
        {
            if (IsNeeded(*output))
            {
                // The fill covers the full buffer, not just the block's frames, and starts at
                // index 1 because index 0 holds the computed value.
                std::fill(output->samples + 1, output->samples + kAudioBufferSize, output->samples[0]);
            }
        }
    }
}

} // namespace nd4
