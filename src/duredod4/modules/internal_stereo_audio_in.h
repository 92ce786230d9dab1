#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** The first module of an effect-build patch: copies the host's input channels into two audio outputs, scaled
    from the host's scale to the patch's (full scale 1.0 is 25 V).

    Before every block the engine hands over the host buffers with "io.setInputBuffers" (value: channel count,
    pointer: that many float* channel pointers). One or two channels are accepted; a mono host feeds both sides.
    The pointers are valid for the following block only: the block forgets them after copying, so a block for
    which no request arrived, or a refused request (a null pointer, any other count), gives silence. */
class InternalStereoAudioIn final : public Module<InternalStereoAudioIn>
{
public:
    OutputBuffer outAudioLeft{this, "outAudioLeft", 0.0f};
    OutputBuffer outAudioRight{this, "outAudioRight", 0.0f};

    explicit InternalStereoAudioIn(float rate) : Module<InternalStereoAudioIn>(rate) {}

    /** Answers 1 when it took the host buffers of "io.setInputBuffers"; 0 for every other request, and for a
        refused one, which also drops any buffers taken before. */
    int Message(const char* key, double value, void* pointer) override;

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    const float* HostInputLeft() const noexcept { return _hostInputLeft; }
    const float* HostInputRight() const noexcept { return _hostInputRight; }

private:
    const float* _hostInputLeft = nullptr;
    const float* _hostInputRight = nullptr;
};

} // namespace nd4
