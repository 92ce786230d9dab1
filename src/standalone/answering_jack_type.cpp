#include "standalone/answering_jack_type.h"

#include "standalone/bounded_call.h"
#include "standalone/jack_messages.h"

namespace orx
{
namespace
{

/** The process's calls into libjack: one overstaying call holds libjack's own lock, so it is one for all families. */
BoundedCall& JackCalls()
{
    static BoundedCall calls(kJackAnswerWait);
    return calls;
}

class AnsweringJackType final : public juce::AudioIODeviceType, private juce::AudioIODeviceType::Listener
{
public:
    explicit AnsweringJackType(juce::AudioIODeviceType* made)
        : juce::AudioIODeviceType(made->getTypeName()), framework(made)
    {
        framework->addListener(this);
    }

    ~AnsweringJackType() override
    {
        // A look that overstayed keeps the framework's family alive and never reaches its listeners.
        framework->removeListener(this);
    }

    void scanForDevices() override
    {
        // What the framework's family holds is read only after a look that ended: one that overstays may still
        // write it whenever libjack lets it go.
        answered = JackCalls().run([family = framework] { family->scanForDevices(); });
        jack_messages::noteAnswer(answered);
    }

    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        return answered ? framework->getDeviceNames(wantInputNames) : juce::StringArray();
    }

    int getDefaultDeviceIndex(bool forInput) const override
    {
        return answered ? framework->getDefaultDeviceIndex(forInput) : 0;
    }

    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override
    {
        return answered ? framework->getIndexOfDevice(device, asInput) : -1;
    }

    bool hasSeparateInputsAndOutputs() const override { return framework->hasSeparateInputsAndOutputs(); }

    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override
    {
        return answered ? framework->createDevice(outputDeviceName, inputDeviceName) : nullptr;
    }

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    std::shared_ptr<juce::AudioIODeviceType> framework;
    bool answered = false;
};

} // namespace

std::unique_ptr<juce::AudioIODeviceType> makeJackDeviceType()
{
    juce::AudioIODeviceType* made = juce::AudioIODeviceType::createAudioIODeviceType_JACK();
    if (made == nullptr)
        return nullptr;
    return std::make_unique<AnsweringJackType>(made);
}

void ProgramDeviceManager::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (juce::AudioIODeviceType* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add(alsa);
    if (std::unique_ptr<juce::AudioIODeviceType> jack = makeJackDeviceType())
        types.add(jack.release());
}

} // namespace orx
