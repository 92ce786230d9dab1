#pragma once

// The shared module rig, rendering each block with the host's output buffers offered first.

#include "support/module_rig.h"

namespace OutputTest
{

class Rig : public VoltariumTest::ModuleRig
{
public:
    using ModuleRig::ModuleRig;

    /** One block with these host events; false when no output module took the host buffers. */
    bool Run(std::initializer_list<nd4::MidiEvent> events = {}, std::size_t hostChannels = 2)
    {
        return RunWithHost(events, hostChannels);
    }
};

using VoltariumTest::Controller;
using VoltariumTest::DspOf;
using VoltariumTest::Led;
using VoltariumTest::NoteOff;
using VoltariumTest::NoteOn;
using VoltariumTest::Out;
using VoltariumTest::Set;

} // namespace OutputTest
