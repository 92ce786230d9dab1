/*
 * Checks how definition controls other than knobs bind to a module: each is made by the loader's
 * factory, bound with SetupControl to the fixture's module, then driven by timer ticks, clicks or
 * repaints. The tests reach the same variables through the module's pointer getters, so a write on
 * one side can be observed on the other. Failures are expected as exact text on the error stream,
 * which is why creation and binding run inside CapturedErrors. Binding comes first in these tests
 * and the tick after it, since displays, lamps and meters take up the variable's value on a tick.
 */
#include "gui/sketch/panel_test_module.h"
#include "../indicators/indicator_fixture.h"

#include "gui/cables/connection_handler.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/formatters/value_formatter.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "gui/sketch/sketch_invisible_momentary_button.h"
#include "gui/sketch/sketch_jack.h"
#include "gui/sketch/sketch_led.h"
#include "gui/sketch/sketch_mini_level.h"
#include "gui/sketch/sketch_momentary_button.h"
#include "gui/sketch/sketch_text_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace VoltariumGUI::Testing
{
namespace
{

using kx4::testing::PressAt;

// Fixture with a fresh module for each test, so values written by one test never reach the next.
// The JUCE initialiser is declared before the rig and is therefore constructed first and destroyed
// last. Controls are locals of the test bodies and die before either member, so no control
// outlives the variables it is bound to.
struct Binding : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    PanelTestRig rig;
};

// Several type strings share one kind name: the size, colour and alignment in the type do not show
// in GetTypeName. The invisible button, for instance, answers "push-button" just like the drawn
// one.
TEST_F(Binding, EveryKindAnswersItsKindName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"3x-knob-modern", "knob"},
        {"2x-knob-modern", "knob"},
        {"3x-knob-vintage", "knob"},
        {"2x-knob-vintage", "knob"},
        {"1x-knob-light-grey", "knob"},
        {"1x-knob-dark-grey", "knob"},
        {"2x-effect-knob", "knob"},
        {"push-button-green", "push-button"},
        {"push-button-invisible", "push-button"},
        {"text-display-center", "text"},
        {"text-display-left", "text"},
        {"text-display-right", "text"},
        {"jack-grey", "jack"},
        {"led-red", "led"},
        {"mini-level-red-bipolar", "level"},
        {"placeholder", "placeholder"},
    };
    for (const auto& [type, kind] : cases)
    {
        // Declared outside the lambda because CapturedErrors returns only the error text; the
        // control has to be handed out by assignment. The text is dropped here, as creation
        // messages are not what this test is about.
        std::unique_ptr<SketchControl> control;
        CapturedErrors([&] { control = MakeControl(type, ""); }); // no bitmaps here
        EXPECT_EQ(control->GetTypeName(), kind) << type;
    }
}

// The shared interface has setters that only some controls implement. Calling one elsewhere must
// be harmless: it writes one line and returns the same control, so a chain of setters continues
// past it.
TEST_F(Binding, SettersAControlDoesNotHaveAreReportedAndChangeNothing)
{
    for (const char* type : {"jack-orange", "led-green", "mini-level-green-positive", "push-button-orange",
                             "push-button-invisible", "text-display-left", "placeholder"})
    {
        std::unique_ptr<SketchControl> control;
        // Creation gets a capture of its own, so whatever it writes stays out of the text compared
        // below.
        CapturedErrors([&] { control = MakeControl(type, ""); });
        SketchControl& c = *control;
        const std::string errors = CapturedErrors([&] {
            EXPECT_EQ(&c.SetRange(0.0, 1.0), &c);
            EXPECT_EQ(&c.SetRange(0.0, 1.0, 0.5), &c);
            EXPECT_EQ(&c.SetValueIncrement(0.1, 0.01), &c);
            EXPECT_EQ(&c.SetDivision(100.0, 1000.0), &c);
            EXPECT_EQ(&c.SetQuantizationStep(1.0), &c);
            EXPECT_EQ(&c.SetTaper(2), &c);
            EXPECT_EQ(&c.SetupBubble(nullptr, nullptr, nullptr), &c);
        });
        // The whole stream is compared, which fixes the order and number of the messages as well
        // as their wording. SetRange appears twice because its overloads with and without a
        // default report the same name.
        EXPECT_EQ(errors, "SketchControl: called unimplemented SetRange\n"
                          "SketchControl: called unimplemented SetRange\n"
                          "SketchControl: called unimplemented SetValueIncrement\n"
                          "SketchControl: called unimplemented SetDivision\n"
                          "SketchControl: called unimplemented SetQuantizationStep\n"
                          "SketchControl: called unimplemented SetTaper\n"
                          "SketchControl: called unimplemented SetupBubble\n")
            << type;
    }
    auto placeholder = MakeControl("placeholder", "inLevel");
    // SetupControl also falls back to the reporting default for a placeholder, even with a link
    // that names a real input and a valid module.
    EXPECT_EQ(CapturedErrors([&] { placeholder->SetupControl(&rig.module); }),
              "SketchControl: called unimplemented SetupControl\n");
}

