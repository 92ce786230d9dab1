#pragma once

#include <string>
#include <vector>

#include "engine/host_parameter_map.h"

namespace Voltarium
{

class AutomationHandler;
class Module;

/** Compares the automation list a module declared with the names a document expects of it and reports each
    difference on the standard error stream, with the module's type name. Reports only: it changes nothing, and a
    module that declared no list is one line too. */
void CheckAutomationList(const Module& module, const std::vector<std::string>& expected);

/** Checks the module's automation list against the step's, then links each of the step's host parameters to the
    own value of its input, in the step's order. The links are made even when the check found differences. */
void LinkHostParameters(AutomationHandler& handler, Module& module, const HostParameterStep& step);

} // namespace Voltarium
