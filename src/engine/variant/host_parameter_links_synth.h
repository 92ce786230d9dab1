#pragma once

// The synth build's host parameter links, from which the effect build derives its own: that build takes more
// host parameters in front of some modules, which moves their links up without changing them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/host_parameter_map.h"

namespace Voltarium::SynthHostParameterLinks
{

inline constexpr HostParameterLink kMacros[] = {
    {0, "inValue1"},
    {1, "inValue2"},
    {2, "inValue3"},
    {3, "inValue4"},
};

/** In the order the links are made: the limiter switch after the effect amounts. */
inline constexpr HostParameterLink kOutput[] = {
    {4, "inChannelGain1"}, {5, "inChannelPan1"},    {6, "inChannelGain2"},   {7, "inChannelPan2"},
    {8, "inChannelGain3"}, {9, "inChannelPan3"},    {10, "inChannelGain4"},  {11, "inChannelPan4"},
    {12, "inGain"},        {14, "inEffectAmount1"}, {15, "inEffectAmount2"}, {13, "inLimiterPassthrough"},
};

inline constexpr HostParameterLink kClock[] = {
    {18, "inTempo"},
    {19, "inPlay"},
    {20, "inSwing"},
    {21, "inDiv"},
};

/** The links with every index moved up by `offset`, followed by `extra` as they are. */
template <std::size_t N, std::size_t M = 0>
constexpr std::array<HostParameterLink, N + M> Shifted(const HostParameterLink (&links)[N], std::uint64_t offset,
                                                       const std::array<HostParameterLink, M>& extra = {})
{
    std::array<HostParameterLink, N + M> shifted{};
    for (std::size_t i = 0; i < N; ++i)
    {
        shifted[i] = {links[i].index + offset, links[i].input};
    }
    for (std::size_t i = 0; i < M; ++i)
    {
        shifted[N + i] = extra[i];
    }
    return shifted;
}

} // namespace Voltarium::SynthHostParameterLinks
