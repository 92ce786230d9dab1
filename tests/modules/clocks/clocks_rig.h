#pragma once

// The shared module rig, plus a scope for the process-wide standalone flag.

#include "core/standalone_flag.h"
#include "support/module_rig.h"

namespace ClocksTest
{

using Rig = VoltariumTest::ModuleRig;
using VoltariumTest::DspOf;
using VoltariumTest::Led;
using VoltariumTest::Out;
using VoltariumTest::Set;

/** Sets the process-wide standalone flag for one scope. */
class StandaloneScope
{
public:
    StandaloneScope() { Voltarium::SetStandaloneFlag(true); }
    ~StandaloneScope() { Voltarium::SetStandaloneFlag(false); }
    StandaloneScope(const StandaloneScope&) = delete;
    StandaloneScope& operator=(const StandaloneScope&) = delete;
};

} // namespace ClocksTest
