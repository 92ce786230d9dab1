/*
 * Checks which control GUIDefinitionLoader::CreateControl makes for a type name and how that
 * control is set up. Make() hands the name, and where needed an undo manager, to the factory and
 * keeps the result as a SketchControl; the tests then use typeid and dynamic_cast to reach the
 * concrete class and the interfaces behind it. One table-driven test covers class, size, bitmaps
 * and undo manager together, and the later ones look at button offsets, knob styles, text styles
 * and meter colours. Tests that make JUCE components open a ScopedJuceInitialiser_GUI first and
 * keep it alive until the controls are gone.
 */
#include "gui/definitions/gui_definition_loader.h"
#include "gui/sketch/sketch_1x_knob_dark_grey.h"
#include "gui/sketch/sketch_1x_knob_light_grey.h"
#include "gui/sketch/sketch_2x_effect_knob.h"
#include "gui/sketch/sketch_2x_knob_modern.h"
#include "gui/sketch/sketch_2x_knob_vintage.h"
#include "gui/sketch/sketch_3x_knob_modern.h"
#include "gui/sketch/sketch_3x_knob_vintage.h"
#include "gui/sketch/sketch_art.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "gui/sketch/sketch_invisible_momentary_button.h"
#include "gui/sketch/sketch_jack.h"
#include "gui/sketch/sketch_led.h"
#include "gui/sketch/sketch_mini_level.h"
#include "gui/sketch/sketch_momentary_button.h"
#include "gui/sketch/sketch_text_display_left.h"
#include "gui/sketch/sketch_text_display_right.h"

#include "core/undo_redo_manager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>

