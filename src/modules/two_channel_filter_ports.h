#pragma once

// The per-channel half of a two-channel filter's panel, which every stereo filter module declares the same way.

#include <cstddef>
#include <string>

#include "core/module.h"
#include "duredod4/duredod4.h"

namespace VoltariumModules
{

/** One output of the mono filter, shown on the panel for both channels. */
template <typename Channel>
struct ChannelOutput
{
    const char* label;
    nd4::OutputBuffer Channel::*port;
    const char* portName; // the channel's own name, which the single-channel module published
};

/** Declares, in this order: "In<separator>1" and "In<separator>2" on the channels' audio inputs; the shared FM
    input as "FM" when there is one; each output on channel 1 and then channel 2, labelled with the separator and
    the channel number; renames from the single-channel module's names to channel 1's ("inAudio" to "inAudio1",
    "outFilter24" to "outFilter24_1"); and each input and output pair as one multi-channel port. Finally a mono
    input is heard on both channels. */
template <typename Filter, typename Channel, std::size_t Outputs>
void DeclareChannelPorts(Voltarium::Module& module, Filter& dsp, const char* separator, nd4::InputBuffer* sharedFM,
                         const ChannelOutput<Channel> (&outputs)[Outputs])
{
    Channel& first = dsp.channel1;
    Channel& second = dsp.channel2;
    const std::string in = std::string("In") + separator;
    module.DeclareAudioInput(in + "1", first.inAudio);
    module.DeclareAudioInput(in + "2", second.inAudio);
    if (sharedFM != nullptr)
    {
        module.DeclareAudioInput("FM", *sharedFM);
    }
    for (const ChannelOutput<Channel>& output : outputs)
    {
        const std::string label = std::string(output.label) + separator;
        module.DeclareAudioOutput(label + "1", first.*output.port);
        module.DeclareAudioOutput(label + "2", second.*output.port);
    }

    // Patches of the single-channel filter connected these ports. Channel ports whose name ends in a digit take an
    // underscore before the channel number.
    module.DeclareRenamedIO("inAudio", "inAudio1");
    for (const ChannelOutput<Channel>& output : outputs)
    {
        const std::string name = output.portName;
        const bool endsInDigit = !name.empty() && name.back() >= '0' && name.back() <= '9';
        module.DeclareRenamedIO(name, name + (endsInDigit ? "_1" : "1"));
    }

    module.SetupMultiChannel(first.inAudio, second.inAudio);
    for (const ChannelOutput<Channel>& output : outputs)
    {
        module.SetupMultiChannel(first.*output.port, second.*output.port);
    }
    dsp.copyMonoToSecondChannel = true;
}

} // namespace VoltariumModules
