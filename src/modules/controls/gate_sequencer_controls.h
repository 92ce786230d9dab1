#pragma once

// The length knob both step sequencers share: it snaps to the eight lengths.

#include "duredod4/modules/gate_sequencer.h"
#include "modules/controls/knob_control.h"

namespace VoltariumModules
{

struct GateSequencerControls
{
    using DSP = nd4::GateSequencer8;

    static constexpr KnobControl<> kLength{{.name = "Length",
                                            .key = "inSequenceLength",
                                            .start = 10.0f,
                                            .minimum = 0.0f,
                                            .maximum = 10.0f,
                                            .quantizationStep = 10.0 / 7.0}};

    static constexpr const KnobFields* kKnobs[] = {&kLength};
};

} // namespace VoltariumModules