// The prefix test is case-sensitive and looks at nothing but the name: "inLevel" is an input and
// "outL" an output, while "In1", "level" and the empty link are neither. A link without a
// direction is reported under the control's id, here 'theJack', and the jack becomes neither
// consumer nor producer.
TEST_F(Binding, AJackTellsInputsFromOutputsByTheFirstLettersOfItsLink)
{
    enum class Direction
    {
        none,
        input,
        output
    };
    struct Case
    {
        const char* link;
        int mod;
        Direction direction;
    };
    // Declared before the jacks so that it is destroyed after them; each jack is given its address
    // in Init.
    ConnectionHandler handler{nullptr};
    for (const Case c :
         {Case{"input", 0, Direction::input}, Case{"inLevel", 3, Direction::input}, Case{"outL", 0, Direction::output},
          Case{"In1", 0, Direction::none}, Case{"", 0, Direction::none}, Case{"level", 0, Direction::none}})
    {
        auto jack = MakeControl<SketchJack>("jack-blue", c.link, c.mod, {}, "theJack");
        // Handler and module must both be set before SetupControl, which makes the link through
        // them. The end of this test shows the result when Init has been left out.
        jack->Init(&handler);
        jack->SetModule(&rig.module);
        const std::string errors = CapturedErrors([&] { jack->SetupControl(&rig.module); });
        EXPECT_EQ(jack->IsConsumer(), c.direction == Direction::input) << c.link;
        EXPECT_EQ(jack->IsProducer(), c.direction == Direction::output) << c.link;
        const std::string expected =
            c.direction == Direction::none
                ? "SketchJack::SetupControl: can't tell whether 'theJack' is an input or output jack.\n"
                : "";
        EXPECT_EQ(errors, expected) << c.link;
        // none
        if (c.direction == Direction::input)
        {
            // The full link is kept as the input's name, prefix included, and the record's mod
            // number goes through unchanged: {"inLevel", 3} gives modulation index 3, and 0 stands
            // for the port itself.
            EXPECT_EQ(jack->GetInputName(), c.link);
            EXPECT_EQ(jack->GetModulationIndex(), c.mod);
        }
        if (c.direction == Direction::output)
        {
            EXPECT_EQ(jack->GetOutputName(), c.link);
        }
    }

    // The panel gives a jack its handler and module before binding it; without them it stays unlinked.
    auto jack = MakeControl<SketchJack>("jack-blue", "inLevel");
    // A null module is reported before anything about the missing handler, so this message appears
    // although Init was not called either.
    EXPECT_EQ(CapturedErrors([&] { jack->SetupControl(nullptr); }),
              "SketchJack::SetupControl: called with NULL userData\n");
    // With a module but no Init the linking step fails. SetupControl must turn that failure into a
    // message and let no exception out to its caller.
    EXPECT_EQ(CapturedErrors([&] { EXPECT_NO_THROW(jack->SetupControl(&rig.module)); }),
              "SketchJack::SetupControl: ConnectionHandler::IOControl::LinkToInput called before Init.\n");
    EXPECT_FALSE(jack->IsLinked());
}

