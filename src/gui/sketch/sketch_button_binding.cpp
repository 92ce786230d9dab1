/*
 * Looks up the record's link in the module and hands the variable found to the button, as a gate
 * or with a list of values to cycle. Each failure returns null before the button is touched, so it
 * keeps the target it had.
 */
#include "gui/sketch/sketch_button_binding.h"

#include "core/voltarium_module.h"
#include "gui/buttons/momentary_button.h"
#include "gui/sketch/sketch_control.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{

float* BindSketchButton(MomentaryButton& button, const SketchControl& record, void* userData, const char* className)
{
    if (userData == nullptr)
    {
        kx4::os::LogText("%s::SetupControl: called with NULL userData\n", className);
        return nullptr;
    }
    const std::string& link = record.GetLink();
    // An empty link is a valid unbound record, so it is not logged.
    if (link.empty())
    {
        return nullptr;
    }
    // The cast is unchecked: userData must really point to a Voltarium::Module.
    auto& module = *static_cast<Voltarium::Module*>(userData);
    float* const target = module.GetCVInputValuePointer(link);
    if (target == nullptr)
    {
        kx4::os::LogText("%s::SetupControl: could not find '%s' in module\n", className, link.c_str());
        return nullptr;
    }
    const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(link);
    // The module's description takes priority. A selector with one value, or an input without a
    // description, falls through to the record's values.
    if (desc != nullptr && desc->controlKind == Voltarium::kControlButton)
    {
        button.SetTarget(target);
    }
    else if (desc != nullptr && desc->controlKind == Voltarium::kControlSelector && desc->valueList.size() >= 2)
    {
        button.SetTarget(target, desc->valueList);
    }
    else if (record.GetValues().empty())
    {
        button.SetTarget(target);
    }
    else
    {
        button.SetTarget(target, record.GetValues());
    }
    return target;
}

} // namespace VoltariumGUI
