/*
 * Takes the host's channel pointers by message, then scales each block of patch audio into them.
 * The pointers are kept after a block, so they must stay valid until another buffer request
 * replaces or drops them.
 */
#include "duredod4/modules/internal_stereo_audio_out.h"

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/stereo_sources.h"

namespace nd4
{

int InternalStereoAudioOut::Message(const char* key, double value, void* pointer)
{
    if (!IsMessageKey(key, kSetOutputBuffersKey))
    {
        return 0;
    }
    // Dropped before the checks, so a refused request cannot leave the previous buffers in use.
    _hostOutputLeft = nullptr;
    _hostOutputRight = nullptr;
    // The count arrives as a double and is truncated; 1.0 <= value < 3.0 means one or two channels.
    if (pointer == nullptr || !(value >= 1.0 && value < 3.0))
    {
        return 0;
    }
    float** channels = static_cast<float**>(pointer);
    _hostOutputLeft = channels[0];
    if (static_cast<unsigned>(value) == 2)
    {
        _hostOutputRight = channels[1];
    }
    return 1;
}

void InternalStereoAudioOut::ProcessBlock(std::size_t frames) noexcept
{
    const StereoSources sources = StereoSources::Of(inAudioLeft, inAudioRight);
    // Each side is tested on its own: a mono request leaves the right pointer null and only that
    // loop is skipped.
    if (_hostOutputLeft != nullptr)
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            _hostOutputLeft[i] = sources.left[i] * kPatchToHostGain;
        }
    }
    if (_hostOutputRight != nullptr)
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            _hostOutputRight[i] = sources.right[i] * kPatchToHostGain;
        }
    }
}

} // namespace nd4
