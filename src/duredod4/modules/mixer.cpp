/*
 * Mixes N inputs into one output and, in the paired form, runs two such mixers inside one object.
 * Each block first asks how the outputs are read: either the whole block is computed, with volumes
 * and level ramped across it, or only sample 0 from the present readings. In both paths a
 * contribution is amplified, limited, copied to its own output where the template asks for one,
 * and summed. The paired form just forwards processing, rate and reset to its mixers.
 */
#include "duredod4/modules/mixer.h"

#include <cmath>

#include "duredod4/blocks/hybrid_input.h"

namespace nd4
{

template <std::size_t N, bool Bipolar, bool ChannelOutputs>
Mixer<N, Bipolar, ChannelOutputs>::Mixer(float rate) : Base(rate)
{
    outMix.constantCapable = true;
    for (OutputBuffer& output : outSignal)
    {
        output.constantCapable = true;
    }
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs>
bool Mixer<N, Bipolar, ChannelOutputs>::OnlyFirstFrameRead() const noexcept
{
    if (!outMix.NeedsFirstSampleOnly())
    {
        return false;
    }
    // One channel output read beyond its first sample is enough to force the full path, because
    // the short path writes sample 0 alone.
    if constexpr (ChannelOutputs)
    {
        for (const OutputBuffer& output : outSignal)
        {
            if (!output.NeedsFirstSampleOnly())
            {
                return false;
            }
        }
    }
    return true;
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs>
void Mixer<N, Bipolar, ChannelOutputs>::ProcessBlock(std::size_t frames) noexcept
{
    this->resetPending = false;
    if (OnlyFirstFrameRead())
    {
        ProcessFirstFrame();
    }
    else
    {
        ProcessFrames(frames);
    }
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs>
void Mixer<N, Bipolar, ChannelOutputs>::ProcessFrames(std::size_t frames) noexcept
{
    float mix[kAudioBufferSize];
    for (std::size_t k = 0; k < frames; ++k)
    {
        mix[k] = 0.0f;
    }
    // With zero frames the divisor becomes 1, which keeps the ramp steps finite.
    const float n = frames > 0 ? static_cast<float>(frames) : 1.0f;

    for (std::size_t j = 0; j < N; ++j)
    {
        const float g0 = GainOf(inVolume[j].PreviousFirstReadAware());
        const float g1 = GainOf(inVolume[j].Read());
        // A volume going from 0 to 5 V over 4 frames gives g0 = 0, g1 = 1 and d = 0.25, so the
        // gains are 0, 0.25, 0.5 and 0.75; g1 itself is not reached inside the block.
        const float d = (g1 - g0) / n;
        const HybridInputBuffer& input = inSignal[j];
        // Zero g0 alone is not enough to skip, since a channel fading in also starts there. A
        // skipped channel still silences its own output, or the previous block's samples would
        // remain.
        if (!IsFed(input) || input.IsSilent(frames) || (g0 == 0.0f && d == 0.0f))
        {
            if constexpr (ChannelOutputs)
            {
                outSignal[j].WriteSilence(frames);
            }
            continue;
        }

        float* channelOut = nullptr;
        if constexpr (ChannelOutputs)
        {
            channelOut = outSignal[j].samples;
        }
        if (input.IsFedByValue())
        {
            const float s = input.FedValue();
            for (std::size_t k = 0; k < frames; ++k)
            {
                // Limiting comes before summing, so mix and channel output get the same value: 20
                // at gain 10 counts as 100.
                const float c = LimitContribution(s * (g0 + static_cast<float>(k) * d));
                mix[k] += c;
                if constexpr (ChannelOutputs)
                {
                    channelOut[k] = c;
                }
            }
        }
        else
        {
            const float* in = input.Samples();
            for (std::size_t k = 0; k < frames; ++k)
            {
                const float c = LimitContribution(in[k] * (g0 + static_cast<float>(k) * d));
                mix[k] += c;
                if constexpr (ChannelOutputs)
                {
                    channelOut[k] = c;
                }
            }
        }
        if constexpr (ChannelOutputs)
        {
            outSignal[j].MarkWritten();
        }
    }

    // The ramp is linear in gain, not in the level reading: from level 0 to 1 the factor passes
    // 1.5 halfway.
    const float level0 = LevelGain(inOutputLevel.PreviousFirstReadAware());
    const float level1 = LevelGain(inOutputLevel.Read());
    const float levelStep = (level1 - level0) / n;
    float* out = outMix.samples;
    for (std::size_t k = 0; k < frames; ++k)
    {
        out[k] = mix[k] * (level0 + static_cast<float>(k) * levelStep);
    }
    outMix.MarkWritten();
}

template <std::size_t N, bool Bipolar, bool ChannelOutputs>
void Mixer<N, Bipolar, ChannelOutputs>::ProcessFirstFrame() noexcept
{
    float sum = 0.0f;
    for (std::size_t j = 0; j < N; ++j)
    {
        // Takes the present volume without a ramp, whereas frame 0 of the full path uses the
        // previous one.
        const float c = LimitContribution(FirstValue(inSignal[j]) * GainOf(inVolume[j].Read()));
        sum += c;
        if constexpr (ChannelOutputs)
        {
            outSignal[j].samples[0] = c;
            outSignal[j].MarkWritten();
        }
    }
    outMix.samples[0] = LevelGain(inOutputLevel.Read()) * sum;
    outMix.MarkWritten();
}

template <std::size_t Mixers, std::size_t Channels>
MultiMixer<Mixers, Channels>::MultiMixer(float rate) : Base(rate)
{
    static const char* const suffixes[2] = {"_1", "_2"};
    const bool adopt = !this->IsIORegistryComplete();
    for (std::size_t m = 0; m < Mixers; ++m)
    {
        _mixers[m]->SetSampleRate(rate);
        if (adopt)
        {
            this->AdoptSubModuleIO(*_mixers[m], "", suffixes[m], {});
        }
    }
}

template <std::size_t Mixers, std::size_t Channels>
void MultiMixer<Mixers, Channels>::ProcessBlock(std::size_t frames) noexcept
{
    for (SubMixer* mixer : _mixers)
    {
        mixer->Process(frames);
    }
}

template <std::size_t Mixers, std::size_t Channels>
void MultiMixer<Mixers, Channels>::PrepareForSampleRate()
{
    for (SubMixer* mixer : _mixers)
    {
        mixer->SetSampleRate(this->sampleRate);
    }
}

template <std::size_t Mixers, std::size_t Channels>
void MultiMixer<Mixers, Channels>::ResetState()
{
    for (SubMixer* mixer : _mixers)
    {
        mixer->Reset();
    }
}

// The member bodies exist only here, so a new combination needs a line here and a matching extern
// line in the header.
template class Mixer<5, false, false>;
template class Mixer<5, true, true>;
template class Mixer<8, false, false>;
template class Mixer<3, false, false>;
template class MultiMixer<2, 3>;

} // namespace nd4