// A lamp can follow an LED, a CV output or a CV input variable. With no values in its record it
// shows the variable's value; with one value it becomes a comparison lamp, fully on or fully off.
TEST_F(Binding, AnLedFollowsTheFirstVariableOfItsNameAndCanCompare)
{
    float* led = rig.module.GetLedValuePointer("ledClip");
    float* output = rig.module.GetCVOutputValuePointer("outPitch");
    float* input = rig.module.GetCVInputValuePointer("inMode");
    // The variable changes after binding and the tick follows, so the 5 can only be seen if the
    // lamp kept the pointer and did not just copy the value at setup.
    for (const auto& [link, variable] : {std::pair{"ledClip", led}, std::pair{"outPitch", output}})
    {
        auto lamp = MakeControl<SketchLed>("led-green", link);
        EXPECT_EQ(CapturedErrors([&] { lamp->SetupControl(&rig.module); }), "");
        *variable = 5.0f;
        lamp->ControlTimerTick();
        EXPECT_FLOAT_EQ(lamp->GetShownValue(), 5.0f) << link;
    }

    // One value: lit exactly while the selector stands on it.
    auto selected = MakeControl<SketchLed>("led-green", "inMode", 0, {3.0f});
    EXPECT_EQ(CapturedErrors([&] { selected->SetupControl(&rig.module); }), "");
    // The comparison is exact, with no tolerance: 3 gives brightness 1, while 0, 7 and even 3.0001
    // give 0. That suits a selector, whose positions are stored values and not results of
    // arithmetic.
    for (const float position : {0.0f, 3.0f, 7.0f, 3.0001f})
    {
        *input = position;
        selected->ControlTimerTick();
        EXPECT_EQ(selected->GetBrightness(), position == 3.0f ? 1.0f : 0.0f) << position;
    }

    // An unknown name and a null module are reported. An empty link, tested last, is a valid
    // unbound lamp and stays silent.
    auto missing = MakeControl<SketchLed>("led-green", "ledNothing");
    EXPECT_EQ(CapturedErrors([&] { missing->SetupControl(&rig.module); }),
              "SketchLed::SetupControl: could not find 'ledNothing' in module\n");
    EXPECT_EQ(CapturedErrors([&] { missing->SetupControl(nullptr); }),
              "SketchLed::SetupControl: called with NULL userData\n");
    auto unlinked = MakeControl<SketchLed>("led-green", "");
    EXPECT_EQ(CapturedErrors([&] { unlinked->SetupControl(&rig.module); }), "");
}

// A meter searches fewer places than a lamp: "outPitch" binds to a SketchLed in the test above,
// but here it is reported as not found.
TEST_F(Binding, AMeterFollowsAnLedVariableOnly)
{
    auto meter = MakeControl<SketchMiniLevel>("mini-level-green-positive", "ledClip");
    EXPECT_EQ(CapturedErrors([&] { meter->SetupControl(&rig.module); }), "");
    *rig.module.GetLedValuePointer("ledClip") = 4.0f;
    meter->ControlTimerTick();
    EXPECT_FLOAT_EQ(meter->GetShownValue(), 4.0f);

    auto output = MakeControl<SketchMiniLevel>("mini-level-green-positive", "outPitch");
    EXPECT_EQ(CapturedErrors([&] { output->SetupControl(&rig.module); }),
              "SketchMiniLevel::SetupControl: could not find 'outPitch' in module\n");
    EXPECT_EQ(CapturedErrors([&] { output->SetupControl(nullptr); }),
              "SketchMiniLevel::SetupControl: called with NULL userData\n");
}

// Presses the button once (as a click) and answers the bound variable afterwards.
template <class Button>
float PressOnce(Button& button, float* target)
{
    // Press and release share one point, (5, 5), inside the 16 by 16 bounds the caller sets. The
    // variable is read after the release, so an expected 10 is a value that stays once the click
    // is over, not one held only while the mouse is down.
    button.mouseDown(PressAt(button, 5, 5));
    button.mouseUp(PressAt(button, 5, 5));
    return *target;
}

// What a click does is decided in order: a button input is a gate, then a selector's own values
// count if there are at least two, then the record's values, and with none of these it is a gate
// again. Stepping starts from the variable's current value: "inMode" at 3 goes to 7 within {0, 3,
// 7}, although the record offers {1, 2}.
TEST_F(Binding, APushButtonGatesOrCyclesByItsInputAndItsRecord)
{
    struct Case
    {
        const char* link;
        std::vector<float> values;
        float start;
        float afterPress;
    };
    const Case cases[] = {
        {"inGate", {1.0f, 2.0f}, 0.0f, 10.0f},  // a button input is a gate whatever the record says
        {"inMode", {1.0f, 2.0f}, 3.0f, 7.0f},   // a selector steps through its own values
        {"inSingle", {1.0f, 2.0f}, 1.0f, 2.0f}, // one value of its own: the record's values
        {"inSingle", {}, 0.0f, 10.0f},          // ... and none in the record either: a gate
        {"inLevel", {4.0f, 6.0f}, 4.0f, 6.0f},
    };
    for (const Case& c : cases)
    {
        for (const char* type : {"push-button-green", "push-button-invisible"})
        {
            // The factory returns the SketchControl side of the object, while mouse handling
            // belongs to its MomentaryButton side. Ownership moves across with release and a cross
            // cast, so the button is later deleted through MomentaryButton.
            std::unique_ptr<MomentaryButton> button;
            CapturedErrors([&] {
                button.reset(dynamic_cast<MomentaryButton*>(MakeControl(type, c.link, 0, c.values).release()));
            });
            // The start value is written before binding, so the button finds it in place when it
            // is set up. Each button type rewrites it, which keeps the second run independent of
            // the first one's click.
            float* target = rig.module.GetCVInputValuePointer(c.link);
            *target = c.start;
            // SetupControl belongs to the definition interface, so the same object is cast back
            // for this one call.
            EXPECT_EQ(CapturedErrors([&] { dynamic_cast<SketchControl&>(*button).SetupControl(&rig.module); }), "");
            // Size and visibility are settled before the click, with AdjustBounds after setBounds
            // so that it works on the final size.
            button->setBounds(0, 0, 16, 16);
            button->setVisible(true);
            button->AdjustBounds();
            EXPECT_EQ(PressOnce(*button, target), c.afterPress) << type << " " << c.link;
        }
    }
}

