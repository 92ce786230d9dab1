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

// Pairs a type name with the function that makes its control. The function is a plain pointer, so
// a lambda in the table must capture nothing; what varies between rows is written into the row
// itself or passed as a template argument.
struct ControlType
{
    // A view owns no characters, so the text must outlive the table; the rows use string literals,
    // which do.
    std::string_view name;
    // Gives a new control that the caller must delete. The lambdas that use new directly spell out
    // their return type, because the deduced one, such as SketchJack*, would keep the lambda from
    // converting to this pointer type.
    SketchControl* (*make)();
};

// These sizes belong to the type, not to the record: a record's w and h go to AddLoadedChild and
// do not reach the makers.
constexpr int kLedSize = 10;
constexpr int kJackSize = 16;
constexpr int kMeterWidth = 6;
constexpr int kMeterHeight = 16;
// Colours are written as alpha, red, green and blue, one byte each, the order juce::Colour reads:
// kRed is opaque (ff) with red e4, green 36 and blue 36.
constexpr juce::uint32 kGreen = 0xff9be14c;
constexpr juce::uint32 kOrange = 0xffefa658;
constexpr juce::uint32 kRed = 0xffe43636;
constexpr juce::uint32 kWhiteKey = 0xffe6e4de;
constexpr juce::uint32 kBlackKey = 0xff2a2b2f;

// The colours below only show when a bitmap is missing: the lamp or button then draws its vector form, which
// should still say what it is.

SketchControl* MakeLed(const char* image, juce::uint32 colour)
{
    auto* led = new SketchLed(image, kLedSize);
    led->SetColour(juce::Colour(colour));
    return led;
}

// Passes the offset twice and the size twice, so the 4 and 22 of the white-key row arrive as 4, 4,
// 22, 22. A button that needs different numbers for the two axes cannot be made through this
// helper.
SketchControl* MakeButton(const char* image, int offset, int size, juce::uint32 colour)
{
    auto* button = new SketchMomentaryButton(image, offset, offset, size, size);
    button->SetColour(juce::Colour(colour));
    return button;
}

// Colour and mode are template arguments so that each combination becomes a function without
// parameters, whose address fits ControlType::make as it is. Run-time arguments would need a
// lambda around each call, as the lamps have.
template <juce::uint32 colour, int mode>
SketchControl* MakeMeter()
{
    return new SketchMiniLevel(kMeterWidth, kMeterHeight, juce::Colour(colour), mode);
}

// Display must derive from SketchControl and be constructible from a TextStyle. Class and
// justification are chosen separately, so a row has to name a pair that belongs together.
template <class Display>
SketchControl* MakeDisplay(int justification)
{
    // A local copy, so setting the justification here does not touch the style the other displays
    // start from.
    TextStyle style = SketchTextDisplay::DisplayStyle();
    style.justification = justification;
    return new Display(style);
}