namespace VoltariumGUI
{
namespace
{

using Testing::kButtonArt;
using Testing::kLampArt;

// Initialising this global registers the environment before RUN_ALL_TESTS starts, which is when
// GoogleTest needs to know about it. GoogleTest takes ownership of the object, so it must not be
// deleted here.
const auto* const kArt = ::testing::AddGlobalTestEnvironment(new Testing::SketchArtEnvironment);

// Takes ownership of the raw pointer from the factory. A null result becomes an empty unique_ptr,
// so callers can compare with nullptr. Without a second argument the control is made with no undo
// manager.
std::unique_ptr<SketchControl> Make(const std::string& type, Voltarium::UndoRedoManager* manager = nullptr)
{
    return std::unique_ptr<SketchControl>(GUIDefinitionLoader::CreateControl(type, manager));
}

// Fetches the expected bitmap through ImageFactory. juce::Image's == asks whether two images share
// the same pixel data, not whether their pixels look alike, so the comparisons below hold only if
// the control and this lookup get the same shared image.
juce::Image Bitmap(const juce::String& name)
{
    return ImageFactory::GetImage(ImageFactory::GetBitmapPath(), name, -1);
}

TEST(ControlFactory, NamesOutsideTheTableMakeNothing)
{
    // Near misses show that the lookup needs the exact name: "Placeholder" differs in case,
    // "placeholder " has a trailing space, "3x-knob-modern\n" a trailing newline, "led-2d-on"
    // extends the valid "led-2d", and "jack" is a mere prefix of "jack-blue".
    for (const char* name : {"", "knob", "Knob", "jack", "mini-level-green", "Placeholder", "placeholder ",
                             "3x-knob-modern\n", "led-2d-on", "LED-RED", "text-display-centre", "push-button"})
    {
        EXPECT_EQ(Make(name), nullptr) << name;
    }
}

// No JUCE initialiser is needed here, since the one control made is not a juce::Component.
TEST(ControlFactory, APlaceholderIsABareControlThatDrawsNothing)
{
    const auto control = Make("placeholder");
    ASSERT_NE(control, nullptr);
    // typeid on the dereferenced pointer gives the dynamic type, so a class derived from
    // SketchControlPlaceholder would fail too.
    EXPECT_EQ(typeid(*control), typeid(SketchControlPlaceholder));
    EXPECT_EQ(control->GetTypeName(), "placeholder");
    EXPECT_EQ(dynamic_cast<juce::Component*>(control.get()), nullptr);
    EXPECT_TRUE(control->GetId().empty());
    EXPECT_TRUE(control->GetLink().empty());
    // GetTypeName() is fixed by the class, while GetType() holds the type text of a definition
    // record. The factory leaves the latter empty; it is filled when a control is loaded from a
    // definition.
    EXPECT_TRUE(control->GetType().empty());
}

// Every name of the table: the class made, its size as made, its bitmap and whether it records undo steps.
TEST(ControlFactory, EachTypeNameMakesItsClassWithItsSizeImageAndUndoManager)
{
    // Declared first so that it is destroyed last. The controls die at the end of each loop pass,
    // before the manager they point to and before JUCE's GUI is shut down.
    juce::ScopedJuceInitialiser_GUI gui;
    Voltarium::UndoRedoManager manager;
    struct Row
    {
        const char* type;
        // std::type_index wraps a type_info so that it can be stored by value in the table and
        // compared with ==.
        std::type_index cls;
        // The size right after construction, before a definition places the control. The text
        // displays start with width 0 and height 12; the placeholder has 0 for both because it has
        // no component to measure.
        int width, height;
        const char* image; // the lamp's bitmap or the button's base name; null for none
        bool recordsUndo;
    };
    const Row rows[] = {
        {"led-2d", typeid(SketchLed), 10, 10, "sketch-led-2d-on", true},
        {"led-red", typeid(SketchLed), 10, 10, "sketch-led-red-modern-on", true},
        {"led-orange", typeid(SketchLed), 10, 10, "sketch-led-orange-modern-on", true},
        {"led-green", typeid(SketchLed), 10, 10, "sketch-led-green-modern-on", true},
        {"level-led-green", typeid(SketchLed), 10, 10, "voltarium-kx4-level-led-green-on", true},
        {"level-led-orange", typeid(SketchLed), 10, 10, "voltarium-kx4-level-led-orange-on", true},
        {"level-led-red", typeid(SketchLed), 10, 10, "voltarium-kx4-level-led-red-on", true},
        {"push-button-invisible", typeid(SketchInvisibleMomentaryButton), 20, 20, nullptr, true},
        {"jack-orange", typeid(SketchJack), 16, 16, nullptr, false},
        {"jack-blue", typeid(SketchJack), 16, 16, nullptr, false},
        {"jack-grey", typeid(SketchJack), 16, 16, nullptr, false},
        {"push-button-green", typeid(SketchMomentaryButton), 16, 16, "sketch-push-button-green-modern", true},
        {"push-button-orange", typeid(SketchMomentaryButton), 16, 16, "sketch-push-button-orange-modern", true},
        {"play-button-green-big", typeid(SketchMomentaryButton), 42, 42, "sketch-play-button-big", true},
        {"play-button-green-small", typeid(SketchMomentaryButton), 34, 34, "sketch-play-button-small", true},
        {"3x-knob-modern", typeid(Sketch3xKnobModern), 38, 38, nullptr, true},
        {"2x-knob-modern", typeid(Sketch2xKnobModern), 28, 28, nullptr, true},
        {"3x-knob-vintage", typeid(Sketch3xKnobVintage), 38, 38, nullptr, true},
        {"2x-knob-vintage", typeid(Sketch2xKnobVintage), 28, 28, nullptr, true},
        {"1x-knob-light-grey", typeid(Sketch1xKnobLightGrey), 16, 16, nullptr, true},
        {"1x-knob-dark-grey", typeid(Sketch1xKnobDarkGrey), 16, 16, nullptr, true},
        {"2x-effect-knob", typeid(Sketch2xEffectKnob), 29, 29, nullptr, true},
        {"white-key", typeid(SketchMomentaryButton), 22, 22, "voltarium-kx4-keyboard-white", true},
        {"black-key", typeid(SketchMomentaryButton), 22, 22, "voltarium-kx4-keyboard-black", true},
        {"text-display-center", typeid(SketchTextDisplay), 0, 12, nullptr, true},
        {"text-display-right", typeid(SketchTextDisplayRight), 0, 12, nullptr, true},
        {"text-display-left", typeid(SketchTextDisplayLeft), 0, 12, nullptr, true},
        {"mini-level-green-positive", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-green-negative", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-green-bipolar", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-orange-positive", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-orange-negative", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-orange-bipolar", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-red-positive", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-red-negative", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"mini-level-red-bipolar", typeid(SketchMiniLevel), 6, 16, nullptr, false},
        {"placeholder", typeid(SketchControlPlaceholder), 0, 0, nullptr, false},
    };
    // Guards against a row being lost from the table. Adding or removing a type name means
    // changing this number as well.
    ASSERT_EQ(std::size(rows), 37u);

    for (const Row& row : rows)
    {
        ::testing::internal::CaptureStderr();
        // Creation runs between starting and reading the stderr capture. The capture has to be
        // read before the next pass starts another one, so it ends before the ASSERT below, which
        // may leave the test early.
        const auto control = Make(row.type, &manager);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << row.type; // every bitmap was found
        ASSERT_NE(control, nullptr) << row.type;
        EXPECT_EQ(std::type_index(typeid(*control)), row.cls) << row.type;

        // A cross-cast from SketchControl to juce::Component: it gives null for a control that is
        // not a component, and then the row must state width 0.
        if (auto* component = dynamic_cast<juce::Component*>(control.get()))
        {
            EXPECT_EQ(component->getWidth(), row.width) << row.type;
            EXPECT_EQ(component->getHeight(), row.height) << row.type;
        }
        else
        {
            EXPECT_EQ(row.width, 0) << row.type;
        }

        if (auto* led = dynamic_cast<Led*>(control.get()))
        {
            // Two invalid images compare equal, so without this check a missing bitmap would match
            // a failed lookup in the next line.
            EXPECT_TRUE(led->GetOnImage().isValid()) << row.type;
            EXPECT_TRUE(led->GetOnImage() == Bitmap(row.image)) << row.type;
        }
        if (auto* button = dynamic_cast<MomentaryButton*>(control.get()))
        {
            // A button whose row has a null image must report that it has no images. Otherwise the
            // row holds a base name that gets a suffix for each state: "white-key" expects
            // "voltarium-kx4-keyboard-white-up" and "voltarium-kx4-keyboard-white-down".
            EXPECT_EQ(button->HasImages(), row.image != nullptr) << row.type;
            if (row.image != nullptr)
            {
                EXPECT_TRUE(button->GetUpImage() == Bitmap(juce::String(row.image) + "-up")) << row.type;
                EXPECT_TRUE(button->GetDownImage() == Bitmap(juce::String(row.image) + "-down")) << row.type;
            }
        }

        auto* user = dynamic_cast<UndoRedoManagerUser*>(control.get());
        // Whether the control is an UndoRedoManagerUser must match the row: jacks, mini levels and
        // the placeholder are not. Those that are must hold the very manager passed to Make(),
        // compared by address.
        EXPECT_EQ(user != nullptr, row.recordsUndo) << row.type;
        if (user != nullptr)
        {
            EXPECT_EQ(user->GetUndoRedoManager(), &manager) << row.type;
        }
    }
}

// AdjustBounds() moves the button up and left by the offset and grows it to the bitmap's size. In
// each row the size as made plus twice the offset equals the bitmap size, so the bitmap stays
// centred on the area that was set.
TEST(ControlFactory, AButtonPlacesItsBitmapByTheTableOffsets)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        const char* type;
        int offset;
        int bitmapSize;
    };
    for (const Case c :
         {Case{"push-button-green", 12, 40}, Case{"push-button-orange", 12, 40}, Case{"play-button-green-big", 9, 60},
          Case{"play-button-green-small", 8, 50}, Case{"white-key", 4, 30}, Case{"black-key", 4, 30}})
    {
        const auto control = Make(c.type);
        auto& button = dynamic_cast<MomentaryButton&>(*control);
        // Stands in for the placement by a definition, keeping the size as made. For
        // "push-button-green" that is 16 by 16 at (100, 50); AdjustBounds() then gives (88, 38)
        // with 40 by 40, as 12 + 16 + 12 = 40.
        button.setBounds(100, 50, button.getWidth(), button.getHeight());
        button.AdjustBounds();
        EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(100 - c.offset, 50 - c.offset, c.bitmapSize, c.bitmapSize))
            << c.type;
    }
}

