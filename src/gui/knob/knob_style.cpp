/*
 * Builds the starting look from KnobStyle's own member defaults.
 */
#include "gui/knob/knob_style.h"

namespace VoltariumGUI
{

KnobStyle DefaultKnobStyle()
{
    return KnobStyle{};
}

} // namespace VoltariumGUI