// Names compare whole and case-sensitively.
constexpr std::array kControlTypes{
    ControlType{"led-2d", [] { return MakeLed("sketch-led-2d-on", kRed); }},
    ControlType{"led-red", [] { return MakeLed("sketch-led-red-modern-on", kRed); }},
    ControlType{"led-orange", [] { return MakeLed("sketch-led-orange-modern-on", kOrange); }},
    ControlType{"led-green", [] { return MakeLed("sketch-led-green-modern-on", kGreen); }},
    ControlType{"level-led-green", [] { return MakeLed("voltarium-kx4-level-led-green-on", kGreen); }},
    ControlType{"level-led-orange", [] { return MakeLed("voltarium-kx4-level-led-orange-on", kOrange); }},
    ControlType{"level-led-red", [] { return MakeLed("voltarium-kx4-level-led-red-on", kRed); }},
    ControlType{"push-button-invisible", []() -> SketchControl* { return new SketchInvisibleMomentaryButton(); }},
    ControlType{"placeholder", []() -> SketchControl* { return new SketchControlPlaceholder(); }},
    // The socket's colour is in the panel image.
    ControlType{"jack-orange", []() -> SketchControl* { return new SketchJack(kJackSize); }},
    ControlType{"jack-blue", []() -> SketchControl* { return new SketchJack(kJackSize); }},
    ControlType{"jack-grey", []() -> SketchControl* { return new SketchJack(kJackSize); }},
    ControlType{"push-button-green", [] { return MakeButton("sketch-push-button-green-modern", 12, 16, kGreen); }},
    ControlType{"push-button-orange", [] { return MakeButton("sketch-push-button-orange-modern", 12, 16, kOrange); }},
    ControlType{"play-button-green-big", [] { return MakeButton("sketch-play-button-big", 9, 42, kGreen); }},
    ControlType{"play-button-green-small", [] { return MakeButton("sketch-play-button-small", 8, 34, kGreen); }},
    ControlType{"3x-knob-modern", []() -> SketchControl* { return new Sketch3xKnobModern(); }},
    ControlType{"2x-knob-modern", []() -> SketchControl* { return new Sketch2xKnobModern(); }},
    ControlType{"3x-knob-vintage", []() -> SketchControl* { return new Sketch3xKnobVintage(); }},
    ControlType{"2x-knob-vintage", []() -> SketchControl* { return new Sketch2xKnobVintage(); }},
    ControlType{"1x-knob-light-grey", []() -> SketchControl* { return new Sketch1xKnobLightGrey(); }},
    ControlType{"1x-knob-dark-grey", []() -> SketchControl* { return new Sketch1xKnobDarkGrey(); }},
    ControlType{"2x-effect-knob", []() -> SketchControl* { return new Sketch2xEffectKnob(); }},
    ControlType{"white-key", [] { return MakeButton("voltarium-kx4-keyboard-white", 4, 22, kWhiteKey); }},
    ControlType{"black-key", [] { return MakeButton("voltarium-kx4-keyboard-black", 4, 22, kBlackKey); }},
    ControlType{"text-display-center", [] { return MakeDisplay<SketchTextDisplay>(juce::Justification::centred); }},
    ControlType{"text-display-right",
                [] { return MakeDisplay<SketchTextDisplayRight>(juce::Justification::centredRight); }},
    ControlType{"text-display-left",
                [] { return MakeDisplay<SketchTextDisplayLeft>(juce::Justification::centredLeft); }},
    ControlType{"mini-level-green-positive", MakeMeter<kGreen, MiniLevel::Positive>},
    ControlType{"mini-level-green-negative", MakeMeter<kGreen, MiniLevel::Negative>},
    ControlType{"mini-level-green-bipolar", MakeMeter<kGreen, MiniLevel::Bipolar>},
    ControlType{"mini-level-orange-positive", MakeMeter<kOrange, MiniLevel::Positive>},
    ControlType{"mini-level-orange-negative", MakeMeter<kOrange, MiniLevel::Negative>},
    ControlType{"mini-level-orange-bipolar", MakeMeter<kOrange, MiniLevel::Bipolar>},
    ControlType{"mini-level-red-positive", MakeMeter<kRed, MiniLevel::Positive>},
    ControlType{"mini-level-red-negative", MakeMeter<kRed, MiniLevel::Negative>},
    ControlType{"mini-level-red-bipolar", MakeMeter<kRed, MiniLevel::Bipolar>},
};
// Stops the build when a row is added or dropped without changing this count. It does not notice a
// name entered twice; CreateControl would then use the first of the two rows.
static_assert(kControlTypes.size() == 37);

} // namespace

SketchControl* GUIDefinitionLoader::CreateControl(const std::string& type, Voltarium::UndoRedoManager* undoManager)
{
    for (const ControlType& entry : kControlTypes)
    {
        if (entry.name == type)
        {
            SketchControl* const control = entry.make();
            // The finished object is asked, so a control class opts in just by deriving from
            // UndoRedoManagerUser and the table needs no mark for it. For other controls the cast
            // gives null and the manager is not used. A null manager is handed on like any other.
            if (auto* user = dynamic_cast<UndoRedoManagerUser*>(control))
            {
                user->SetUndoRedoManager(undoManager);
            }
            return control;
        }
    }
    // Silent on purpose of the contract: InternalLoad logs the unknown type together with its file
    // and goes on to the next record.
    return nullptr;
}

} // namespace VoltariumGUI
