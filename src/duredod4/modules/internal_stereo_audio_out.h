#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** The last module of every patch: copies its two audio inputs into the host's output buffers, scaled from the
    patch's scale to the host's (25 V is full scale 1.0, so x 0.04).

    The engine hands over the host buffers before every block with "io.setOutputBuffers" (value: channel count,
    pointer: that many float* channel pointers). One or two channels are accepted (a mono host receives the left
    side only); anything else, or a null pointer, is refused and leaves the module writing nothing until the next
    valid request. An unconnected input takes the other side's signal. */
class InternalStereoAudioOut final : public Module<InternalStereoAudioOut>
{
public:
    InputBuffer inAudioLeft{this, "inAudioLeft"};
    InputBuffer inAudioRight{this, "inAudioRight"};

    explicit InternalStereoAudioOut(float rate) : Module<InternalStereoAudioOut>(rate) {}

    /** Answers 1 when it took the host buffers of "io.setOutputBuffers"; 0 for every other request. */
    int Message(const char* key, double value, void* pointer) override;

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    const float* HostOutputLeft() const noexcept { return _hostOutputLeft; }
    const float* HostOutputRight() const noexcept { return _hostOutputRight; }

private:
    float* _hostOutputLeft = nullptr;
    float* _hostOutputRight = nullptr;
};

} // namespace nd4
