// Two published filter kernels written out as a fast open implementation would write them, four channels in one
// SSE2 register, so the engine's own filters can be timed against them on the same machine and in the same program:
//
// - a pair of trapezoidal state-variable sections in series (Andrew Simper's linear trapezoidal SVF, "solving
//   the state-variable filter with trapezoidal integration", 2011/2013), the second at damping 1;
// - Antti Huovilainen's non-linear ladder (DAFx 2004): four tanh one-pole stages, the feedback taken half a
//   sample back, tanh by a clamped rational approximation; at the rate itself and twice oversampled.
//
// Both take their inputs and give their outputs as one buffer per channel, as the engine's ports are laid out, and
// set their coefficients once per block, as a synthesizer voice using them would.

#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstddef>

namespace kx4::bench
{

constexpr std::size_t kReferenceLanes = 4;
constexpr std::size_t kReferenceMaxFrames = 256;

/** The lanes of a block's input, one pointer per lane (a lane without a channel reads channel 0). */
inline void Interleave(const float* const* in, std::size_t channels, std::size_t frames, __m128* to) noexcept
{
    const float* p[kReferenceLanes];
    for (std::size_t n = 0; n < kReferenceLanes; ++n)
    {
        p[n] = in[n < channels ? n : 0];
    }
    for (std::size_t i = 0; i < frames; ++i)
    {
        to[i] = _mm_setr_ps(p[0][i], p[1][i], p[2][i], p[3][i]);
    }
}

inline void Deinterleave(const __m128* from, std::size_t channels, std::size_t frames, float* const* out) noexcept
{
    alignas(16) float lanes[kReferenceLanes];
    for (std::size_t i = 0; i < frames; ++i)
    {
        _mm_store_ps(lanes, from[i]);
        for (std::size_t n = 0; n < channels; ++n)
        {
            out[n][i] = lanes[n];
        }
    }
}

/** Two trapezoidal SVF sections: the first at damping k gives low + high (the "notch-free" blend the engine's
    filter gives at the middle of its LP/HP control), and feeds its low-pass to the second, whose low-pass is the
    four-pole output. */
class CytomicSectionPair
{
public:
    void SetCoefficients(float hz, float rate, float damping) noexcept
    {
        const float g = std::tan(3.14159265f * hz / rate);
        const float a1 = 1.0f / (1.0f + g * (g + damping));
        const float b1 = 1.0f / (1.0f + g * (g + 1.0f));
        k = _mm_set1_ps(damping);
        first = {_mm_set1_ps(a1), _mm_set1_ps(g * a1), _mm_set1_ps(g * g * a1)};
        second = {_mm_set1_ps(b1), _mm_set1_ps(g * b1), _mm_set1_ps(g * g * b1)};
    }

