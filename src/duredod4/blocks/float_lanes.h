#pragma once

#include <cstddef>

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

} // namespace nd4
