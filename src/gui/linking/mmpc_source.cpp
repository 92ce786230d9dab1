/*
 * Moves linked controls along with the one being changed while the link modifier is held.
 * StartContinuous records start values and UpdateContinuous shifts each linked control from its
 * own start, whereas ApplyDiscrete gives them all one value and needs no start.
 */
#include "gui/linking/mmpc_source.h"

#include "gui/linking/mmpc_control.h"
#include "platform/os/os_log.h"

namespace VoltariumGUI
{

void MMPCSource::StartContinuous(MMPCControl* control)
{
    _startValues.clear();
    _startValues[control] = control->MMPCGetValue();
    _continuousControl = control;
    _modifierWasDown = IsLinkModifierDown();
    for (MMPCControl* linked : CollectLinkedControls(control))
    {
        if (linked != nullptr && !_startValues.contains(linked))
        {
            _startValues[linked] = linked->MMPCGetValue();
        }
    }
}

void MMPCSource::UpdateContinuous(MMPCControl* control, double value)
{
    if (_continuousControl != control || !_startValues.contains(control))
    {
        kx4::os::LogText("Error in MMPCSource::UpdateContinuous: function was called without previous "
                               "MmpcSource::StartContinuous.\n");
        // Takes the control's present value as its start, so movement before this call is not
        // passed on.
        StartContinuous(control);
    }
    const bool down = IsLinkModifierDown();
    // Releasing the modifier during a drag puts the linked controls back to their start values,
    // once.
    if (!down && _modifierWasDown)
    {
        for (MMPCControl* linked : CollectLinkedControls(control))
        {
            if (linked != nullptr)
            {
                linked->MMPCApplyValue(StartValueOf(linked));
            }
        }
    }
    _modifierWasDown = down;
    if (!down)
    {
        return;
    }
    // Measured from the start, not the last update: a drag from 2 to 5 takes a partner that began
    // at 4 to 7, and repeated updates do not accumulate.
    const double offset = value - StartValueOf(control);
    for (MMPCControl* linked : CollectLinkedControls(control))
    {
        if (linked != nullptr)
        {
            linked->MMPCApplyValue(StartValueOf(linked) + offset);
        }
    }
}

void MMPCSource::ApplyDiscrete(MMPCControl* control, double value)
{
    const bool down = IsLinkModifierDown();
    _modifierWasDown = down;
    if (!down)
    {
        return;
    }
    for (MMPCControl* linked : CollectLinkedControls(control))
    {
        if (linked != nullptr)
        {
            linked->MMPCApplyValue(value);
        }
    }
}

double MMPCSource::StartValueOf(MMPCControl* control)
{
    const auto [entry, added] = _startValues.try_emplace(control, 0.0);
    if (added)
    {
        // A control first seen after the start begins from its value at this moment.
        entry->second = control->MMPCGetValue();
    }
    return entry->second;
}

} // namespace VoltariumGUI
