#pragma once

#include "duredod4/ports/audio_ports.h"

namespace nd4
{

/** The samples a stereo sink reads from its left and right audio inputs: each side its own input while that is
    connected, else the other side's, so one cable into either input feeds both sides. With neither connected both
    read silence. */
struct StereoSources
{
    const float* left;
    const float* right;

    static StereoSources Of(const InputBuffer& leftInput, const InputBuffer& rightInput) noexcept
    {
        const bool leftConnected = leftInput.IsAudioConnected();
        const bool rightConnected = rightInput.IsAudioConnected();
        return {leftConnected ? leftInput.Samples() : rightInput.Samples(),
                rightConnected ? rightInput.Samples() : leftInput.Samples()};
    }
};

} // namespace nd4
