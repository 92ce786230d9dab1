#pragma once

// The JACK device family as the program offers it: the framework's own, each look for its devices made as a
// bounded call. A JACK that does not answer in time offers no device, and the program says why, instead of holding
// its start, or the set-up dialog, for ever.

#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
#include <memory>

namespace orx
{

/** How long a look for JACK's devices may take before JACK counts as not answering. */
constexpr std::chrono::milliseconds kJackAnswerWait{5000};

/** The JACK family, or null where the framework has none. Message thread. */
std::unique_ptr<juce::AudioIODeviceType> makeJackDeviceType();

/** The program's device manager: the framework's, with the JACK family above. */
class ProgramDeviceManager final : public juce::AudioDeviceManager
{
public:
    /** The system's families, in the framework's order: ALSA, then JACK. */
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};

} // namespace orx
