// A host parameter whose definition mirrors its range around the middle, as JUCE's VST hosting shows it: the
// synth plug-in with a stand-in instance script that defines its last parameter as 0 to 12, bipolar.

#include "juce_hosted_plugin.h"

#include <gtest/gtest.h>

#include <string>

namespace vst2_adapter_test
{
namespace
{

const Build kBipolarBuild{"synth with a bipolar parameter", VOLTARIUM_KX4_VST_SYNTH_BIPOLAR_TEST, false};

TEST(JuceHostBipolar, TheHostShowsTheMirroredValueOfABipolarParameter)
{
    JuceHostSession session;
    auto instance = LoadWithJuce(kBipolarBuild, 48000.0, 512);
    ASSERT_NE(instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_FALSE(parameters.isEmpty());
    juce::AudioProcessorParameter& offset = *parameters.getLast();
    EXPECT_EQ(offset.getName(64), "Offset");

    // Normalised 0 .. 0.5 .. 1 reads -12 .. 0 .. 12; the plain value's sign shows.
    struct Case
    {
        float normalised;
        std::string text;
    };
    for (const Case& c : {Case{0.0f, "-12.00"}, Case{0.25f, "-6.00"}, Case{0.5f, "0.00"}, Case{0.75f, "6.00"},
                          Case{1.0f, "12.00"}})
    {
        offset.setValueNotifyingHost(c.normalised);
        EXPECT_EQ(offset.getCurrentValueAsText().toStdString(), c.text) << c.normalised;
    }
    // A parameter of the product's own stays unipolar: Macro 1 at a quarter reads a positive value.
    parameters[0]->setValueNotifyingHost(0.25f);
    EXPECT_NE(parameters[0]->getCurrentValueAsText().toStdString().rfind('-', 0), 0u);
    instance->releaseResources();
}

} // namespace
} // namespace vst2_adapter_test
