// The host's display of a parameter value: stepped values, value names picked by rounding or by equal shares, the
// list index clamped whatever value the host stored, "N/A" beyond the parameters, and the formatter otherwise.

#include "product_common/vst2_adapter/parameter_display.h"

#include "parameters/multi_parameter_storage_private.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

class ParameterDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storage.Resize(4);
        storage.DefineParameter(0, "Four", 0.0f, 3.0f, 0.0f, true, true, nullptr, 1.0f, {"A", "B", "C", "D"});
        storage.DefineParameter(1, "Three", 0.0f, 3.0f, 0.0f, true, true, nullptr, 1.0f, {"X", "Y", "Z"});
        storage.DefineParameter(2, "Steps", 1.0f, 4.0f, 1.0f, true, true, nullptr, 1.0f, {});
        storage.DefineParameter(3, "Level", 0.0f, 10.0f, 5.0f, false, true, nullptr, 1.0f, {});
    }

    std::string Show(std::uint64_t index, float normalised)
    {
        char text[8];
        FormatParameterDisplay(storage, index, normalised, text, sizeof text);
        return text;
    }

    MultiParameterStoragePrivate storage;
};

TEST_F(ParameterDisplay, SteppedValuesShowTheirNames)
{
    const struct
    {
        std::uint64_t index;
        float normalised;
        const char* shown;
    } cases[] = {
        // Four names over 0..3: one name per step.
        {0, 0.0f, "A"}, {0, 0.24f, "A"}, {0, 0.25f, "B"}, {0, 0.6f, "C"}, {0, 1.0f, "D"},
        // Three names over 0..3: equal shares of the range, the top step clamped to the last name.
        {1, 0.0f, "X"}, {1, 0.3f, "Y"}, {1, 0.55f, "Z"}, {1, 1.0f, "Z"},
        // Host values outside 0..1 stay within the list.
        {0, -4.0f, "A"}, {0, 9.0f, "D"}, {1, -0.5f, "X"}, {1, 30.0f, "Z"}, {0, NAN, "A"}, {1, INFINITY, "Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.index, c.normalised), c.shown) << c.index << " at " << c.normalised;
}

TEST_F(ParameterDisplay, OtherParametersGoThroughTheirFormatter)
{
    char expected[8];
    storage.GetDefinition(2)->GetFormatter().valueToText(3.0, 1.0, 4.0, 1.0, expected, sizeof expected);
    EXPECT_EQ(Show(2, 0.6f), expected); // stepped without names: step 2 of 1..4
    storage.GetDefinition(3)->GetFormatter().valueToText(5.0, 0.0, 10.0, 5.0, expected, sizeof expected);
    EXPECT_EQ(Show(3, 0.5f), expected);
    EXPECT_EQ(Show(4, 0.5f), "N/A");
}

TEST_F(ParameterDisplay, BipolarParametersShowTheMirroredValue)
{
    // Stepped without names: the steps run from -4 to 4, nine of them.
    storage.DefineParameter(2, "Steps", 1.0f, 4.0f, 1.0f, true, true, nullptr, 1.0f, {}, true);
    storage.DefineParameter(3, "Level", 0.0f, 10.0f, 5.0f, false, true, nullptr, 1.0f, {}, true);
    char expected[8];
    storage.GetDefinition(2)->GetFormatter().valueToText(-4.0, 1.0, 4.0, 1.0, expected, sizeof expected);
    EXPECT_EQ(Show(2, 0.0f), expected);
    storage.GetDefinition(2)->GetFormatter().valueToText(0.0, 1.0, 4.0, 1.0, expected, sizeof expected);
    EXPECT_EQ(Show(2, 0.5f), expected);
    storage.GetDefinition(3)->GetFormatter().valueToText(-5.0, 0.0, 10.0, 5.0, expected, sizeof expected);
    EXPECT_EQ(Show(3, 0.25f), expected);
    EXPECT_EQ(std::string(expected).find('-'), 0u) << expected;
}

TEST_F(ParameterDisplay, DescribedParametersShowTheirUnitsValue)
{
    HostFace gain;
    gain.described = true;
    gain.unit = "dB";
    gain.scale.minimum = -80.0f;
    gain.scale.maximum = static_cast<float>(20.0 * std::log10(4.0));
    gain.scale.taper = kx4::parameters::Taper::faderDecibels;
    storage.DefineParameter(3, "Gain", 0.0f, 1.0f, 0.5f, false, true, nullptr, 1.0f, {}, false, gain);
    HostFace tempo;
    tempo.described = true;
    tempo.scale.minimum = 5.0f;
    tempo.scale.maximum = 500.0f;
    tempo.scale.taper = kx4::parameters::Taper::logarithmic;
    storage.DefineParameter(2, "Tempo", 0.0f, 1.0f, 0.5f, false, true, nullptr, 1.0f, {}, false, tempo);
    HostFace division;
    division.described = true;
    division.scale.maximum = 2.0f;
    division.scale.steps = 3;
    division.valueNames = {"1/4", "1/8", "1/16"};
    storage.DefineParameter(1, "Division", 0.0f, 1.0f, 0.5f, false, true, nullptr, 1.0f, {}, false, division);
    const struct
    {
        std::uint64_t index;
        float normalised;
        const char* shown;
    } cases[] = {
        {3, 0.5f, "0.00"},   // unity, never "-0.00"
        {3, 0.0f, "-inf"},   // the fader's floor
        {3, 0.25f, "-12.0"}, // a quarter of the travel: a sixteenth of the top amplitude
        {3, 1.0f, "12.0"},   // fewer decimals from 10 up
        {2, 0.5f, "50.0"},   // the middle of 5..500 BPM on a logarithmic taper
        {2, 1.0f, "500.0"},  // one decimal from 100 up
        {1, 0.5f, "1/8"},    // the step the engine plays
        {1, 0.7f, "1/16"},   // the top share
        {1, NAN, "1/4"},     // not a number: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.index, c.normalised), c.shown) << c.index << " at " << c.normalised;
}

TEST_F(ParameterDisplay, NamesAreCutToTheHostsField)
{
    storage.DefineParameter(0, "Long", 0.0f, 1.0f, 0.0f, true, true, nullptr, 1.0f, {"Sawtooth wave", "Square"});
    EXPECT_EQ(Show(0, 0.0f), "Sawtoot");
    EXPECT_EQ(Show(0, 1.0f), "Square");
}

} // namespace
