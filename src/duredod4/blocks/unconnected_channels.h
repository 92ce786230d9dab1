#pragma once

#include <algorithm>
#include <cstddef>

namespace nd4
{

/** Writes the block of every channel whose audio input is not connected: a copy of the output of channel
    `connected` when `spread` (one cable feeding a multi-channel module reaches every channel), else silence.
    Calls `idle(c)` for each such channel so the module can settle its per-channel lights. */
template <std::size_t Channels, typename Inputs, typename Outputs, typename Idle>
void FillUnconnectedChannels(const Inputs& inputs, Outputs& outputs, std::size_t connected, bool spread,
                             std::size_t frames, Idle&& idle) noexcept
{
    for (std::size_t c = 0; c < Channels; ++c)
    {
        if (inputs[c].IsAudioConnected())
        {
            continue;
        }
        if (spread)
        {
            std::copy(outputs[connected].samples, outputs[connected].samples + frames, outputs[c].samples);
            outputs[c].MarkWritten();
        }
        else
        {
            outputs[c].WriteSilence(frames);
        }
        idle(c);
    }
}

} // namespace nd4
