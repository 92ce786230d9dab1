/*
 * Describes the plug-in's audio channels as named pins and answers the host's questions about
 * them. Channel numbers are never stored: they follow from the order and widths of the pins, so
 * the lookup and the total both walk the list. The process's own two lists are built together on
 * first use, and GetPinProperties copies a pin's data into the host's record.
 */
#include "product_common/kernel/pin_list.h"

#include <algorithm>
#include <cstring>

#include "core/build_variant.h"
#include "platform/vst2/vst2_properties.h"

void BuildPinList(PinList& list, const std::string& baseName, int stereoCount, int monoCount)
{
    list.clear();
    for (int k = 0; k < stereoCount; ++k)
    {
        if (k == 0)
            list.push_back({baseName, 2});
        else
            list.push_back({baseName + " " + std::to_string(2 * k + 1) + "/" + std::to_string(2 * k + 2), 2});
    }
    // Numbering goes on after the stereo channels: with two stereo pins the first mono pin is 2 *
    // 2 + 0 + 1 = 5. A negative stereo count adds no pins, so it counts as 0 here.
    for (int i = 0; i < monoCount; ++i)
        list.push_back({baseName + " " + std::to_string(2 * std::max(stereoCount, 0) + i + 1), 1});
}

std::int32_t GetTotalChannelCount(const PinList& list)
{
    std::int32_t total = 0;
    for (const PinDescriptor& pin : list)
        total += pin.channels;
    return total;
}

const PinDescriptor* FindPinForChannel(const PinList& list, std::int32_t channel)
{
    if (channel < 0)
        return nullptr;
    for (const PinDescriptor& pin : list)
    {
        if (channel < pin.channels)
            return &pin;
        // Makes the channel relative to the next pin. With widths 2, 2, 1, channel 4 becomes 2,
        // then 0, and lands in the third pin.
        channel -= pin.channels;
    }
    return nullptr;
}

namespace
{

struct PinLists
{
    PinList inputs;
    PinList outputs;

    PinLists()
    {
        if (Voltarium::IsEffectBuild())
            BuildPinList(inputs, "Input", 1, 0);
        BuildPinList(outputs, "Output", 1, 0);
    }
};

const PinLists& Lists()
{
    // A function-local static is initialised once even when threads race to it, and the references
    // handed out stay good until the process ends.
    static const PinLists lists;
    return lists;
}

} // namespace

const PinList& GetInputPins()
{
    return Lists().inputs;
}

const PinList& GetOutputPins()
{
    return Lists().outputs;
}

bool GetPinProperties(const PinList& list, std::int32_t declaredChannels, std::int32_t index,
                      VstPinProperties* properties)
{
    if (properties == nullptr || index < 0 || index >= declaredChannels || index >= GetTotalChannelCount(list))
        return false;
    // The index counts channels, not pins, so channels 0 and 1 of a stereo pin get the same label
    // and flags.
    const PinDescriptor* pin = FindPinForChannel(list, index);
    if (pin == nullptr)
        return false;
    // One byte is kept back for the terminator, since memcpy copies none.
    const std::size_t length = std::min(pin->name.size(), sizeof(properties->label) - 1);
    std::memcpy(properties->label, pin->name.data(), length);
    properties->label[length] = '\0';
    properties->flags = pin->channels == 2 ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
    return true;
}
