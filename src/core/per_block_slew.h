#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace Voltarium
{

/** Moves a per-block value towards the wanted value in a straight line over 200 blocks (0.1 s at the standard
    block length). A restart jumps straight to the wanted value. Used for CV input values, modulation amounts and
    audio input gains. */
inline void SlewPerBlock(float wanted, float& current, float& target, float& step, bool& restart) noexcept
{
    constexpr float kStepFraction = 0.005f;
    // Settled (nearly every value on nearly every block): compared bit for bit, which is cheaper than float
    // equality; the rare values it misses (+0 against -0) take the full path below.
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    if (!restart && ((bits(wanted) ^ bits(target)) | (bits(current) ^ bits(target))) == 0) [[likely]]
        return;
    if (restart)
    {
        current = wanted;
        target = wanted;
    }
    else if (wanted != target)
    {
        target = wanted;
        step = (wanted - current) * kStepFraction;
    }
    if (current != target)
    {
        current += step;
        // Landing within a hundredth of a step counts as arriving: 200 float additions of the step do not sum
        // to the distance exactly.
        const float remaining = target - current;
        const bool passed = step > 0.0f ? remaining <= 0.0f : step < 0.0f ? remaining >= 0.0f : true;
        if (passed || std::fabs(remaining) <= std::fabs(step) * 0.01f)
            current = target;
    }
    restart = false;
}

} // namespace Voltarium
