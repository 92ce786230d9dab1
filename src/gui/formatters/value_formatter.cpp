/*
 * Supplies the zero returned by formatters that don't override Parse.
 */
#include "gui/formatters/value_formatter.h"

namespace VoltariumGUI
{

double ValueFormatter::Parse(const std::string& /*text*/) const
{
    return 0.0;
}

} // namespace VoltariumGUI
