#pragma once

#include <xmmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nd4
{

/** Samples of channels that share their coefficients, kept as the lanes of one vector (GCC vector extension) so
    that they run in one instruction stream. Each size is spelled out because GCC drops a vector attribute whose
    size depends on a template argument. */
template <std::size_t N>
struct FloatLanes;

template <>
struct FloatLanes<1>
{
    using type = float;
};

template <>
struct FloatLanes<2>
{
    typedef float type __attribute__((vector_size(2 * sizeof(float))));
};

template <>
struct FloatLanes<4>
{
    typedef float type __attribute__((vector_size(4 * sizeof(float))));
};

/** Lane n of a sample vector; a plain float is its own only lane. */
inline float Lane(float x, std::size_t) noexcept
{
    return x;
}

template <typename Vector>
float Lane(const Vector& x, std::size_t n) noexcept
{
    return x[n];
}

/** Sets lane n of a sample vector. */
inline void SetLane(float& x, std::size_t, float value) noexcept
{
    x = value;
}

template <typename Vector>
void SetLane(Vector& x, std::size_t n, float value) noexcept
{
    x[n] = value;
}

/** True when any lane of a comparison is true; a scalar comparison is its own only lane. */
inline bool AnyLane(bool mask) noexcept
{
    return mask;
}

inline bool AnyLane(int mask) noexcept
{
    return mask != 0;
}

/** A vector comparison sets every bit of a true lane, so one integer test covers the whole mask; a mask of four
    lanes gives its sign bits to one instruction. */
template <typename Mask>
bool AnyLane(const Mask& mask) noexcept
{
    if constexpr (sizeof(Mask) == sizeof(__m128))
    {
        return _mm_movemask_ps(std::bit_cast<__m128>(mask)) != 0;
    }
    else
    {
        static_assert(sizeof(Mask) % sizeof(std::uint64_t) == 0);
        std::uint64_t words[sizeof(Mask) / sizeof(std::uint64_t)];
        std::memcpy(words, &mask, sizeof(Mask));
        std::uint64_t any = 0;
        for (std::uint64_t word : words)
        {
            any |= word;
        }
        return any != 0;
    }
}

/** |x| in every lane, by clearing the sign bits: one instruction where comparing against both limits takes more. */
inline __attribute__((always_inline)) FloatLanes<4>::type MagnitudeLanes(FloatLanes<4>::type x) noexcept
{
    return std::bit_cast<FloatLanes<4>::type>(_mm_andnot_ps(_mm_set1_ps(-0.0f), std::bit_cast<__m128>(x)));
}

/** x limited to lo..hi (lo <= hi) in every lane, NaN giving lo: the same as LimitTo, in the form that compiles to
    one maximum and one minimum instead of masks. */
template <typename V>
inline __attribute__((always_inline)) V LimitLanes(V x, V lo, V hi) noexcept
{
    const V floor = x > lo ? x : lo;
    return floor < hi ? floor : hi;
}

/** Whether lane n of a comparison is true. */
inline bool IsLaneSet(bool mask, std::size_t) noexcept
{
    return mask;
}

template <typename Mask>
bool IsLaneSet(const Mask& mask, std::size_t n) noexcept
{
    return mask[n] != 0;
}

/** The lanes of a sample vector read from one pointer per lane at the same index. */
template <std::size_t N>
typename FloatLanes<N>::type LoadLanes(const float* const (&from)[N], std::size_t i) noexcept
{
    if constexpr (N == 1)
    {
        return from[0][i];
    }
    else if constexpr (N == 2)
    {
        return typename FloatLanes<N>::type{from[0][i], from[1][i]};
    }
    else
    {
        return typename FloatLanes<N>::type{from[0][i], from[1][i], from[2][i], from[3][i]};
    }
}

/** A register of `Width` lanes holding N values, repeated to fill its width (two values in four lanes); built in
    registers, since setting lanes one at a time goes through memory and waits on its own stores. */
template <std::size_t Width, std::size_t N>
typename FloatLanes<Width>::type RepeatedLanes(const float (&values)[N]) noexcept
{
    if constexpr (Width == 1)
    {
        static_assert(N == 1);
        return values[0];
    }
    else
    {
        static_assert(N == 2 && Width == 4, "two channels repeat in four lanes");
        const __m128 pair = _mm_unpacklo_ps(_mm_set_ss(values[0]), _mm_set_ss(values[1]));
        return std::bit_cast<typename FloatLanes<4>::type>(_mm_movelh_ps(pair, pair));
    }
}

/** The lanes of a register of `Width` lanes that holds the N channels read from one pointer each and repeats them
    to fill its width (two channels in four lanes). */
template <std::size_t Width, std::size_t N>
typename FloatLanes<Width>::type LoadLanesRepeated(const float* const (&from)[N], std::size_t i) noexcept
{
    if constexpr (Width == N)
    {
        return LoadLanes(from, i);
    }
    else
    {
        static_assert(N == 2 && Width == 4, "two channels repeat in four lanes");
        const __m128 pair = _mm_unpacklo_ps(_mm_load_ss(from[0] + i), _mm_load_ss(from[1] + i));
        return std::bit_cast<typename FloatLanes<4>::type>(_mm_movelh_ps(pair, pair));
    }
}

} // namespace nd4