// Both button types find their variable by the same rules, so the prefix of the message is what
// tells a maintainer which class failed.
TEST_F(Binding, APushButtonReportsFailuresUnderItsOwnName)
{
    for (const auto& [type, name] : {std::pair{"push-button-green", "SketchMomentaryButton"},
                                     std::pair{"push-button-invisible", "SketchInvisibleMomentaryButton"}})
    {
        std::unique_ptr<SketchControl> button;
        CapturedErrors([&] { button = MakeControl(type, "inNothing"); });
        EXPECT_EQ(CapturedErrors([&] { button->SetupControl(&rig.module); }),
                  std::string(name) + "::SetupControl: could not find 'inNothing' in module\n");
        EXPECT_EQ(CapturedErrors([&] { button->SetupControl(nullptr); }),
                  std::string(name) + "::SetupControl: called with NULL userData\n");
    }
}

// The button has no picture of its own; a painting function receives the value it follows.
// Snapshots stand in for a window here: each one runs the paint code at once, so every entry in
// the list belongs to one snapshot.
TEST_F(Binding, AnInvisibleButtonRepaintsWithTheValueItFollows)
{
    auto button = MakeControl<SketchInvisibleMomentaryButton>("push-button-invisible", "inMode");
    float* target = rig.module.GetCVInputValuePointer("inMode");
    *target = 3.0f;
    button->SetupControl(&rig.module);
    button->setBounds(0, 0, 20, 20);

    std::vector<float> painted;
    // The list is captured by reference. The function is replaced further down, so it is no longer
    // installed when the list goes out of scope.
    button->SetPainter(
        [&](SketchInvisibleMomentaryButton&, juce::Graphics&, bool, bool, float value) { painted.push_back(value); });
    button->createComponentSnapshot(button->getLocalBounds());
    *target = 7.0f;
    button->ControlTimerTick();
    button->createComponentSnapshot(button->getLocalBounds());
    *target = std::nanf("");
    button->ControlTimerTick(); // unordered: no change
    button->createComponentSnapshot(button->getLocalBounds());
    // The first 3 comes from binding alone, before any tick. The tick then brings 7, and the NaN
    // leaves that 7 in place. A NaN that got through would fail here too, as it equals nothing,
    // not even itself.
    EXPECT_EQ(painted, (std::vector<float>{3.0f, 7.0f, 7.0f}));

    // A failing painting function is reported; the framework's paint never sees the exception.
    button->SetPainter([](SketchInvisibleMomentaryButton&, juce::Graphics&, bool, bool, float) {
        throw std::runtime_error("no brush");
    });
    // The message carries the exception's own text after the method name, which is the only trace
    // of a painter that failed.
    EXPECT_EQ(CapturedErrors([&] { EXPECT_NO_THROW(button->createComponentSnapshot(button->getLocalBounds())); }),
              "SketchInvisibleMomentaryButton::paintButton: no brush\n");

    // Without a painting function it draws nothing at all.
    button->SetPainter({});
    // An empty function is a legal painter. Alpha 0 at (10, 10), the middle of the 20 by 20
    // button, shows that no background is filled in either.
    const juce::Image bare = button->createComponentSnapshot(button->getLocalBounds());
    EXPECT_EQ(bare.getPixelAt(10, 10).getAlpha(), 0);
}

