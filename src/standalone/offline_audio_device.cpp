/*
 * Plays a callback without sound hardware and measures what it produces. open() fixes the rate,
 * block size and buffers, start() launches a thread in which run() paces renderBlock(), and stop()
 * joins that thread before the callback is let go. The plain fields the thread reads change only
 * while no thread runs; the stop flag and the captured values are atomics, since other threads
 * touch them during playback. The device type creates the device, and the free functions at the
 * end register it with a device manager, beside the system's families or ahead of them.
 */
#include "standalone/offline_audio_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orx
{
namespace
{

constexpr int kOutputChannels = 2;
constexpr double kDefaultSampleRate = 48000.0;
constexpr int kDefaultBufferSize = 256;
const double kSampleRates[] = {44100.0, 48000.0, 88200.0, 96000.0};
const int kBufferSizes[] = {64, 128, 256, 512, 1024, 2048};
/** Blocks the thread may lag behind real time before it gives up catching up. */
constexpr int kMaxLagBlocks = 4;

// The comparison is strict, so a tie keeps the earlier entry: a wanted size of 192 is 64 away from
// both 128 and 256 and gives 128.
template <typename T, std::size_t N>
T nearest(const T (&values)[N], double wanted)
{
    T best = values[0];
    for (const T value : values)
        if (std::abs(static_cast<double>(value) - wanted) < std::abs(static_cast<double>(best) - wanted))
            best = value;
    return best;
}

} // namespace

OfflineAudioIODevice::OfflineAudioIODevice() : juce::AudioIODevice(kOfflineDeviceName, kOfflineDeviceTypeName) {}

OfflineAudioIODevice::~OfflineAudioIODevice()
{
    // The thread works on this object's members and must have ended before they go; destroying a
    // joinable std::thread would also terminate the program.
    close();
}

juce::StringArray OfflineAudioIODevice::getOutputChannelNames()
{
    return {"Output 1", "Output 2"};
}

juce::StringArray OfflineAudioIODevice::getInputChannelNames()
{
    return {};
}

juce::Array<double> OfflineAudioIODevice::getAvailableSampleRates()
{
    return juce::Array<double>(kSampleRates, static_cast<int>(std::size(kSampleRates)));
}

juce::Array<int> OfflineAudioIODevice::getAvailableBufferSizes()
{
    return juce::Array<int>(kBufferSizes, static_cast<int>(std::size(kBufferSizes)));
}

int OfflineAudioIODevice::getDefaultBufferSize()
{
    return kDefaultBufferSize;
}

juce::String OfflineAudioIODevice::open(const juce::BigInteger&, const juce::BigInteger& outputChannels,
                                        double rate, int size)
{
    // Ends a running thread before the buffers and settings it reads are changed.
    close();
    sampleRate = rate > 0.0 ? nearest(kSampleRates, rate) : kDefaultSampleRate;
    bufferSize = size > 0 ? nearest(kBufferSizes, size) : kDefaultBufferSize;
    activeOutputs = outputChannels;
    // Clears every bit from 2 upwards. A mask with bits 0 to 3 set has highest bit 3, so 3 + 1 - 2
    // = 2 bits are cleared; an empty mask reports -1, and the max turns the resulting -2 into 0.
    activeOutputs.setRange(kOutputChannels, std::max(0, activeOutputs.getHighestBit() + 1 - kOutputChannels), false);

    // With no output asked for, one channel is still allocated, but renderBlock() counts the bits
    // itself and hands the callback 0 channels.
    const int channels = std::max(1, activeOutputs.countNumberOfSetBits());
    block.setSize(channels, bufferSize);
    channelPointers.calloc(static_cast<std::size_t>(channels));
    renderedFrames = 0;
    resetCapture();
    opened = true;
    return {};
}

void OfflineAudioIODevice::close()
{
    stop();
    opened = false;
}

bool OfflineAudioIODevice::isOpen()
{
    return opened;
}

void OfflineAudioIODevice::start(juce::AudioIODeviceCallback* newCallback)
{
    if (!opened || newCallback == nullptr || newCallback == callback)
        return;
    stop();
    // Called before the thread exists, so no block can reach the callback until its preparation
    // has returned.
    newCallback->audioDeviceAboutToStart(this);
    callback = newCallback;
    // The previous stop() left this true, and run() would end at once without the reset.
    stopRequested = false;
    thread = std::thread([this] { run(); });
}

void OfflineAudioIODevice::stop()
{
    // The thread is joinable only between start() and the join below, so a repeated stop() does
    // nothing, and past this check callback is not null.
    if (!thread.joinable())
        return;
    stopRequested = true;
    thread.join();
    juce::AudioIODeviceCallback* const stopped = callback;
    // Cleared before the callback is told, so isPlaying() already answers false from within
    // audioDeviceStopped().
    callback = nullptr;
    stopped->audioDeviceStopped();
}

bool OfflineAudioIODevice::isPlaying()
{
    return callback != nullptr;
}

juce::String OfflineAudioIODevice::getLastError()
{
    return {};
}

int OfflineAudioIODevice::getCurrentBufferSizeSamples()
{
    return bufferSize;
}

double OfflineAudioIODevice::getCurrentSampleRate()
{
    return sampleRate;
}

int OfflineAudioIODevice::getCurrentBitDepth()
{
    return 32;
}

juce::BigInteger OfflineAudioIODevice::getActiveOutputChannels() const
{
    return activeOutputs;
}

juce::BigInteger OfflineAudioIODevice::getActiveInputChannels() const
{
    return {};
}

int OfflineAudioIODevice::getOutputLatencyInSamples()
{
    return bufferSize;
}

int OfflineAudioIODevice::getInputLatencyInSamples()
{
    return 0;
}

// Leaves renderedFrames alone; open() sets that count back to zero.
void OfflineAudioIODevice::resetCapture() noexcept
{
    capturedPeak = 0.0f;
    capturedNonFinite = false;
}

void OfflineAudioIODevice::run() noexcept
{
    using Clock = std::chrono::steady_clock;
    // 256 frames at 48000 Hz make a block of about 5.33 ms.
    const auto blockLength = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bufferSize) / sampleRate));
    auto due = Clock::now();
    while (!stopRequested.load())
    {
        renderBlock();
        // Steps from the previous due time, not from the present, so that late wake-ups do not add
        // up to a slower pace.
        due += blockLength;
        const auto now = Clock::now();
        // A lag of up to four blocks (about 21 ms at the defaults) is caught up, because sleeping
        // until a past time returns at once. Beyond that the schedule restarts from now and the
        // missed blocks are never rendered.
        if (now - due > kMaxLagBlocks * blockLength)
            due = now;
        std::this_thread::sleep_until(due);
    }
}

