#pragma once

#include "gui/formatters/value_formatter.h"

#include <string>

namespace VoltariumGUI
{

/** Common base of the formatters that show a linear gain voltage in decibels. */
class DecibelsLinFormatter : public ValueFormatter
{};

/** A linear gain in decibels ("-6.0dB"); a gain of 0 or below is silence, "-∞ dB" with a thin space. */
std::string FormatLinearGainDecibels(double gain);

} // namespace VoltariumGUI
