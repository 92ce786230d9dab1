/*
 * Checks how a knob made from a definition record takes its range, default, taper, steps and value
 * bubble from the module input it is linked to. The record's mod number selects the target: 0
 * binds the port's own value or an audio input's attenuator, and a higher number binds the amount
 * of one of its modulation slots. Bound knobs share the variable with the module, so tests compare
 * pointers as well as values. The last test needs no binding and drives the knob's setters through
 * the SketchControl interface.
 */
#include "gui/sketch/panel_test_module.h"

#include "gui/bubble/value_bubble.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/sketch/sketch_control_knob.h"

#include <gtest/gtest.h>

#include <optional>

namespace VoltariumGUI::Testing
{
namespace
{

// Same lifetime rule as for any bound control: the rig must outlive the knobs, which hold pointers
// into its module. Bind returns them to locals of the test body, so they are gone first.
struct KnobBinding : ::testing::Test
{
    // Without an errors argument, binding must be silent and any output fails the test. With one,
    // the text is handed over unchecked and the caller has to compare it.
    std::unique_ptr<SketchControlKnob> Bind(const std::string& link, int mod = 0, std::string* errors = nullptr)
    {
        // The id differs from every link on purpose: messages that quote 'theKnob' show that the
        // control's id is reported, not the name searched for.
        auto knob = MakeControl<SketchControlKnob>("2x-knob-modern", link, mod, {}, "theKnob");
        const std::string written = CapturedErrors([&] { knob->SetupControl(&rig.module); });
        if (errors != nullptr)
            *errors = written;
        else
            EXPECT_EQ(written, "") << link;
        return knob;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    PanelTestRig rig;
};

// Declared ranges are taken over as they are, and a default exists only if the declaration gave
// one. For "inFree" the current value picks a range that contains it: 1 fits in -5 to 5, 7 needs 0
// to 10, and 23 stretches the upper end to 23. Negative values mirror this, -6 giving -10 to 0 and
// -12 giving -12 to 0.
TEST_F(KnobBinding, APortKnobTakesRangeDefaultAndTaperFromTheInput)
{
    struct Case
    {
        const char* link;
        float current;
        double minimum, maximum;
        std::optional<double> defaultValue;
        int taper;
    };
    const Case cases[] = {
        {"inLevel", 2.0f, 0.0, 10.0, 5.0, 0},
        {"inDrive", 0.0f, 0.0, 10.0, std::nullopt, 1},
        {"inBalance", 0.0f, -5.0, 5.0, 0.0, 5},
        // Without a declared range the module's value decides.
        {"inFree", 1.0f, -5.0, 5.0, std::nullopt, 0},
        {"inFree", 7.0f, 0.0, 10.0, std::nullopt, 0},
        {"inFree", 23.0f, 0.0, 23.0, std::nullopt, 0},
        {"inFree", -12.0f, -12.0, 0.0, std::nullopt, 0},
        {"inFree", -6.0f, -10.0, 0.0, std::nullopt, 0},
    };
    for (const Case& c : cases)
    {
        // Written before Bind, because an undeclared range is chosen from the value found during
        // setup; a later write would come too late to influence it.
        float* value = rig.module.GetCVInputValuePointer(c.link);
        *value = c.current;
        const auto knob = Bind(c.link);
        EXPECT_EQ(knob->GetAutomatedValue(), value) << c.link;
        EXPECT_DOUBLE_EQ(knob->GetMinimum(), c.minimum) << c.link << " " << c.current;
        EXPECT_DOUBLE_EQ(knob->GetMaximum(), c.maximum) << c.link << " " << c.current;
        EXPECT_EQ(knob->HasDefault(), c.defaultValue.has_value()) << c.link;
        if (c.defaultValue)
        {
            EXPECT_DOUBLE_EQ(knob->GetDefaultValue(), *c.defaultValue) << c.link;
        }
        EXPECT_EQ(knob->GetTaper(), c.taper) << c.link;
        EXPECT_NEAR(knob->GetValue(), c.current, 1e-5) << c.link;
    }
}

// Writing to the knob reaches the module directly. The other way round the knob has to be told to
// reread the variable through UpdateFromAutomation.
TEST_F(KnobBinding, TheKnobWritesAndFollowsTheModuleValue)
{
    const auto knob = Bind("inLevel");
    knob->SetValue(7.5);
    EXPECT_FLOAT_EQ(*rig.module.GetCVInputValuePointer("inLevel"), 7.5f);
    *rig.module.GetCVInputValuePointer("inLevel") = 2.5f;
    knob->UpdateFromAutomation(false);
    EXPECT_NEAR(knob->GetValue(), 2.5, 1e-6);
}

// The amount can invert its source, so the range is symmetric around a default of 0. The record
// counts amounts from 1 while the slot array counts from 0, so mod 2 means slots[1].
TEST_F(KnobBinding, AModulationAmountKnobIsAnAttenuverter)
{
    auto& desc = *rig.module.GetVarInputDesc("inLevel");
    const auto knob = Bind("inLevel", 2);
    EXPECT_EQ(knob->GetAutomatedValue(), &desc.slots[1].amount);
    EXPECT_DOUBLE_EQ(knob->GetMinimum(), -5.0);
    EXPECT_DOUBLE_EQ(knob->GetMaximum(), 5.0);
    EXPECT_TRUE(knob->HasDefault());
    EXPECT_DOUBLE_EQ(knob->GetDefaultValue(), 0.0);
    EXPECT_EQ(knob->GetTaper(), 6);
    // 0.005 is one step in 200 of the whole range and 0.00005 one in 20000. The drag distance per
    // step is 450 * 0.005 = 2.25 points.
    EXPECT_DOUBLE_EQ(knob->GetNormalIncrement(), 0.005);
    EXPECT_DOUBLE_EQ(knob->GetFineIncrement(), 0.00005);
    EXPECT_DOUBLE_EQ(knob->GetPointsPerStep(), 450 * 0.005);

    // One line, in the high-resolution percent format.
    ASSERT_NE(knob->GetBubble(), nullptr);
    // The two arguments belong together: 2.5 lies at (2.5 + 5) / 10 = 0.75 of the range.
    knob->GetBubble()->UpdateText(2.5, 0.75);
    using Percent = PercentFormatterHighRes<nd4::units::LinearScale<5, 1>>;
    EXPECT_EQ(knob->GetBubble()->GetText(), sharedFormatter<Percent>.Format(2.5, 0.75));

    // A unipolar input's amounts run from 0 to 5 without a default.
    const auto unipolar = Bind("inAmount", 1);
    EXPECT_DOUBLE_EQ(unipolar->GetMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(unipolar->GetMaximum(), 5.0);
    EXPECT_FALSE(unipolar->HasDefault());
}

// An input has four amounts, so mod 5 finds no variable. Range, default and taper do not depend on
// the slot, and the knob still gets its attenuverter settings with a null value pointer.
TEST_F(KnobBinding, AnAmountBeyondTheFourthIsReportedButStillSetUp)
{
    std::string errors;
    const auto knob = Bind("inLevel", 5, &errors);
    EXPECT_EQ(errors, "SketchControlKnob::SetupControl: could not find 'theKnob' in module.\n");
    EXPECT_EQ(knob->GetAutomatedValue(), nullptr);
    EXPECT_TRUE(knob->HasDefault());
    EXPECT_DOUBLE_EQ(knob->GetDefaultValue(), 0.0);
    EXPECT_EQ(knob->GetTaper(), 6);
}

// An audio input has no value to set, so mod 0 binds its attenuator instead.
TEST_F(KnobBinding, AnAudioInputKnobEditsItsAttenuator)
{
    float* attenuator = rig.module.GetAudioInputAttenuatorPointer("inAudio");
    *attenuator = 5.0f;
    const auto knob = Bind("inAudio");
    EXPECT_EQ(knob->GetAutomatedValue(), attenuator);
    EXPECT_DOUBLE_EQ(knob->GetMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(knob->GetMaximum(), 5.0);
    EXPECT_FALSE(knob->HasDefault());
    EXPECT_EQ(knob->GetTaper(), 1);
    ASSERT_NE(knob->GetBubble(), nullptr);
    // 2.5 is halfway through 0 to 5, hence 0.5. The bubble must begin with the percent text and
    // also contain the decibel text.
    knob->GetBubble()->UpdateText(2.5, 0.5);
    const std::string text = knob->GetBubble()->GetText();
    using Percent = PercentFormatter<nd4::units::LinearScale<5, 1>>;
    EXPECT_EQ(text.find(sharedFormatter<Percent>.Format(2.5, 0.5)), 0u) << text;
    EXPECT_NE(text.find(sharedFormatter<DecibelsLin5VFormatter>.Format(2.5, 0.5)), std::string::npos) << text;
}

// An unknown name is reported; an empty link is not, as the silent form of Bind confirms.
TEST_F(KnobBinding, FailuresAreReportedAndLeaveTheKnobUnbound)
{
    std::string errors;
    const auto missing = Bind("inNothing", 0, &errors);
    EXPECT_EQ(errors, "SketchControlKnob::SetupControl: could not find 'theKnob' in module.\n");
    EXPECT_EQ(missing->GetAutomatedValue(), nullptr);
    EXPECT_EQ(missing->GetTaper(), 0);

    const auto unlinked = Bind("");
    EXPECT_EQ(unlinked->GetAutomatedValue(), nullptr);

    // Made without Bind, which would pass the rig's module and could not test a null one.
    auto orphan = MakeControl<SketchControlKnob>("2x-knob-modern", "inLevel");
    EXPECT_EQ(CapturedErrors([&] { orphan->SetupControl(nullptr); }),
              "SketchControlKnob::SetupControl: called with NULL userData\n");
}

// Each setter is called through the base reference, so the test also proves that the knob
// overrides them and returns itself for chaining. The order matters: SetValueIncrement divides by
// the range in force at that moment.
TEST_F(KnobBinding, TheSettersReachTheKnobAndChain)
{
    auto knob = MakeControl<SketchControlKnob>("3x-knob-vintage", "");
    SketchControl& control = *knob;
    EXPECT_EQ(&control.SetRange(-10.0, 10.0, 2.0).SetTaper(5).SetDivision(200.0, 20000.0), &control);
    EXPECT_DOUBLE_EQ(knob->GetMinimum(), -10.0);
    EXPECT_DOUBLE_EQ(knob->GetMaximum(), 10.0);
    EXPECT_DOUBLE_EQ(knob->GetDefaultValue(), 2.0);
    EXPECT_EQ(knob->GetTaper(), 5);
    EXPECT_DOUBLE_EQ(knob->GetNormalIncrement(), 0.005);
    EXPECT_DOUBLE_EQ(knob->GetFineIncrement(), 0.00005);

    // No fine count: the value model's own fine step, 0.05 of the normal one.
    control.SetDivision(100.0, 0.0);
    EXPECT_DOUBLE_EQ(knob->GetNormalIncrement(), 0.01);
    EXPECT_DOUBLE_EQ(knob->GetFineIncrement(), 0.0005);

    // Volts become fractions of -10 to 10: 1 / 20 = 0.05 and 0.1 / 20 = 0.005.
    control.SetValueIncrement(1.0, 0.1); // of a 20-volt range
    EXPECT_DOUBLE_EQ(knob->GetNormalIncrement(), 0.05);
    EXPECT_DOUBLE_EQ(knob->GetFineIncrement(), 0.005);

    control.SetQuantizationStep(0.5);
    EXPECT_DOUBLE_EQ(knob->GetQuantizationStep(), 0.5);

    control.SetRange(0.0, 1.0);
    EXPECT_DOUBLE_EQ(knob->GetMaximum(), 1.0);

    control.SetupBubble(&sharedFormatter<DecibelsLin5VFormatter>, nullptr, nullptr);
    EXPECT_NE(knob->GetBubble(), nullptr);

    // SetFormatter is the exception among these setters: the knob leaves it to the reporting
    // default and shows its values through the bubble.
    EXPECT_EQ(CapturedErrors([&] { EXPECT_EQ(&control.SetFormatter(nullptr), &control); }),
              "SketchControl: called unimplemented SetFormatter\n");
}

} // namespace
} // namespace VoltariumGUI::Testing
