/*
 * Names a linked control and hands its changes to the source that moves its partners. Without a
 * source the forwarding calls do nothing, so the control simply works alone. A drag calls
 * StartContinuous before UpdateContinuous, because the source measures offsets from the values
 * recorded at the start.
 */
#include "gui/linking/mmpc_control.h"

#include "gui/linking/mmpc_source.h"
#include "gui/sketch/sketch_control.h"
#include "platform/os/os_log.h"

namespace VoltariumGUI
{

std::string MMPCControl::MMPCGetControlId()
{
    // A cross-cast: it succeeds when the complete object also derives from SketchControl, although
    // MMPCControl itself does not.
    if (const auto* definition = dynamic_cast<const SketchControl*>(this))
    {
        const int mod = definition->GetMod();
        return mod == 0 ? definition->GetId() : definition->GetId() + ":" + std::to_string(mod);
    }
    kx4::os::LogText("Error in MMPCControl::MMPCGetControlId: control is not a SketchControl. Override this "
                           "function to return a unique id for this control within a MMPCSource. If you override "
                           "this, don't return a random id. The same control in different sources must have the same "
                           "id (e.g. the Cutoff knob in all MyFilter objects must all be called \"cutoff\", but no "
                           "other MMPCControl in MyFilter must have that id).\n");
    // Controls that end up here share one identifier, so it cannot tell them apart.
    return "!!unknown!!";
}

void MMPCControl::StartContinuous()
{
    if (_source != nullptr)
    {
        _source->StartContinuous(this);
    }
}

void MMPCControl::UpdateContinuous(double value)
{
    if (_source != nullptr)
    {
        _source->UpdateContinuous(this, value);
    }
}

void MMPCControl::MMPCSetValue(double value)
{
    if (_source != nullptr)
    {
        _source->ApplyDiscrete(this, value);
    }
}

} // namespace VoltariumGUI
