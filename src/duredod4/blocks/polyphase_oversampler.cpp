/*
 * Runs one channel through a 28-tap FIR filter in each direction, four times up and back down. The
 * stored half kernels are unfolded at compile time into the layouts the vector loops read. Each
 * filter call places its block behind the history kept in a member array, filters across the join,
 * then moves the tail to the front for the next call, so blocks have to arrive in order. The two
 * directions keep separate histories.
 */
#include "duredod4/blocks/polyphase_oversampler.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace nd4
{

namespace
{

/** First halves of the two symmetric kernels (k[27 - i] = k[i]). */
constexpr float kUpHalf[14] = {0.00471453415f, 0.00497190235f, 0.002126985f,   -0.00443312107f, -0.0135719655f,
                               -0.0221126731f, -0.0253808983f, -0.0185667947f, 0.00147630076f,  0.0346399359f,
                               0.0768419355f,  0.120592609f,   0.156803399f,   0.177315414f};
constexpr float kDownHalf[14] = {0.017751541f,   0.00961079542f, 0.00597922364f, -0.00258299266f, -0.0144775333f,
                                 -0.0257834438f, -0.0310216304f, -0.0247714557f, -0.00367040327f, 0.0319166034f,
                                 0.0772521496f,  0.123992056f,   0.162251726f,   0.183365047f};

constexpr float UpTap(std::size_t i) noexcept
{
    // Indices from 14 on are mirrored: UpTap(14) reads kUpHalf[13] and UpTap(27) reads kUpHalf[0].
    return i < 14 ? kUpHalf[i] : kUpHalf[27 - i];
}

/** The up kernel by delay: kUpByDelay.taps[m][p] = h[4m + p], so one input frame scales one row of four. */
struct UpByDelay
{
    // The aligned load in Upsample needs each row on a 16-byte boundary, which holds because a row
    // is four floats.
    alignas(16) float taps[7][4];
};

constexpr UpByDelay MakeUpByDelay() noexcept
{
    UpByDelay kernel{};
    for (std::size_t m = 0; m < 7; ++m)
    {
        for (std::size_t p = 0; p < 4; ++p)
        {
            kernel.taps[m][p] = UpTap(4 * m + p);
        }
    }
    return kernel;
}

constexpr UpByDelay kUpByDelay = MakeUpByDelay();

/** The whole down kernel, oldest frame first (it is symmetric). */
struct DownFull
{
    alignas(16) float taps[28];
};

constexpr DownFull MakeDownFull() noexcept
{
    DownFull kernel{};
    for (std::size_t i = 0; i < 28; ++i)
    {
        kernel.taps[i] = i < 14 ? kDownHalf[i] : kDownHalf[27 - i];
    }
    return kernel;
}

constexpr DownFull kDownFull = MakeDownFull();

} // namespace

void PolyphaseOversampler::Upsample(const float* in, std::size_t frames, float* up) noexcept
{
    float* const run = _input;
    for (std::size_t n = 0; n < frames; ++n)
    {
        // Each output uses seven of the 28 taps, which together sum to about 0.99, so without the
        // factor the level would drop to roughly a quarter.
        run[kInputHistory + n] = 4.0f * in[n];
    }
    for (std::size_t n = 0; n < frames; ++n)
    {
        const float* newest = run + kInputHistory + n; // newest[-m] is x[n - m] times four
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
        for (std::size_t m = 0; m <= kInputHistory; ++m)
        {
            const __m128 x = _mm_set1_ps(newest[-static_cast<std::ptrdiff_t>(m)]);
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(kUpByDelay.taps[m]), x));
        }
        _mm_storeu_ps(up + kFactor * n, sum);
#else
        for (std::size_t p = 0; p < kFactor; ++p)
        {
            float sum = 0.0f;
            for (std::size_t m = 0; m <= kInputHistory; ++m)
            {
                sum += kUpByDelay.taps[m][p] * newest[-static_cast<std::ptrdiff_t>(m)];
            }
            up[kFactor * n + p] = sum;
        }
#endif
    }
    // The destination starts before the source, so a forward copy stays correct when the ranges
    // overlap. With 2 frames, run[2..7] moves to run[0..5] and four older inputs survive.
    std::copy(run + frames, run + frames + kInputHistory, run);
}

void PolyphaseOversampler::Downsample(const float* up, std::size_t frames, float* out) noexcept
{
    float* const run = _oversampled;
    const std::size_t count = kFactor * frames;
    std::copy(up, up + count, run + kOutputHistory);
    for (std::size_t n = 0; n < frames; ++n)
    {
        // The window runs from run[4n] (oldest) to run[4n + 27] (newest).
        const float* oldest = run + kFactor * n;
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
        for (std::size_t i = 0; i < kTaps; i += 4)
        {
            // The taps are declared aligned, but the sample array is not, hence the unaligned load
            // for the window.
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(kDownFull.taps + i), _mm_loadu_ps(oldest + i)));
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, sum);
        out[n] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
        float sum = 0.0f;
        for (std::size_t i = 0; i < kTaps / 2; ++i)
        {
            // The first pair is oldest[27] with oldest[0], the last oldest[14] with oldest[13].
            sum += kDownHalf[i] * (oldest[kTaps - 1 - i] + oldest[i]);
        }
        out[n] = sum;
#endif
    }
    std::copy(run + count, run + count + kOutputHistory, run);
}

void PolyphaseOversampler::Clear() noexcept
{
    std::fill(std::begin(_input), std::end(_input), 0.0f);
    std::fill(std::begin(_oversampled), std::end(_oversampled), 0.0f);
}

} // namespace nd4
