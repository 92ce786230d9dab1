// The control factory: the one place that turns a definition record's type name into a panel control with its
// fixed look.

#include "gui/controls/undo_redo_manager_user.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/sketch/sketch_1x_knob_dark_grey.h"
#include "gui/sketch/sketch_1x_knob_light_grey.h"
#include "gui/sketch/sketch_2x_effect_knob.h"
#include "gui/sketch/sketch_2x_knob_modern.h"
#include "gui/sketch/sketch_2x_knob_vintage.h"
#include "gui/sketch/sketch_3x_knob_modern.h"
#include "gui/sketch/sketch_3x_knob_vintage.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "gui/sketch/sketch_invisible_momentary_button.h"
#include "gui/sketch/sketch_jack.h"
#include "gui/sketch/sketch_led.h"
#include "gui/sketch/sketch_mini_level.h"
#include "gui/sketch/sketch_momentary_button.h"
#include "gui/sketch/sketch_text_display.h"
#include "gui/sketch/sketch_text_display_left.h"
#include "gui/sketch/sketch_text_display_right.h"

#include <array>
#include <string_view>

namespace VoltariumGUI
{

namespace
{

struct ControlType
{
    std::string_view name;
    SketchControl* (*make)();
};

constexpr int kLedSize = 10;
constexpr int kJackSize = 16;
constexpr int kMeterWidth = 6;
constexpr int kMeterHeight = 16;
constexpr juce::uint32 kMeterGreen = 0xff9be14c;
constexpr juce::uint32 kMeterOrange = 0xffefa658;
constexpr juce::uint32 kMeterRed = 0xffe43636;

template <juce::uint32 colour, int mode>
SketchControl* MakeMeter()
{
    return new SketchMiniLevel(kMeterWidth, kMeterHeight, juce::Colour(colour), mode);
}

template <class Display>
SketchControl* MakeDisplay(int justification)
{
    TextStyle style = SketchTextDisplay::DisplayStyle();
    style.justification = justification;
    return new Display(style);
}

// Names compare whole and case-sensitively.
constexpr std::array kControlTypes{
    ControlType{"led-2d", []() -> SketchControl* { return new SketchLed("sketch-led-2d-on", kLedSize); }},
    ControlType{"led-red", []() -> SketchControl* { return new SketchLed("sketch-led-red-modern-on", kLedSize); }},
    ControlType{"led-orange",
                []() -> SketchControl* { return new SketchLed("sketch-led-orange-modern-on", kLedSize); }},
    ControlType{"led-green", []() -> SketchControl* { return new SketchLed("sketch-led-green-modern-on", kLedSize); }},
    ControlType{"level-led-green",
                []() -> SketchControl* { return new SketchLed("voltarium-kx4-level-led-green-on", kLedSize); }},
    ControlType{"level-led-orange",
                []() -> SketchControl* { return new SketchLed("voltarium-kx4-level-led-orange-on", kLedSize); }},
    ControlType{"level-led-red",
                []() -> SketchControl* { return new SketchLed("voltarium-kx4-level-led-red-on", kLedSize); }},
    ControlType{"push-button-invisible", []() -> SketchControl* { return new SketchInvisibleMomentaryButton(); }},
    ControlType{"placeholder", []() -> SketchControl* { return new SketchControlPlaceholder(); }},
    // The jack's colour is in the panel image.
    ControlType{"jack-orange", []() -> SketchControl* { return new SketchJack(kJackSize); }},
    ControlType{"jack-blue", []() -> SketchControl* { return new SketchJack(kJackSize); }},
    ControlType{"jack-grey", []() -> SketchControl* { return new SketchJack(kJackSize); }},
    ControlType{"push-button-green",
                []() -> SketchControl* {
                    return new SketchMomentaryButton("sketch-push-button-green-modern", 12, 12, 16, 16);
                }},
    ControlType{"push-button-orange",
                []() -> SketchControl* {
                    return new SketchMomentaryButton("sketch-push-button-orange-modern", 12, 12, 16, 16);
                }},
    ControlType{"play-button-green-big",
                []() -> SketchControl* { return new SketchMomentaryButton("sketch-play-button-big", 9, 9, 42, 42); }},
    ControlType{"play-button-green-small",
                []() -> SketchControl* { return new SketchMomentaryButton("sketch-play-button-small", 8, 8, 34, 34); }},
    ControlType{"3x-knob-modern", []() -> SketchControl* { return new Sketch3xKnobModern(); }},
    ControlType{"2x-knob-modern", []() -> SketchControl* { return new Sketch2xKnobModern(); }},
    ControlType{"3x-knob-vintage", []() -> SketchControl* { return new Sketch3xKnobVintage(); }},
    ControlType{"2x-knob-vintage", []() -> SketchControl* { return new Sketch2xKnobVintage(); }},
    ControlType{"1x-knob-light-grey", []() -> SketchControl* { return new Sketch1xKnobLightGrey(); }},
    ControlType{"1x-knob-dark-grey", []() -> SketchControl* { return new Sketch1xKnobDarkGrey(); }},
    ControlType{"2x-effect-knob", []() -> SketchControl* { return new Sketch2xEffectKnob(); }},
    ControlType{
        "white-key",
        []() -> SketchControl* { return new SketchMomentaryButton("voltarium-kx4-keyboard-white", 4, 4, 22, 22); }},
    ControlType{
        "black-key",
        []() -> SketchControl* { return new SketchMomentaryButton("voltarium-kx4-keyboard-black", 4, 4, 22, 22); }},
    ControlType{"text-display-center", []() { return MakeDisplay<SketchTextDisplay>(juce::Justification::centred); }},
    ControlType{"text-display-right",
                []() { return MakeDisplay<SketchTextDisplayRight>(juce::Justification::centredRight); }},
    ControlType{"text-display-left",
                []() { return MakeDisplay<SketchTextDisplayLeft>(juce::Justification::centredLeft); }},
    ControlType{"mini-level-green-positive", MakeMeter<kMeterGreen, 0>},
    ControlType{"mini-level-green-negative", MakeMeter<kMeterGreen, 1>},
    ControlType{"mini-level-green-bipolar", MakeMeter<kMeterGreen, 2>},
    ControlType{"mini-level-orange-positive", MakeMeter<kMeterOrange, 0>},
    ControlType{"mini-level-orange-negative", MakeMeter<kMeterOrange, 1>},
    ControlType{"mini-level-orange-bipolar", MakeMeter<kMeterOrange, 2>},
    ControlType{"mini-level-red-positive", MakeMeter<kMeterRed, 0>},
    ControlType{"mini-level-red-negative", MakeMeter<kMeterRed, 1>},
    ControlType{"mini-level-red-bipolar", MakeMeter<kMeterRed, 2>},
};

} // namespace

SketchControl* GUIDefinitionLoader::CreateControl(const std::string& type, Voltarium::UndoRedoManager* undoManager)
{
    for (const ControlType& entry : kControlTypes)
    {
        if (entry.name == type)
        {
            SketchControl* const control = entry.make();
            if (auto* user = dynamic_cast<UndoRedoManagerUser*>(control))
            {
                user->SetUndoRedoManager(undoManager);
            }
            return control;
        }
    }
    return nullptr;
}

} // namespace VoltariumGUI