TEST(ControlFactory, KnobsGetTheirPresetStyle)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Preset
    {
        const char* type;
        int diameter;
        juce::uint32 pointerColour;
        float ringThickness, pointerThickness, pointerStart, pointerEnd;
        bool roundCaps;
    };
    // The floats are compared exactly, so a preset and its row must use the same literal; 0.7368f
    // in place of 0.73684f would fail. The diameters repeat the component sizes in the class table
    // above.
    for (const Preset p : {
             Preset{"3x-knob-modern", 38, 0xffededed, 0.0f, 4.0f, 0.73684f, 0.73684f, true},
             Preset{"2x-knob-modern", 28, 0xffededed, 0.0f, 4.0f, 0.67857f, 0.67857f, true},
             Preset{"3x-knob-vintage", 38, 0xffededed, 0.0f, 2.0f, 0.87f, 0.75f, true},
             Preset{"2x-knob-vintage", 28, 0xffededed, 0.0f, 2.0f, 0.84f, 0.77f, true},
             Preset{"1x-knob-light-grey", 16, 0xff474747, 0.0f, 1.0f, 0.98f, 0.25f, false},
             Preset{"1x-knob-dark-grey", 16, 0xffdddddd, 0.0f, 1.0f, 0.98f, 0.25f, false},
             Preset{"2x-effect-knob", 29, 0xffdfdfdf, 3.0f, 2.0f, 1.0f, 0.0f, false},
         })
    {
        const auto control = Make(p.type);
        const KnobStyle& style = dynamic_cast<Knob&>(*control).GetStyle();
        EXPECT_EQ(style.diameter, p.diameter) << p.type;
        // Ring colour, angles and image name are the same for all seven presets, so they are
        // checked here instead of taking up columns. A colour value of 0 has zero alpha and is
        // fully transparent.
        EXPECT_EQ(style.ringColour, 0u) << p.type;
        EXPECT_EQ(style.pointerColour, p.pointerColour) << p.type;
        EXPECT_EQ(style.ringThickness, p.ringThickness) << p.type;
        EXPECT_EQ(style.pointerThickness, p.pointerThickness) << p.type;
        EXPECT_EQ(style.pointerStart, p.pointerStart) << p.type;
        EXPECT_EQ(style.pointerEnd, p.pointerEnd) << p.type;
        EXPECT_EQ(style.startAngle, -150.0f) << p.type;
        EXPECT_EQ(style.endAngle, 150.0f) << p.type;
        EXPECT_EQ(style.pointerRoundCaps, p.roundCaps) << p.type;
        EXPECT_EQ(style.imageName, "") << p.type;
    }
    // The outline colour belongs to Sketch2xEffectKnob and not to KnobStyle, so it needs a cast to
    // the concrete class and a check outside the loop.
    const auto effect = Make("2x-effect-knob");
    EXPECT_EQ(dynamic_cast<Sketch2xEffectKnob&>(*effect).GetOutlineColour(), juce::Colour(0xff494949));
}

