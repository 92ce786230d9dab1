#pragma once

// An audio device without a sound card: a thread of its own asks for a block of output at the pace a sound card
// would, and keeps the loudness of what it got instead of playing it. With it the standalone program plays (and
// can be tested) on a machine that has neither audio hardware nor a JACK server.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace orx
{

/** The type name of the device family, as the set-up dialog and the settings file show it. */
inline constexpr const char* kOfflineDeviceTypeName = "Offline";
/** The one output device of that family. */
inline constexpr const char* kOfflineDeviceName = "Offline";

/** Two output channels and no inputs; 44.1 to 96 kHz; blocks of 64 to 2048 frames (48 kHz and 256 by default).

    start() runs the callback on the device's thread, one block per block length of real time; a thread that
    falls behind (a stalled machine) goes on from the present instead of hurrying to catch up. Every block is
    measured: the capture (peak, frames, non-finite samples) is what a test reads in place of a loudspeaker.

    Message thread: open, close, start, stop and the set-up queries. Device thread: the callback. The capture may
    be read from any thread. */
class OfflineAudioIODevice final : public juce::AudioIODevice
{
public:
    OfflineAudioIODevice();
    ~OfflineAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    /** Takes the nearest available rate and size (the defaults for 0 or less) and the first two outputs asked
        for; inputs are ignored. Never fails. */
    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                      double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;

    /** Does nothing while the device is closed or for a null callback. Another running callback is stopped
        first. */
    void start(juce::AudioIODeviceCallback* callback) override;
    /** Returns once the thread has ended, after telling the callback that it stopped. */
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

    // ---- The capture ---------------------------------------------------------------------------------------------

    /** The largest absolute sample value since the last reset (non-finite samples left out). */
    float getCapturedPeak() const noexcept { return capturedPeak.load(); }
    /** Frames the callback has filled since the device was opened. */
    std::int64_t getRenderedFrames() const noexcept { return renderedFrames.load(); }
    /** Whether a NaN or infinity came out since the last reset. */
    bool hasCapturedNonFinite() const noexcept { return capturedNonFinite.load(); }
    void resetCapture() noexcept;

private:
    void run() noexcept;
    /** Device thread: one block from the callback, measured. */
    void renderBlock() noexcept;

    double sampleRate = 48000.0;
    int bufferSize = 256;
    juce::BigInteger activeOutputs;
    bool opened = false;

    /** Sized by open(): one channel per active output. */
    juce::AudioBuffer<float> block;
    juce::HeapBlock<float*> channelPointers;

    /** Set before the thread starts and cleared after it ended, so the thread reads it without a lock. */
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
    std::atomic<bool> stopRequested{false};

    std::atomic<float> capturedPeak{0.0f};
    std::atomic<std::int64_t> renderedFrames{0};
    std::atomic<bool> capturedNonFinite{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OfflineAudioIODevice)
};

/** The device family "Offline", with its single device "Offline". */
class OfflineAudioIODeviceType final : public juce::AudioIODeviceType
{
public:
    OfflineAudioIODeviceType();

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    /** The device for the name "Offline" (either argument may carry it); null for any other. */
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;
};

/** Lets the device manager offer the "Offline" family after the system's own ones (which it makes first, so that
    its default device stays the system's). Adds it once. */
void addOfflineDeviceType(juce::AudioDeviceManager& deviceManager);

/** Lets the device manager offer the "Offline" family alone, for a start on it: the system's families (ALSA,
    JACK) are then neither made nor asked for their devices, which a machine without them answers with errors on
    the terminal. Call it before anything asks the manager for its families. */
void addOfflineDeviceTypeAlone(juce::AudioDeviceManager& deviceManager);

/** Adds the system's families that the manager does not offer yet, after addOfflineDeviceTypeAlone; the set-up
    dialog needs them. Does nothing when they are there. */
void addSystemDeviceTypes(juce::AudioDeviceManager& deviceManager);

} // namespace orx