    /** One block: `mix` low + high of the first section, `lowpass` the second section's low-pass. */
    void Process(const float* const* in, float* const* mix, float* const* lowpass, std::size_t channels,
                 std::size_t frames) noexcept
    {
        alignas(16) __m128 x[kReferenceMaxFrames];
        alignas(16) __m128 outMix[kReferenceMaxFrames];
        alignas(16) __m128 outLow[kReferenceMaxFrames];
        Interleave(in, channels, frames, x);
        const __m128 two = _mm_set1_ps(2.0f);
        for (std::size_t i = 0; i < frames; ++i)
        {
            const __m128 v0 = x[i];
            // v3 = v0 - ic2; v1 = a1 ic1 + a2 v3; v2 = ic2 + a2 ic1 + a3 v3
            const __m128 v3 = _mm_sub_ps(v0, ic2a);
            const __m128 v1 = _mm_add_ps(_mm_mul_ps(first.a1, ic1a), _mm_mul_ps(first.a2, v3));
            const __m128 v2 = _mm_add_ps(ic2a, _mm_add_ps(_mm_mul_ps(first.a2, ic1a), _mm_mul_ps(first.a3, v3)));
            ic1a = _mm_sub_ps(_mm_mul_ps(two, v1), ic1a);
            ic2a = _mm_sub_ps(_mm_mul_ps(two, v2), ic2a);
            const __m128 high = _mm_sub_ps(_mm_sub_ps(v0, _mm_mul_ps(k, v1)), v2);
            outMix[i] = _mm_add_ps(v2, high);

            const __m128 w3 = _mm_sub_ps(v2, ic2b);
            const __m128 w1 = _mm_add_ps(_mm_mul_ps(second.a1, ic1b), _mm_mul_ps(second.a2, w3));
            const __m128 w2 = _mm_add_ps(ic2b, _mm_add_ps(_mm_mul_ps(second.a2, ic1b), _mm_mul_ps(second.a3, w3)));
            ic1b = _mm_sub_ps(_mm_mul_ps(two, w1), ic1b);
            ic2b = _mm_sub_ps(_mm_mul_ps(two, w2), ic2b);
            outLow[i] = w2;
        }
        Deinterleave(outMix, channels, frames, mix);
        Deinterleave(outLow, channels, frames, lowpass);
    }

private:
    struct Section
    {
        __m128 a1;
        __m128 a2;
        __m128 a3;
    };
    Section first{};
    Section second{};
    __m128 k = _mm_setzero_ps();
    __m128 ic1a = _mm_setzero_ps();
    __m128 ic2a = _mm_setzero_ps();
    __m128 ic1b = _mm_setzero_ps();
    __m128 ic2b = _mm_setzero_ps();
};

/** tanh by x (27 + x^2) / (27 + 9 x^2), x held to +-3, where the curve reaches 1 with slope 0; the division by
    the processor's reciprocal estimate (12 bits), which keeps it off the stages' dependency chain. */
inline __m128 FastTanh(__m128 x) noexcept
{
    const __m128 limit = _mm_set1_ps(3.0f);
    x = _mm_max_ps(_mm_min_ps(x, limit), _mm_sub_ps(_mm_setzero_ps(), limit));
    const __m128 x2 = _mm_mul_ps(x, x);
    const __m128 n = _mm_mul_ps(x, _mm_add_ps(_mm_set1_ps(27.0f), x2));
    const __m128 d = _mm_add_ps(_mm_set1_ps(27.0f), _mm_mul_ps(_mm_set1_ps(9.0f), x2));
    return _mm_mul_ps(n, _mm_rcp_ps(d));
}

/** Huovilainen's ladder: y_n += g (tanh(x_n) - tanh(y_n)) per stage, x_1 = input - 4 r y_4, the feedback the
    mean of the last two fourth-stage values; g = 1 - exp(-2 pi fc / (Oversampling x rate)). The paper runs it at
    twice the rate; a kernel tuned for speed runs it at the rate itself. Outputs the fourth stage and the second
    (the 24 and 12 dB/oct taps). */
template <int Oversampling>
class HuovilainenLadder
{
public:
    void SetCoefficients(float hz, float rate, float resonance) noexcept
    {
        g = _mm_set1_ps(1.0f - std::exp(-2.0f * 3.14159265f * hz / (Oversampling * rate)));
        feedback = _mm_set1_ps(4.0f * resonance);
    }

    void Process(const float* const* in, float* const* out24, float* const* out12, std::size_t channels,
                 std::size_t frames) noexcept
    {
        alignas(16) __m128 x[kReferenceMaxFrames];
        alignas(16) __m128 o24[kReferenceMaxFrames];
        alignas(16) __m128 o12[kReferenceMaxFrames];
        Interleave(in, channels, frames, x);
        const __m128 half = _mm_set1_ps(0.5f);
        for (std::size_t i = 0; i < frames; ++i)
        {
            for (int step = 0; step < Oversampling; ++step)
            {
                const __m128 input = _mm_sub_ps(x[i], _mm_mul_ps(feedback, delayed));
                y1 = _mm_add_ps(y1, _mm_mul_ps(g, _mm_sub_ps(FastTanh(input), t1)));
                t1 = FastTanh(y1);
                y2 = _mm_add_ps(y2, _mm_mul_ps(g, _mm_sub_ps(t1, t2)));
                t2 = FastTanh(y2);
                y3 = _mm_add_ps(y3, _mm_mul_ps(g, _mm_sub_ps(t2, t3)));
                t3 = FastTanh(y3);
                const __m128 previous = y4;
                y4 = _mm_add_ps(y4, _mm_mul_ps(g, _mm_sub_ps(t3, t4)));
                t4 = FastTanh(y4);
                delayed = _mm_mul_ps(half, _mm_add_ps(y4, previous));
            }
            o24[i] = y4;
            o12[i] = y2;
        }
        Deinterleave(o24, channels, frames, out24);
        Deinterleave(o12, channels, frames, out12);
    }

private:
    __m128 g = _mm_setzero_ps();
    __m128 feedback = _mm_setzero_ps();
    __m128 y1 = _mm_setzero_ps();
    __m128 y2 = _mm_setzero_ps();
    __m128 y3 = _mm_setzero_ps();
    __m128 y4 = _mm_setzero_ps();
    __m128 t1 = _mm_setzero_ps();
    __m128 t2 = _mm_setzero_ps();
    __m128 t3 = _mm_setzero_ps();
    __m128 t4 = _mm_setzero_ps();
    __m128 delayed = _mm_setzero_ps();
};

} // namespace kx4::bench