// The display writes its text only when the followed value differs from the one last shown, or
// when its formatter changes. Text set by hand therefore survives ticks until the variable moves.
TEST_F(Binding, ATextDisplayShowsItsInputOrOutputWhenItChanges)
{
    auto display = MakeControl<SketchTextDisplay>("text-display-center", "outPitch");
    float* pitch = rig.module.GetCVOutputValuePointer("outPitch");
    *pitch = 1.5f;
    EXPECT_EQ(CapturedErrors([&] { display->SetupControl(&rig.module); }), "");
    // Binding does not write the text; it is still empty although the variable already holds 1.5.
    // The first tick fills it in.
    EXPECT_EQ(display->getText(), "");
    display->ControlTimerTick();
    EXPECT_EQ(display->getText(), "1.5");

    // A constant value is written once, on the first tick.
    display->SetText("touched");
    display->ControlTimerTick();
    EXPECT_EQ(display->getText(), "touched");

    *pitch = 1.0f / 3.0f;
    display->ControlTimerTick();
    // Without a formatter the number appears with up to six significant digits: a third becomes
    // "0.333333", while 1.5 and 6 get no trailing zeros.
    EXPECT_EQ(display->getText(), "0.333333");

    // A new formatter takes effect at once, without a tick and without a change of value.
    display->SetFormatter(&sharedFormatter<DecibelsLin5VFormatter>);
    EXPECT_EQ(display->getText().toStdString(), sharedFormatter<DecibelsLin5VFormatter>.Format(1.0f / 3.0f, 0.0));

    // A CV input of that name comes first.
    auto input = MakeControl<SketchTextDisplay>("text-display-left", "inLevel");
    *rig.module.GetCVInputValuePointer("inLevel") = 6.0f;
    input->SetupControl(&rig.module);
    input->ControlTimerTick();
    EXPECT_EQ(input->getText(), "6");
}

// A formatter that throws costs one message per attempt and nothing else: the last good text stays
// and the timer callback returns normally.
TEST_F(Binding, AFailingFormatterLeavesTheTextAndTheTick)
{
    // The display is handed this object's address, so it is declared first and outlives the
    // display.
    struct Failing : ValueFormatter
    {
        std::string Format(double, double) const override { throw std::runtime_error("no digits"); }
        float GetWidthInCharacters() const override { return 4.0f; }
    } failing;
    auto display = MakeControl<SketchTextDisplay>("text-display-center", "outPitch");
    display->SetupControl(&rig.module);
    // This tick runs with the default formatting and puts "0" on the display, the text that must
    // survive the failures.
    display->ControlTimerTick();
    *rig.module.GetCVOutputValuePointer("outPitch") = 2.0f;
    // Two attempts, two messages: SetFormatter formats immediately, and the tick tries again
    // because the value has moved from 0 to 2.
    EXPECT_EQ(CapturedErrors([&] {
                  display->SetFormatter(&failing);
                  EXPECT_NO_THROW(display->ControlTimerTick());
              }),
              "SketchTextDisplay: no digits\nSketchTextDisplay: no digits\n");
    EXPECT_EQ(display->getText(), "0");
}

// Unlike the lamp, meter and buttons, a display whose name is not found reports nothing; only a
// null module does.
TEST_F(Binding, ATextDisplayBoundToNothingStaysEmptyAndSilent)
{
    auto display = MakeControl<SketchTextDisplay>("text-display-right", "outNothing");
    EXPECT_EQ(CapturedErrors([&] {
                  display->SetupControl(&rig.module);
                  display->ControlTimerTick();
                  display->SetText("old");
                  display->SetFormatter(&sharedFormatter<DecibelsLin5VFormatter>);
              }),
              "");
    // The "old" text is gone: with no variable to format, setting a formatter empties the display.
    EXPECT_EQ(display->getText(), "");
    EXPECT_EQ(CapturedErrors([&] { display->SetupControl(nullptr); }),
              "SketchTextDisplay::SetupControl: called with NULL userData\n");
}

// The factory hands out a raw pointer that the caller owns, and callers know only the
// SketchControl base. Deleting through it must run the destructor of the full type, component side
// included, so the base needs a virtual destructor.
TEST_F(Binding, DeletingThroughTheDefinitionInterfaceFreesTheWholeControl)
{
    // Run under the address sanitizer, a partial delete shows as a leak or a mismatched free.
    for (const char* type : {"2x-effect-knob", "jack-grey", "led-2d", "mini-level-red-negative",
                             "push-button-invisible", "white-key", "text-display-left", "placeholder"})
    {
        SketchControl* control = nullptr;
        CapturedErrors([&] { control = GUIDefinitionLoader::CreateControl(type, nullptr); });
        // Stops the test on a null control, since deleting null would pass without checking
        // anything.
        ASSERT_NE(control, nullptr) << type;
        delete control;
    }
}

} // namespace
} // namespace VoltariumGUI::Testing
