#pragma once

#include <cstddef>

namespace nd4
{

/** Four-times oversampling of one channel through two 28-tap symmetric FIR kernels.

    Up: each input frame gives four frames, u[4n + p] = 4 x sum over m = 0..6 of h[4m + p] x x[n - m] (the
    polyphase form: seven products per oversampled frame). Down: each group of four oversampled frames gives one
    frame, the sum over i = 0..27 of d[i] x W[i] with W[0] the newest frame (the mirrored taps are added first:
    fourteen products; the vector path takes all 28 four at a time). Together they delay the signal by 6 frames (27
   oversampled frames, less the three by which each output leads its group) and pass low frequencies about 1 % louder.

    The state is 30 floats: the last six inputs (stored times four) and the last 24 oversampled frames. Both
    filters run over one contiguous run of history and block, so no sample is shifted per frame. */
class PolyphaseOversampler
{
public:
    static constexpr std::size_t kFactor = 4;
    static constexpr std::size_t kTaps = 28;

    /** Longest block. */
    static constexpr std::size_t kMaxFrames = 256;

    /** Writes 4 x `frames` frames to `up`; `frames` is at most kMaxFrames. */
    void Upsample(const float* in, std::size_t frames, float* up) noexcept;
    /** Reads 4 x `frames` frames from `up`, writes `frames` frames to `out`. */
    void Downsample(const float* up, std::size_t frames, float* out) noexcept;
    void Clear() noexcept;

private:
    static constexpr std::size_t kInputHistory = kTaps / kFactor - 1;
    static constexpr std::size_t kOutputHistory = kTaps - kFactor;

    /** Oldest first: the input history (times four) followed by the block being upsampled. */
    float _input[kInputHistory + kMaxFrames] = {};
    /** Oldest first: the oversampled history followed by the block being downsampled. */
    float _oversampled[kOutputHistory + kFactor * kMaxFrames] = {};
};

} // namespace nd4
