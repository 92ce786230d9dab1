#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Voltarium
{

/** One host parameter driving one CV input of a row-0 module. */
struct HostParameterLink
{
    std::uint64_t index;
    const char* input;
};

/** How the host parameters reach one row-0 module: the module's type, the automation list it must declare, the
    links in the order they are made, and the line written when row 0 has no such module. */
struct HostParameterStep
{
    const char* moduleType;
    const std::vector<std::string>* automationList;
    std::span<const HostParameterLink> links;
    const char* missingMessage;
};

/** The steps of this build, in the order the document runs them. Each build links its own table
    (engine/variant/): the effect build drives the input module's gain too and shifts the later indexes. */
std::span<const HostParameterStep> GetHostParameterSteps();

} // namespace Voltarium
