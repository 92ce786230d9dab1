#pragma once

// The shared module rig; sequencer tests set values without the knobs' slewing.

#include "support/module_rig.h"

namespace SequencersTest
{

using Rig = VoltariumTest::ModuleRig;
using VoltariumTest::DspOf;
using VoltariumTest::Led;
using VoltariumTest::Out;

inline void Set(Voltarium::Module& module, const char* input, float value)
{
    VoltariumTest::SetNow(module, input, value);
}

} // namespace SequencersTest
