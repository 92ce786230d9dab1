#pragma once

#include <cstddef>

namespace nd4
{

/** A control value read once per block, carried across the block's frames in a straight line: `previous` (the
    value of the block before) at frame 0, moving by `step` a frame towards `current`, which the frame after the
    last would reach. Gains and times move this way so that a knob turn never steps the audio at block edges.

    Two ways to walk it, each keeping the rounding its users were tuned with:
    - Next(), frame by frame: the running value, then one step on (repeated addition).
    - OffsetAt(i), at any frame: i x (current - previous) / frames, computed afresh, to add to `previous`.

    A block of no frames has step 0. */
struct BlockRamp
{
    float previous;
    float current;
    float step;
    float value;

    BlockRamp(float from, float to, std::size_t frames) noexcept
        : previous(from), current(to), step(frames > 0 ? (to - from) / static_cast<float>(frames) : 0.0f), value(from),
          _frames(static_cast<float>(frames))
    {}

    /** True when the value stays put for the whole block. */
    bool IsSteady() const noexcept { return step == 0.0f; }

    /** The value at the current frame; moves on to the next frame. */
    float Next() noexcept
    {
        const float now = value;
        value += step;
        return now;
    }

    /** How far frame i lies from `previous`. */
    float OffsetAt(std::size_t i) const noexcept
    {
        return _frames > 0.0f ? static_cast<float>(i) * (current - previous) / _frames : 0.0f;
    }

private:
    float _frames;
};

} // namespace nd4
