#pragma once

// Stand-in panels for every registered module type a patch may place, so that a patch can hold every type before
// each has a panel class of its own. Registering them changes the process-wide factory for good: binaries that
// test a type without a panel must not call this.

#include <string>
#include <vector>

namespace EngineTest
{

/** The registered types a rack may hold (every type outside the "_SPECIAL_" category), in name order. */
std::vector<std::string> RackModuleTypes();

/** A full-height stand-in panel for every rack type without a panel of its own. */
void RegisterStandInPanelsForEveryType();

} // namespace EngineTest
