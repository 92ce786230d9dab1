// The sound-card-free device on its own: what open() makes of a set-up, the pace of its thread, and a clean stop.

#include "standalone/offline_audio_device.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{

/** Writes a constant (or NaN) into every channel and counts what the device tells it. */
struct ConstantSource final : juce::AudioIODeviceCallback
{
    // Runs on the device's thread while the test reads the results from its own, which is why the
    // fields are atomics.
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int channels,
                                          int frames, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = value.load();
        lastChannels = channels;
        // Raised last, so a test that sees the new count also sees this block's channel count.
        ++blocks;
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { ++started; }
    void audioDeviceStopped() override { ++stopped; }

    // Read afresh for each sample, so a new value can take effect in the middle of a block.
    std::atomic<float> value{0.25f};
    std::atomic<int> blocks{0};
    // Stays -1 until the first block, which tells "never called" from "called with no channels".
    std::atomic<int> lastChannels{-1};
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
};

struct SetupCase
{
    // A rate or size of zero or below asks for the default, as the first and last cases show.
    double rate;
    int size;
    int outputs; // bit mask
    double expectedRate;
    int expectedSize;
    int expectedOutputs;
};

TEST(OfflineDevice, OpenTakesTheNearestRateAndSizeAndAtMostTwoOutputs)
{
    const SetupCase cases[] = {
        {0.0, 0, 0b11, 48000.0, 256, 0b11},       // the defaults
        {44100.0, 512, 0b11, 44100.0, 512, 0b11}, // offered as asked
        {44000.0, 300, 0b01, 44100.0, 256, 0b01}, // nearest, one channel
        {192000.0, 100000, 0b1111, 96000.0, 2048, 0b11},
        {-1.0, -5, 0b1100, 48000.0, 256, 0b00}, // outputs it does not have
    };
    for (const SetupCase& c : cases)
    {
        orx::OfflineAudioIODevice device;
        // An empty string means success, even for a mask with no usable bit: 0b1100 opens with no
        // outputs, while 0b1111 is cut to 0b11. A size of 300 becomes 256, 44 away, rather than
        // 512, 212 away.
        EXPECT_EQ(device.open({}, juce::BigInteger(c.outputs), c.rate, c.size), "");
        EXPECT_TRUE(device.isOpen());
        EXPECT_EQ(device.getCurrentSampleRate(), c.expectedRate) << c.rate;
        EXPECT_EQ(device.getCurrentBufferSizeSamples(), c.expectedSize) << c.size;
        EXPECT_EQ(device.getActiveOutputChannels(), juce::BigInteger(c.expectedOutputs)) << c.outputs;
        EXPECT_TRUE(device.getActiveInputChannels().isZero());
    }
}

TEST(OfflineDevice, ItsThreadKeepsRealTimeCapturesTheOutputAndStopsCleanly)
{
    orx::OfflineAudioIODevice device;
    ConstantSource source;
    device.start(&source); // closed: nothing happens
    EXPECT_FALSE(device.isPlaying());
    ASSERT_EQ(device.open({}, juce::BigInteger(0b11), 48000.0, 256), "");

    // Taken before start(), so the measured time covers the whole run and the upper bound holds.
    // For exactly half a second the bounds are 24512 and 7200 frames.
    const auto began = std::chrono::steady_clock::now();
    device.start(&source);
    EXPECT_TRUE(device.isPlaying());
    // Checked without waiting: the callback must hear of the start before start() returns. A count
    // of 1 also shows that the call on the closed device told it nothing.
    EXPECT_EQ(source.started.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto frames = static_cast<double>(device.getRenderedFrames());
    // Never ahead of real time (by more than the block it starts with); behind only on a stalled machine.
    EXPECT_LE(frames, seconds * 48000.0 + 2 * 256);
    EXPECT_GE(frames, 0.3 * seconds * 48000.0);
    EXPECT_EQ(source.lastChannels.load(), 2);
    EXPECT_FLOAT_EQ(device.getCapturedPeak(), 0.25f);
    EXPECT_FALSE(device.hasCapturedNonFinite());

    // Set before the reset: the other way round, a whole block of 0.25 could be captured after it
    // and spoil the peak.
    source.value = std::numeric_limits<float>::quiet_NaN();
    device.resetCapture();
    const int seen = source.blocks.load();
    // The count rises inside the callback, before the device can look at what was written. The
    // second new block shows that the device is done with the first.
    while (source.blocks.load() < seen + 2)
        std::this_thread::yield();
    EXPECT_TRUE(device.hasCapturedNonFinite());
    EXPECT_EQ(device.getCapturedPeak(), 0.0f); // NaN is flagged, not measured

    device.stop();
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(source.stopped.load(), 1);
    const int afterStop = source.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Blocks of 256 frames at 48000 Hz last about 5.3 ms, so a thread still running would have
    // added about nine.
    EXPECT_EQ(source.blocks.load(), afterStop);

    // Starting again works, and closing stops it once more.
    device.start(&source);
    EXPECT_EQ(source.started.load(), 2);
    // Closed while playing: source is declared after device and so destroyed first, and must no
    // longer be called by then.
    device.close();
    EXPECT_EQ(source.stopped.load(), 2);
    EXPECT_FALSE(device.isOpen());
}

TEST(OfflineDevice, TheManagerOffersItAfterTheSystemFamiliesOnce)
{
    const juce::ScopedJuceInitialiser_GUI gui; // the manager's change messages
    juce::AudioDeviceManager manager;
    orx::addOfflineDeviceType(manager);
    orx::addOfflineDeviceType(manager);
    int found = 0;
    for (const juce::AudioIODeviceType* type : manager.getAvailableDeviceTypes())
        found += type->getTypeName() == orx::kOfflineDeviceTypeName ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(manager.getAvailableDeviceTypes().getLast()->getTypeName(), orx::kOfflineDeviceTypeName);

    orx::OfflineAudioIODeviceType type;
    EXPECT_EQ(type.getDeviceNames(false), juce::StringArray{orx::kOfflineDeviceName});
    // The caller owns what createDevice() returns; a name the type does not list gives null.
    EXPECT_EQ(std::unique_ptr<juce::AudioIODevice>(type.createDevice("hw:0", "")), nullptr);
    std::unique_ptr<juce::AudioIODevice> device(type.createDevice(orx::kOfflineDeviceName, ""));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(type.getIndexOfDevice(device.get(), false), 0);
}

} // namespace