void OfflineAudioIODevice::renderBlock() noexcept
{
    const int channels = activeOutputs.countNumberOfSetBits();
    for (int c = 0; c < channels; ++c)
        channelPointers[c] = block.getWritePointer(c);
    // A channel the callback leaves unwritten then counts as silence, not as the previous block.
    block.clear();
    callback->audioDeviceIOCallbackWithContext(nullptr, 0, channelPointers.get(), channels, bufferSize, {});

    float peak = 0.0f;
    bool nonFinite = false;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < bufferSize; ++i)
        {
            const float x = block.getSample(c, i);
            // Kept out of the peak, since an infinity would stay the maximum until the next reset.
            if (!std::isfinite(x))
                nonFinite = true;
            else
                peak = std::max(peak, std::abs(x));
        }
    float previous = capturedPeak.load();
    // A failed exchange reloads previous and the test runs again. With 0.3 held and a block peak
    // of 0.5, a reset in between makes previous 0, and the next pass stores 0.5.
    while (peak > previous && !capturedPeak.compare_exchange_weak(previous, peak))
    {}
    if (nonFinite)
        capturedNonFinite = true;
    // Counted last, so whoever sees the new count can also see this block's measurements.
    renderedFrames += bufferSize;
}

OfflineAudioIODeviceType::OfflineAudioIODeviceType() : juce::AudioIODeviceType(kOfflineDeviceTypeName) {}

juce::StringArray OfflineAudioIODeviceType::getDeviceNames(bool) const
{
    return {kOfflineDeviceName};
}

int OfflineAudioIODeviceType::getDefaultDeviceIndex(bool) const
{
    return 0;
}

int OfflineAudioIODeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool) const
{
    // The family lists a single name, so its own device has index 0; -1 says that the device
    // belongs to another family.
    return dynamic_cast<OfflineAudioIODevice*>(device) != nullptr ? 0 : -1;
}

juce::AudioIODevice* OfflineAudioIODeviceType::createDevice(const juce::String& outputDeviceName,
                                                            const juce::String& inputDeviceName)
{
    if (outputDeviceName != kOfflineDeviceName && inputDeviceName != kOfflineDeviceName)
        return nullptr;
    return new OfflineAudioIODevice();
}

void addOfflineDeviceType(juce::AudioDeviceManager& deviceManager)
{
    // Asking for the list makes the manager build the system's families first.
    for (const juce::AudioIODeviceType* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == kOfflineDeviceTypeName)
            return;
    deviceManager.addAudioDeviceType(std::make_unique<OfflineAudioIODeviceType>());
}

void addOfflineDeviceTypeAlone(juce::AudioDeviceManager& deviceManager)
{
    // The manager makes the system's families only while it offers none.
    deviceManager.addAudioDeviceType(std::make_unique<OfflineAudioIODeviceType>());
}

void addSystemDeviceTypes(juce::AudioDeviceManager& deviceManager)
{
    juce::OwnedArray<juce::AudioIODeviceType> made;
    // Builds a second, separate set of families. Those whose type name the manager already lists
    // are deleted with their unique_ptr, and the others pass into its ownership.
    deviceManager.createAudioDeviceTypes(made);
    while (!made.isEmpty())
    {
        std::unique_ptr<juce::AudioIODeviceType> type(made.removeAndReturn(0));
        bool offered = false;
        for (const juce::AudioIODeviceType* present : deviceManager.getAvailableDeviceTypes())
            offered = offered || present->getTypeName() == type->getTypeName();
        if (!offered)
            deviceManager.addAudioDeviceType(std::move(type));
    }
}

} // namespace orx
