/*
 * Describes a time knob and a skew knob as compile-time constants. Time is a base-two exponent in
 * seconds, so the start of -4 is 1/16 s, or 62.5 ms.
 */
#pragma once

// The slew limiter's knobs.

#include "duredod4/modules/slew_limiter.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct SlewLimiterControls
{
    using DSP = nd4::SlewLimiter;

    // 7.8 ms .. 8 s.
    static constexpr KnobControl<VoltariumGUI::SecondsAndMillisFormatter> kTime{
        {.name = "Time", .key = "inRate", .start = -4.0f, .minimum = -7.0f, .maximum = 3.0f}};
    // Zero is the balanced middle, and both start and reset sit there.
    static constexpr KnobControl<VoltariumGUI::BalanceMiddle100InvertedFormatter> kSkew{
        {.name = "Skew", .key = "inUpDown", .start = 0.0f, .minimum = -5.0f, .maximum = 5.0f, .reset = 0.0f}};

    static constexpr const KnobFields* kKnobs[] = {&kTime, &kSkew};
};

} // namespace VoltariumModules
