#include "standalone/system_outputs.h"

#include "standalone/answering_jack_type.h"
#include "standalone/jack_messages.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace orx
{
namespace
{

bool offersAnOutput(const std::unique_ptr<juce::AudioIODeviceType>& type)
{
    if (type == nullptr)
        return false;
    type->scanForDevices();
    return !type->getDeviceNames(false).isEmpty();
}

} // namespace

std::vector<std::string> systemFamiliesOfferingAnOutput()
{
    std::vector<std::string> families;
    const bool serverMissingBefore = jack_messages::serverMissing();
    if (offersAnOutput(makeJackDeviceType()))
        families.push_back("JACK");
    // A JACK that does not answer is said: nothing else would tell why it is never offered.
    else if (jack_messages::notAnswering())
        jack_messages::sayNotAnsweringOnce();
    // An Offline start has no use for JACK: its absence found by this look is no news to say.
    else if (!serverMissingBefore && jack_messages::serverMissing())
        jack_messages::markServerMissingSaid();
    if (offersAnOutput(
            std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_ALSA())))
        families.push_back("ALSA");
    return families;
}

} // namespace orx
