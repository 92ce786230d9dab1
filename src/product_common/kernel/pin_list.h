#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** A named group of one or two audio channels the plug-in shows the host. */
struct PinDescriptor
{
    std::string name;
    std::int32_t channels = 2;
};

/** Pins in channel order: a pin's channels follow those of the pins before it. */
using PinList = std::vector<PinDescriptor>;

/** Replaces the list by `stereoCount` stereo pins ("Output", "Output 3/4", ...) followed by `monoCount` mono pins
    numbered on from there ("Output 5", ...). */
void BuildPinList(PinList& list, const std::string& baseName, int stereoCount, int monoCount);

/** The sum of the pins' channels. */
std::int32_t GetTotalChannelCount(const PinList& list);

/** The pin that carries `channel`, null beyond the last one. */
const PinDescriptor* FindPinForChannel(const PinList& list, std::int32_t channel);

/** The process's input and output pins for this build (no inputs in the synth build, one stereo input in the
    effect build; one stereo output in both). Built on first use and never changed afterwards. */
const PinList& GetInputPins();
const PinList& GetOutputPins();

struct VstPinProperties;

/** Answers a host's pin-properties query for channel `index` of `list`, of which the host was told
    `declaredChannels`: fills the label (cut to fit, always terminated) and the flags (active, plus stereo for a
    stereo pin) and leaves the other fields as they are. False for a null record or a channel beyond either count. */
bool GetPinProperties(const PinList& list, std::int32_t declaredChannels, std::int32_t index,
                      VstPinProperties* properties);
