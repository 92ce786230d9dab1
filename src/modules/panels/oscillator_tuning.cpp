#include "modules/panels/oscillator_tuning.h"

#include "core/voltarium_module.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

OscillatorTuningDisplays::OscillatorTuningDisplays(Voltarium::Module* module)
{
    if (module == nullptr)
        return;
    const UnifiedTuning tuning{module->GetCVInputValuePointer("inFrequency"),
                               module->GetCVInputValuePointer("inFrequencyFine"),
                               module->GetCVInputValuePointer("inFrequencyHertz")};
    hertz.tuning = tuning;
    note.tuning = tuning;
    ratio.tuning = tuning;
}

void SetupOscillatorTuning(GUIDefinitionLoader& panel, OscillatorTuningDisplays& displays)
{
    panel.SetValueIncrement("inFrequency", 1.0 / 12.0, 1.0 / 1200.0);
    panel.SetupBubble("inFrequency", &displays.hertz, &displays.note, &displays.ratio);
    panel.SetupBubble("inFrequencyFine", &sharedFormatter<Cents5VPerSemitoneFormatter>, &displays.hertz,
                      &displays.ratio);
    panel.SetupBubble("inFrequencyHertz", &sharedFormatter<LinearHertzFine>, nullptr, nullptr);
}

} // namespace VoltariumGUI
