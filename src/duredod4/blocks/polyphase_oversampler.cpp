#include "duredod4/blocks/polyphase_oversampler.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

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
    return i < 14 ? kUpHalf[i] : kUpHalf[27 - i];
}

/** The up kernel by phase: kUpPhases[p][m] = h[4m + p]. */
struct UpPhases
{
    float taps[4][7];
};

constexpr UpPhases MakeUpPhases() noexcept
{
    UpPhases phases{};
    for (std::size_t p = 0; p < 4; ++p)
    {
        for (std::size_t m = 0; m < 7; ++m)
        {
            phases.taps[p][m] = UpTap(4 * m + p);
        }
    }
    return phases;
}

constexpr UpPhases kUpPhases = MakeUpPhases();

} // namespace

void PolyphaseOversampler::Upsample(const float* in, std::size_t frames, float* up) noexcept
{
    float* const run = _input;
    for (std::size_t n = 0; n < frames; ++n)
    {
        run[kInputHistory + n] = 4.0f * in[n];
    }
    for (std::size_t n = 0; n < frames; ++n)
    {
        const float* newest = run + kInputHistory + n; // newest[-m] is x[n - m] times four
        for (std::size_t p = 0; p < kFactor; ++p)
        {
            const float* taps = kUpPhases.taps[p];
            float sum = 0.0f;
            for (std::size_t m = 0; m <= kInputHistory; ++m)
            {
                sum += taps[m] * newest[-static_cast<std::ptrdiff_t>(m)];
            }
            up[kFactor * n + p] = sum;
        }
    }
    std::copy(run + frames, run + frames + kInputHistory, run);
}

void PolyphaseOversampler::Downsample(const float* up, std::size_t frames, float* out) noexcept
{
    float* const run = _oversampled;
    const std::size_t count = kFactor * frames;
    std::copy(up, up + count, run + kOutputHistory);
    for (std::size_t n = 0; n < frames; ++n)
    {
        // The window's newest frame is run[kTaps - 1 + 4n], its oldest run[4n]; mirrored taps share a weight.
        const float* oldest = run + kFactor * n;
        float sum = 0.0f;
        for (std::size_t i = 0; i < kTaps / 2; ++i)
        {
            sum += kDownHalf[i] * (oldest[kTaps - 1 - i] + oldest[i]);
        }
        out[n] = sum;
    }
    std::copy(run + count, run + count + kOutputHistory, run);
}

void PolyphaseOversampler::Clear() noexcept
{
    std::fill(std::begin(_input), std::end(_input), 0.0f);
    std::fill(std::begin(_oversampled), std::end(_oversampled), 0.0f);
}

} // namespace nd4
