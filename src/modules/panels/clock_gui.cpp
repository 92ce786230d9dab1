/*
 * Builds the clock's panel and registers it for "Clock". The constructor loads the definition,
 * attaches formatters to the tempo and division displays, and gives the play button a painter that
 * picks its symbol from the button's value.
 */
#include "modules/panels/clock_gui.h"

#include "core/module_registration.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/sketch/sketch_invisible_momentary_button.h"
#include "modules/controls/clock_controls.h"
#include "modules/panels/clock_bpm_formatter.h"
#include "modules/panels/div_formatter.h"
#include "modules/panels/knob_setup.h"

namespace VoltariumGUI
{
namespace
{

// The play switch shows what a press would do next: stop (a square) while on, play (a triangle) while off.
void PaintPlayButton(SketchInvisibleMomentaryButton& button, juce::Graphics& g, bool /*highlighted*/, bool /*down*/,
                     float value)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    const int thirdW = w / 3;
    const int thirdH = h / 3;
    g.setColour(juce::Colours::white);
    if (value >= 2.0f)
    {
        // The middle takes what the integer division leaves over: a side of 32 gives thirds of 10
        // and a square of 12.
        g.fillRect(thirdW, thirdH, w - 2 * thirdW, h - 2 * thirdH);
        return;
    }
    juce::Path triangle;
    // The left edge sits 2 pixels further in than the square's. A 30 by 30 button gets the corners
    // (12, 10), (20, 15) and (12, 20).
    triangle.addTriangle(static_cast<float>(thirdW + 2), static_cast<float>(thirdH), static_cast<float>(w - thirdW),
                         static_cast<float>(h / 2), static_cast<float>(thirdW + 2), static_cast<float>(h - thirdH));
    g.fillPath(triangle);
}

} // namespace

ClockGUI::ClockGUI(ModuleServiceProvider* provider, Voltarium::Module* module) : ModuleGUI(provider, module, 160, false)
{
    LoadGUIDefinition("clock", false);
    SetHelpPage("clock");
    SetupKnob(*this, VoltariumModules::ClockControls::kSwing);
    SetFormatter("outTempoWithoutMod", &sharedFormatter<ClockBPMFormatter>);
    SetFormatter("text-display-center:inDiv", &sharedFormatter<DivFormatter>);
    // If the control is absent or of another type, the cast gives null and the panel is built
    // without the custom painter.
    if (auto* play = dynamic_cast<SketchInvisibleMomentaryButton*>(Get("inPlay")))
        play->SetPainter(&PaintPlayButton);
}

namespace
{

const Voltarium::ModuleRegistration clockGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<ClockGUI>("Clock");
});

} // namespace

} // namespace VoltariumGUI
