/*
 * Turns a cutoff into the gain that TptSvfSection::For takes, narrowing to float last.
 */
#include "duredod4/blocks/tpt_svf_section.h"

#include <cmath>
#include <numbers>

namespace nd4
{

float TptIntegratorGain(float hz, float rate) noexcept
{
    return static_cast<float>(2.0 * std::tan(std::numbers::pi * static_cast<double>(hz) / static_cast<double>(rate)));
}

} // namespace nd4
