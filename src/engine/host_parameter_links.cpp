/*
 * Checks the automation list a module declares against the names expected of it, then wires host
 * parameters to the module's CV inputs. LinkHostParameters runs CheckAutomationList first, but the
 * check hands back no result, so differences end up in the log and linking goes ahead. The links
 * take their input names from the step's own table and not from the declared list.
 */
#include "engine/host_parameter_links.h"

#include <cstdio>

#include "core/automation_handler.h"
#include "core/module.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

void CheckAutomationList(const Module& module, const std::vector<std::string>& expected)
{
    const char* type = module.GetTypeName().c_str();
    const std::vector<std::string>* declared = module.GetAutomationList();
    if (declared == nullptr)
    {
        // A programming error in the module, but the patch still works without its host links: report it only.
        kx4::os::LogText(
            "Error in %s automation list: no list defined. You probably forgot to call SetAutomationList in "
            "the module's FillIO function.\n",
            type);
        return;
    }
    // The size test comes before the comparison by position, and one message about the count
    // replaces a line per entry. With 14 names expected and 12 declared, the log gets "expected 14
    // entries, but got 12" and nothing more.
    if (declared->size() != expected.size())
    {
        if (declared->empty())
            kx4::os::LogText(
                "Error in %s automation list: expected %d entries, but got %d. You probably forgot to call "
                "SetAutomationList in the module's FillIO function.\n",
                type, static_cast<int>(expected.size()), static_cast<int>(declared->size()));
        else
            kx4::os::LogText(
                "Error in %s automation list: expected %d entries, but got %d. Check the list passed to "
                "SetAutomationList in the module's FillIO call.\n",
                type, static_cast<int>(expected.size()), static_cast<int>(declared->size()));
        return;
    }
    // Both lists have the same length here, so one index serves both. Names match by position: two
    // swapped entries give two lines.
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        if ((*declared)[i] != expected[i])
            kx4::os::LogText(
                "Error in %s automation list: entry %d should be %s, but got %s. Check the list passed to "
                "SetAutomationList in the module's FillIO call.\n",
                type, static_cast<int>(i), expected[i].c_str(), (*declared)[i].c_str());
    }
}

void LinkHostParameters(AutomationHandler& handler, Module& module, const HostParameterStep& step)
{
    CheckAutomationList(module, *step.automationList);
    for (const HostParameterLink& link : step.links)
        handler.AddLink(link.index, module.GetCVInputValuePointer(link.input), module.GetVarInputDesc(link.input));
}

} // namespace Voltarium