TEST(ControlFactory, DisplaysAndMetersGetTheirStyleColourAndMode)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The numbers are juce::Justification flags: vertically centred is 32, to which 4 adds
    // horizontally centred, 2 right and 1 left. That makes 36, 34 and 33.
    for (const auto& [type, justification] : {std::pair{"text-display-center", 36}, std::pair{"text-display-right", 34},
                                              std::pair{"text-display-left", 33}})
    {
        const auto control = Make(type);
        auto& display = dynamic_cast<SketchTextDisplay&>(*control);
        const TextStyle& style = display.GetTextStyle();
        EXPECT_EQ(style.textColour, 0xff000000u) << type;
        EXPECT_EQ(style.backgroundColour, 0u) << type;
        // fontName is a C string, so EXPECT_STREQ compares the characters; EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(style.fontName, "Roboto-Droid-Medium.ttf") << type;
        EXPECT_EQ(style.fontHeight, 12.0f) << type;
        EXPECT_EQ(style.justification, justification) << type;
        // The component's own justification has to agree with the one in its style record.
        EXPECT_EQ(display.getJustificationType().getFlags(), justification) << type;
    }

    const std::pair<const char*, juce::uint32> colours[] = {
        {"green", 0xff9be14c}, {"orange", 0xffefa658}, {"red", 0xffe43636}};
    const std::pair<const char*, int> modes[] = {
        {"positive", MiniLevel::Positive}, {"negative", MiniLevel::Negative}, {"bipolar", MiniLevel::Bipolar}};
    // Three colours times three modes give the nine meter names; "green" and "bipolar" make
    // "mini-level-green-bipolar". Colour and mode must each follow their own part of the name.
    for (const auto& [colourName, colour] : colours)
    {
        for (const auto& [modeName, mode] : modes)
        {
            const std::string type = std::string("mini-level-") + colourName + "-" + modeName;
            const auto control = Make(type);
            const auto& meter = dynamic_cast<MiniLevel&>(*control);
            EXPECT_EQ(meter.GetColour(), juce::Colour(colour)) << type;
            EXPECT_EQ(meter.GetMode(), mode) << type;
        }
    }
}

} // namespace
} // namespace VoltariumGUI
