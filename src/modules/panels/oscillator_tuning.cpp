/*
 * Hands one set of frequency input pointers to three displays, then passes those displays to the
 * coarse and fine knobs by address. The displays are built first and belong to the caller.
 */
#include "modules/panels/oscillator_tuning.h"

#include "core/voltarium_module.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/formatters/shared_formatters.h"
#include "modules/controls/oscillator_tuning_controls.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{

OscillatorTuningDisplays::OscillatorTuningDisplays(Voltarium::Module* module)
{
    if (module == nullptr)
        return;
    // One set of pointers goes to all three displays, so they work from the same coarse, fine and
    // hertz inputs.
    const UnifiedTuning tuning{module->GetCVInputValuePointer("inFrequency"),
                               module->GetCVInputValuePointer("inFrequencyFine"),
                               module->GetCVInputValuePointer("inFrequencyHertz")};
    hertz.tuning = tuning;
    note.tuning = tuning;
    ratio.tuning = tuning;
}

void SetupOscillatorTuning(GUIDefinitionLoader& panel, OscillatorTuningDisplays& displays)
{
    using Controls = VoltariumModules::OscillatorTuningControls;
    SetupKnob(panel, Controls::kFrequency, {&displays.hertz, &displays.note, &displays.ratio});
    // The note display goes to the coarse knob alone.
    SetupKnob(panel, Controls::kFine, {&displays.hertz, &displays.ratio});
    SetupKnob(panel, Controls::kHertz);
}

} // namespace VoltariumGUI
