#pragma once

#include "gui/panel/module_gui.h"
#include "modules/panels/decibels_custom_formatter.h"
#include "modules/panels/emphasis_formatter.h"
#include "modules/panels/slope_formatter.h"

namespace VoltariumGUI
{

/** The ladder filter's panel: cutoff in hertz and as a note, resonance as its feedback factor on an antilog
    taper, drive in decibels at the module's own decibels per volt, the slope in dB per octave in half-dB steps. */
class LadderFilter2ChGUI : public ModuleGUI
{
public:
    LadderFilter2ChGUI(ModuleServiceProvider* provider, Voltarium::Module* module);

    const DecibelsCustomFormatter& GetDriveFormatter() const noexcept { return _driveFormatter; }

private:
    EmphasisFormatter _emphasisFormatter;
    SlopeFormatter _slopeFormatter;
    DecibelsCustomFormatter _driveFormatter;
};

} // namespace VoltariumGUI
