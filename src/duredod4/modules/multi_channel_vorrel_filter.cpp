/*
 * Runs one filter per channel under a common set of controls. Each block the control sources are
 * passed to the channels, the channels are processed, and then the first channel's result may be
 * copied to channels that have no audio input. Rate changes and resets go to each channel in turn.
 */
#include "duredod4/modules/multi_channel_vorrel_filter.h"

#include <algorithm>
#include <string>

namespace nd4
{

template <std::size_t Channels>
MultiChannelVorrelFilter<Channels>::MultiChannelVorrelFilter(float rate) : Base(rate)
{
    for (std::size_t c = 0; c < Channels; ++c)
    {
        channels[c].SetSampleRate(rate);
        this->AdoptChannelAudioIO(channels[c], "", static_cast<int>(c + 1), {});
    }
}

template <std::size_t Channels>
void MultiChannelVorrelFilter<Channels>::PrepareForSampleRate()
{
    for (VorrelFilter& channel : channels)
    {
        channel.SetSampleRate(this->sampleRate);
    }
}

template <std::size_t Channels>
void MultiChannelVorrelFilter<Channels>::ResetState()
{
    for (VorrelFilter& channel : channels)
    {
        channel.Reset();
    }
}

template <std::size_t Channels>
void MultiChannelVorrelFilter<Channels>::ShareInputs() noexcept
{
    for (VorrelFilter& channel : channels)
    {
        // Only the source pointers are handed over, so each channel reads the owner's cables
        // itself. This is repeated every block before processing, so that a changed connection
        // takes effect at once.
        channel.inCutoff.source = inCutoff.source;
        channel.inQ.source = inQ.source;
        channel.inPosition.source = inPosition.source;
        channel.inLowCutMode.source = inLowCutMode.source;
        channel.inResonator.source = inResonator.source;
        channel.inModularPitch.source = inModularPitch.source;
        channel.inInputGain.source = inInputGain.source;
        channel.inOutputGain.source = inOutputGain.source;
    }
}

template <std::size_t Channels>
void MultiChannelVorrelFilter<Channels>::ProcessBlock(std::size_t frames) noexcept
{
    this->resetPending = false;
    ShareInputs();
    for (VorrelFilter& channel : channels)
    {
        channel.Process(frames);
    }

    // Copying needs the option switched on and audio at the first input; otherwise each channel
    // keeps its own result.
    if (!_copyMonoToSecondChannel || !channels[0].inAudio.IsAudioConnected())
    {
        return;
    }
    for (std::size_t c = 1; c < Channels; ++c)
    {
        if (channels[c].inAudio.IsAudioConnected())
        {
            continue;
        }
        // This replaces what the unconnected channel has just computed, and has to follow the
        // processing loop because it needs the first channel's finished samples.
        std::copy(channels[0].outAudio.samples, channels[0].outAudio.samples + frames, channels[c].outAudio.samples);
        channels[c].outAudio.MarkWritten();
    }
}

template class MultiChannelVorrelFilter<2>;

} // namespace nd4
