#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** A CV input of a two-channel filter and the input of the same name in each channel that reads it. */
template <typename Parent, typename Channel>
struct MirroredInput
{
    InputVar Parent::*parent;
    InputVar Channel::*channel;
};

/** The clip LED of a two-channel filter and the channel LED it combines. */
template <typename Parent, typename Channel>
struct CombinedLed
{
    OutputLed Parent::*parent;
    OutputLed Channel::*channel;
};

/** A stereo filter made of two complete mono filters of class `Channel` with identical settings.

    Each channel keeps its own state, audio input and audio outputs; the panel's CV inputs belong to the parent
    (class `Derived`), and each block both channels read what the parent input reads, while ramping from their own
    previous value. The parent's registry holds its own ports and, adopted, every audio port of both channels with
    the channel number appended ("inAudio1", "outFilter24_2").

    `Derived` is final, derives from this class, holds its own ports as members and describes them with:

        static constexpr auto MirroredInputs();  // MirroredInput<Derived, Channel> per CV input, parent order
        static constexpr auto CopiedOutputs();   // OutputBuffer Channel::* per output spread from a mono input
        static constexpr auto ClipLed();         // optional: CombinedLed<Derived, Channel>

    and calls AttachChannels at the end of its constructor.

    A block runs both channels (together, in one pass, where `Channel` has a static ProcessPair(first, second,
    frames); else channel 1, then channel 2), then the LED (the larger channel LED, or the parent's own decaying
    value) and, when `copyMonoToSecondChannel` is set and only channel 1's input is connected, copies channel 1's
    outputs over channel 2's (channel 2 still runs, on silence, so its state keeps moving). */
template <typename Derived, typename Channel>
class TwoChannelFilter : public Module<Derived>
{
public:
    /** Both channels start at 44100 Hz; AttachChannels brings them to the parent's rate. */
    Channel channel1{44100.0f};
    Channel channel2{44100.0f};

    /** Set by the module's panel declarations: a mono input is heard on both outputs. */
    bool copyMonoToSecondChannel = false;

    void ProcessBlock(std::size_t frames) noexcept
    {
        ShareControlSources();
        if constexpr (requires { Channel::ProcessPair(channel1, channel2, frames); })
        {
            Channel::ProcessPair(channel1, channel2, frames);
        }
        else
        {
            channel1.ProcessBlock(frames);
            channel2.ProcessBlock(frames);
        }
        if constexpr (requires { Derived::ClipLed(); })
        {
            constexpr auto led = Derived::ClipLed();
            float v = (channel1.*led.channel).value;
            v = v > 0.0f ? v : 0.0f;
            const float second = (channel2.*led.channel).value;
            v = second > v ? second : v;
            (Self().*led.parent).Update(v);
        }
        if (copyMonoToSecondChannel)
        {
            SpreadMonoInput(frames);
        }
    }

    /** Shares the control sources, then runs each channel's own alternate entry (its clearing). */
    void ProcessAlternateBlock(std::size_t frames) noexcept
    {
        ShareControlSources();
        channel1.ProcessAlternateBlock(frames);
        channel2.ProcessAlternateBlock(frames);
    }

    /** Brings each channel whose rate differs to the parent's rate (which resets that channel). */
    void PrepareForSampleRate() override
    {
        channel1.SetSampleRate(this->sampleRate);
        channel2.SetSampleRate(this->sampleRate);
    }

    void ResetState() override
    {
        channel1.Reset();
        channel2.Reset();
    }

protected:
    explicit TwoChannelFilter(float rate) noexcept : Module<Derived>(rate) {}

    /** Brings the channels to the parent's rate, adopts their audio ports and, where the filter has one, lets
        both channels' `channelFM` input read the parent's shared `sharedFM`. */
    void AttachChannels(InputBuffer* sharedFM = nullptr, InputBuffer Channel::*channelFM = nullptr)
    {
        int number = 1;
        for (Channel* channel : {&channel1, &channel2})
        {
            channel->SetSampleRate(this->sampleRate);
            if (!this->IsIORegistryComplete())
            {
                this->AdoptChannelAudioIO(*channel, "", number, {});
            }
            if (sharedFM != nullptr && channelFM != nullptr)
            {
                (channel->*channelFM).Forward(sharedFM);
            }
            ++number;
        }
    }

private:
    Derived& Self() noexcept { return static_cast<Derived&>(*this); }

    /** Each channel input reads whatever its parent input reads: the knob's value or a connected producer. */
    void ShareControlSources() noexcept
    {
        for (const auto& input : Derived::MirroredInputs())
        {
            const float* source = (Self().*input.parent).source;
            (channel1.*input.channel).source = source;
            (channel2.*input.channel).source = source;
        }
    }

    void SpreadMonoInput(std::size_t frames) noexcept
    {
        if (!channel1.inAudio.IsAudioConnected() || channel2.inAudio.IsAudioConnected())
        {
            return;
        }
        for (OutputBuffer Channel::*output : Derived::CopiedOutputs())
        {
            const OutputBuffer& from = channel1.*output;
            OutputBuffer& to = channel2.*output;
            for (std::size_t i = 0; i < frames; ++i)
            {
                to.samples[i] = from.samples[i];
            }
            to.MarkWritten();
        }
    }
};

} // namespace nd4
