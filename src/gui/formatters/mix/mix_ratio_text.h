#pragma once

#include <string>

namespace VoltariumGUI
{

/** Two whole percentages as a pair, "100% / 50%", with thin spaces around the slash. */
std::string FormatMixRatio(double leftPercent, double rightPercent);

} // namespace VoltariumGUI
