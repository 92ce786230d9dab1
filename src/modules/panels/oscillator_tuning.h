#pragma once

#include "modules/panels/unified_tuning_displays.h"

namespace Voltarium
{
class Module;
}

namespace VoltariumGUI
{

class GUIDefinitionLoader;

/** The three tuning displays of an oscillator panel, reading the module's "inFrequency", "inFrequencyFine" and
    "inFrequencyHertz" values (no module: the displays show the values they are handed). */
struct OscillatorTuningDisplays
{
    explicit OscillatorTuningDisplays(Voltarium::Module* module);

    UnifiedTuningHertzDisplay hertz;
    UnifiedTuningNoteDisplay note;
    UnifiedTuningRatioDisplay ratio;
};

/** The tuning controls every oscillator panel shares: the coarse knob steps by a semitone (a cent fine), and the
    coarse, fine and linear hertz bubbles read the effective frequency. */
void SetupOscillatorTuning(GUIDefinitionLoader& panel, OscillatorTuningDisplays& displays);

} // namespace VoltariumGUI
