/*
 * Calls FormatNoteName with arrows on and cents off, so a deviation shows only in the frame.
 */
#include "gui/formatters/pitch/note_formatter.h"

#include "gui/formatters/note_name_format.h"

namespace VoltariumGUI
{

std::string NoteFormatter::Format(double value, double /*position*/) const
{
    return FormatNoteName(value, true, false);
}

} // namespace VoltariumGUI
