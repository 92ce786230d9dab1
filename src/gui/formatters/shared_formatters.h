#pragma once

// The stateless formatters every panel shares, and the one instance of each.
//
//   loader.SetupBubble("inCutoff", &sharedFormatter<HertzFormatter<nd4::units::Hertz>>, nullptr, nullptr);

#include "duredod4/units.h"
#include "gui/formatters/level/decibels_exp_formatter.h"
#include "gui/formatters/level/decibels_lin10v_formatter.h"
#include "gui/formatters/level/decibels_lin5v_formatter.h"
#include "gui/formatters/level/decibels_lin5v_with_polarity_inversion_formatter.h"
#include "gui/formatters/mix/balance_middle100_formatter.h"
#include "gui/formatters/mix/balance_middle100_inverted_formatter.h"
#include "gui/formatters/mix/mix_middle100_formatter.h"
#include "gui/formatters/mix/mix_middle50_formatter.h"
#include "gui/formatters/mix/pan_formatter.h"
#include "gui/formatters/percent/percent_formatter.h"
#include "gui/formatters/percent/percent_formatter_high_res.h"
#include "gui/formatters/pitch/cents5v_per_semitone_formatter.h"
#include "gui/formatters/pitch/hertz_formatter.h"
#include "gui/formatters/pitch/linear_hertz_fine.h"
#include "gui/formatters/pitch/note_formatter.h"
#include "gui/formatters/pitch/standard_tuning5v_per_semitone_formatter.h"
#include "gui/formatters/plain/knob_percent_formatter2.h"
#include "gui/formatters/plain/plain_formatter.h"
#include "gui/formatters/plain/resonance_formatter.h"
#include "gui/formatters/plain/volts_formatter.h"
#include "gui/formatters/time/bpm_formatter.h"
#include "gui/formatters/time/seconds_and_millis_formatter.h"
#include "gui/formatters/time/seconds_formatter.h"

#include <array>
#include <cstddef>

namespace VoltariumGUI
{

/** The shared instance of a stateless formatter class. It is built before any code runs and lives until the
    process ends; controls point at it without owning it. */
template <class Formatter>
inline constinit Formatter sharedFormatter{};

inline constexpr std::size_t kSharedFormatterCount = 26;

/** Every shared instance, in a fixed order: plain, volts, the linear decibels (5 V, 10 V, with inversion),
    exponential decibels, hertz, low hertz, linear fine hertz, BPM, percent (5/2, 5/1, 10/1), high-resolution
    percent, cents, standard tuning, resonance, note, seconds, seconds and milliseconds, mix (middle 50,
    middle 100), balance (plain, inverted), pan, knob percent. */
const std::array<ValueFormatter*, kSharedFormatterCount>& GetSharedFormatters();

} // namespace VoltariumGUI
