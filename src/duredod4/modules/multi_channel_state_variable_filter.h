#pragma once

#include <array>
#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/modules/state_variable_filter.h"
#include "duredod4/modules/two_channel_filter.h"

namespace nd4
{

/** The stereo state-variable filter: two StateVariableFilter channels with one set of controls, one shared FM
    input and one clip LED (the brighter channel's). Its ports are the controls below, "inFM", "outFilterClip"
    and, per channel n, "inAudio<n>", "inFM<n>" (reads "inFM"), "outAudio<n>", "outLowpass<n>", "outHighpass<n>",
    "outBandpass<n>" and "outNotch<n>". The channels' input level is not shared and stays at unity. Channel count 2
    is the only one built. */
template <std::size_t Channels>
class MultiChannelStateVariableFilter final
    : public TwoChannelFilter<MultiChannelStateVariableFilter<Channels>, StateVariableFilter>
{
    // Kept a template over the channel count, though 2 is the only one: the name the filter family goes by.
    static_assert(Channels == 2, "the state-variable filter is built as a stereo pair");

public:
    using Base = TwoChannelFilter<MultiChannelStateVariableFilter<Channels>, StateVariableFilter>;

    InputVar inCutoff{this, "inCutoff", 1.0f};
    InputVar inQ{this, "inQ", 1.0f};
    InputVar inLPHPMix{this, "inLPHPMix", 0.0f};
    InputVar inBPMix{this, "inBPMix", 0.0f};
    InputVar inSelfModulation{this, "inSelfModulation", 0.0f};
    InputVar inFMAmount{this, "inFMAmount", 0.0f};
    OutputLed outFilterClip{this, "outFilterClip", 0.0f};
    InputBuffer inFM{this, "inFM"};

    explicit MultiChannelStateVariableFilter(float rate) : Base(rate)
    {
        this->AttachChannels(&inFM, &StateVariableFilter::inFM);
    }

    static constexpr auto MirroredInputs() noexcept
    {
        using Self = MultiChannelStateVariableFilter;
        using Input = MirroredInput<Self, StateVariableFilter>;
        return std::array<Input, 6>{{
            {&Self::inCutoff, &StateVariableFilter::inCutoff},
            {&Self::inQ, &StateVariableFilter::inQ},
            {&Self::inLPHPMix, &StateVariableFilter::inLPHPMix},
            {&Self::inBPMix, &StateVariableFilter::inBPMix},
            {&Self::inSelfModulation, &StateVariableFilter::inSelfModulation},
            {&Self::inFMAmount, &StateVariableFilter::inFMAmount},
        }};
    }

    static constexpr auto CopiedOutputs() noexcept
    {
        return std::array<OutputBuffer StateVariableFilter::*, 5>{
            &StateVariableFilter::outAudio, &StateVariableFilter::outLowpass, &StateVariableFilter::outHighpass,
            &StateVariableFilter::outBandpass, &StateVariableFilter::outNotch};
    }

    static constexpr auto ClipLed() noexcept
    {
        return CombinedLed<MultiChannelStateVariableFilter, StateVariableFilter>{
            &MultiChannelStateVariableFilter::outFilterClip, &StateVariableFilter::outFilterClip};
    }
};

} // namespace nd4
