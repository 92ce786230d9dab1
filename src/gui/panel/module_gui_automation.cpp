// The panel's control tick and its link to host automation.

#include "gui/panel/module_gui.h"

#include "core/automation_handler.h"
#include "core/shared_value.h"
#include "core/update_group.h"
#include "core/voltarium_module.h"
#include "gui/controls/automatable_control.h"
#include "gui/services/module_service_provider.h"
#include "gui/sketch/sketch_control.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace VoltariumGUI
{

namespace
{

enum class Gesture
{
    valueChanged,
    begin,
    end
};

/** Passes one gesture of an automated control to the host, through the automation handler of the rack system;
    nothing for a panel outside a rack system or a control that no host parameter links. */
void ReportGesture(ModuleServiceProvider* provider, orx::UpdateGroupMember* member, Gesture gesture)
{
    Voltarium::AutomationHandler* handler = provider != nullptr ? provider->GetAutomationHandler() : nullptr;
    auto* control = dynamic_cast<AutomatableControl*>(member);
    const float* value = control != nullptr ? control->GetAutomatedValue() : nullptr;
    if (handler == nullptr || value == nullptr)
    {
        return;
    }
    switch (gesture)
    {
    case Gesture::valueChanged:
        // The control has written its new value into the variable before it notifies.
        handler->ReportValueChanged(value, Voltarium::LoadShared(*value));
        break;
    case Gesture::begin:
        handler->ReportBeginChange(value);
        break;
    case Gesture::end:
        handler->ReportEndChange(value);
        break;
    }
}

} // namespace

void ModuleGUI::StartControlTimer()
{
    RequestTick(this);
}

void ModuleGUI::ControlTimerTick()
{
    UpdateDisplay();
    if (_automationSetupPending)
    {
        // Here rather than in the constructor: the panel class has loaded and configured its controls by now.
        _automationSetupPending = false;
        SetupAutomation();
    }
    for (AutomatableControl* control : _automatedControls)
    {
        control->UpdateFromAutomation(false);
    }
}

void ModuleGUI::UpdateAutomatableControls()
{
    for (AutomatableControl* control : _automatableControls)
    {
        control->UpdateFromAutomation(false);
    }
}

void ModuleGUI::SetupAutomation()
{
    if (_module == nullptr || !_module->HasAutomatedInputs())
    {
        return;
    }
    // The group relays each change to the other automated controls and goes away with the last of them.
    auto* group = new orx::UpdateGroup(true);
    group->SetDeleteWhenEmpty(true);
    ModuleServiceProvider* provider = _provider;
    group->SetCallbacks(
        [provider](orx::UpdateGroupMember* member) { ReportGesture(provider, member, Gesture::valueChanged); },
        [provider](orx::UpdateGroupMember* member) { ReportGesture(provider, member, Gesture::begin); },
        [provider](orx::UpdateGroupMember* member) { ReportGesture(provider, member, Gesture::end); });

    for (const std::string& name : *_module->GetAutomationList())
    {
        if (auto* control = dynamic_cast<AutomatableControl*>(Get(name)))
        {
            _automatedControls.push_back(control);
            group->AddMember(control);
        }
        else
        {
            kx4::os::LogText(
                "ModuleGUI::MakeAutomatable - could not get AutomatableControl pointer to %s in module %s.\n",
                name.c_str(), _module->GetTypeName().c_str());
        }
    }
    if (_automatedControls.empty())
    {
        delete group;
    }
}

} // namespace VoltariumGUI
