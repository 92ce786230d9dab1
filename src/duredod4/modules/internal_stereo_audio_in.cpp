#include "duredod4/modules/internal_stereo_audio_in.h"

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_fallback.h"

namespace nd4
{

int InternalStereoAudioIn::Message(const char* key, double value, void* pointer)
{
    if (!IsMessageKey(key, kSetInputBuffersKey))
    {
        return 0;
    }
    _hostInputLeft = nullptr;
    _hostInputRight = nullptr;
    // Truncated to an unsigned count; anything outside 0..2 (NaN included) is refused.
    const unsigned channels = value >= 0.0 && value < 3.0 ? static_cast<unsigned>(value) : 0u;
    auto* const* buffers = static_cast<const float* const*>(pointer);
    if (buffers == nullptr || (channels != 1 && channels != 2))
    {
        return 0;
    }
    _hostInputLeft = buffers[0];
    _hostInputRight = channels == 2 ? buffers[1] : buffers[0];
    return 1;
}

void InternalStereoAudioIn::ProcessBlock(std::size_t frames) noexcept
{
    const float* left = _hostInputLeft;
    const float* right = _hostInputRight != nullptr ? _hostInputRight : left;
    // The host guarantees its buffers for this block only.
    _hostInputLeft = nullptr;
    _hostInputRight = nullptr;
    if (left == nullptr)
    {
        outAudioLeft.WriteSilence(frames);
        outAudioRight.WriteSilence(frames);
        return;
    }
    // Host audio enters the patch here: a sample that is not a finite number comes in as silence.
    for (std::size_t i = 0; i < frames; ++i)
    {
        outAudioLeft.samples[i] = FiniteOr(left[i] * kHostToPatchGain, 0.0f);
        outAudioRight.samples[i] = FiniteOr(right[i] * kHostToPatchGain, 0.0f);
    }
    outAudioLeft.MarkWritten();
    outAudioRight.MarkWritten();
}

} // namespace nd4
