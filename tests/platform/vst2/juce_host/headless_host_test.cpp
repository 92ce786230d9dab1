// JUCE's VST hosting loads the test synth on a machine without a display.

#include "platform/vst2/juce_host/juce_vst2_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "headless_display.h"

namespace kx4::vst2::testing
{
namespace
{

class HeadlessJuceHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        ASSERT_NE(display, nullptr);
        ASSERT_STREQ(display, kDisplayNobodyServes);
    }

    juce::ScopedJuceInitialiser_GUI juce_;
};

TEST_F(HeadlessJuceHost, ReadsTheIdentityOfThePlugIn)
{
    const auto types = scanTestSynth();
    ASSERT_EQ(types.size(), 1);
    const juce::PluginDescription& description = *types[0];
    EXPECT_EQ(description.descriptiveName, test::kTestSynthName); // JUCE takes `name` from the file
    EXPECT_EQ(description.manufacturerName, test::kTestSynthVendor);
    EXPECT_EQ(description.deprecatedUid, test::kTestSynthId);
    EXPECT_TRUE(description.isInstrument);

    juce::String error;
    auto synth = loadTestSynth(error);
    ASSERT_NE(synth, nullptr) << error;
    EXPECT_EQ(synth->getName(), test::kTestSynthName);
    EXPECT_EQ(synth->getTotalNumInputChannels(), 0);
    EXPECT_EQ(synth->getTotalNumOutputChannels(), 2);
    ASSERT_EQ(synth->getParameters().size(), test::kTestSynthParameterCount);
    EXPECT_EQ(synth->getParameters()[test::kGainParameter]->getName(32), "Gain");
    EXPECT_EQ(synth->getParameters()[test::kTuneParameter]->getName(32), "Tune");
}

TEST_F(HeadlessJuceHost, RendersANoteFromMidi)
{
    constexpr int kBlock = 512;
    juce::String error;
    auto synth = loadTestSynth(error, 44100.0, kBlock);
    ASSERT_NE(synth, nullptr) << error;
    synth->prepareToPlay(44100.0, kBlock);

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(127)), 0);
    synth->processBlock(buffer, midi);

    // 440 Hz at gain 0.5: RMS 0.354 and about 10 sign changes in 512 frames.
    EXPECT_NEAR(buffer.getRMSLevel(0, 0, kBlock), 0.354f, 0.01f);
    int crossings = 0;
    const float* left = buffer.getReadPointer(0);
    for (int i = 1; i < kBlock; ++i)
    {
        crossings += (left[i - 1] < 0.0f) != (left[i] < 0.0f) ? 1 : 0;
    }
    EXPECT_NEAR(crossings, 10, 1);

    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(1, 69), 0);
    synth->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, kBlock), 0.0f);
    synth->releaseResources();
}

TEST_F(HeadlessJuceHost, PlugInRunsItsOwnJuce)
{
    juce::String error;
    auto synth = loadTestSynth(error);
    ASSERT_NE(synth, nullptr) << error;

    const auto plugInMessageManager = probe(*synth, test::kMessageManager);
    EXPECT_NE(plugInMessageManager, 0);
    EXPECT_NE(plugInMessageManager, reinterpret_cast<VstIntPtr>(juce::MessageManager::getInstance()));
    // This thread is the host's message thread but not the plug-in's, and the host never runs its loop here:
    // the plug-in's messages are delivered by its own thread.
    EXPECT_EQ(probe(*synth, test::kCallerIsMessageThread), 0);
    EXPECT_GE(waitForProbe(*synth, test::kMessagesDispatched, 1), 1);
}

TEST_F(HeadlessJuceHost, EditorRefusesToOpenWithoutADisplay)
{
    juce::String error;
    auto synth = loadTestSynth(error);
    ASSERT_NE(synth, nullptr) << error;

    EXPECT_EQ(dispatchTo(*synth, effEditOpen, 0, 0, reinterpret_cast<void*>(VstIntPtr{0x400001})), 0);
    // The loop went back to the plug-in's own thread.
    ASSERT_GE(waitForProbe(*synth, test::kMessagesDispatched, 1), 1);
    const auto before = probe(*synth, test::kMessagesDispatched);
    EXPECT_EQ(probe(*synth, test::kPostMessage), 1);
    EXPECT_GE(waitForProbe(*synth, test::kMessagesDispatched, before + 1), before + 1);
}

} // namespace
} // namespace kx4::vst2::testing
