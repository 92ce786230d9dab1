#pragma once

#include <cstddef>

#include "duredod4/ports/audio_ports.h"

namespace nd4
{

/** Outputs of the bias and scale modules never leave -100..100 V. */
inline constexpr float kSignalMapLimit = 100.0f;

/** Writes y(i) = map(x(i x step)), limited first to at most +100 V and then to at least -100 V, into `output`.

    The input is read in place through its read step, so a CV-fed or unconnected input gives one value for every
    frame. While no audio input reads the output (constant-capable, no consumer) only y(0) is computed. Either way
    the output counts as written. */
template <typename Map>
void WriteLimitedMap(const InputBuffer& input, OutputBuffer& output, std::size_t frames, Map map) noexcept
{
    const float* x = input.Samples();
    const std::size_t step = input.ReadStep();
    const std::size_t count = output.NeedsFirstSampleOnly() ? 1 : frames;
    for (std::size_t i = 0; i < count; ++i)
    {
        float y = map(x[i * step]);
        y = y > kSignalMapLimit ? kSignalMapLimit : y;
        y = y < -kSignalMapLimit ? -kSignalMapLimit : y;
        output.samples[i] = y;
    }
    output.MarkWritten();
}

} // namespace nd4
