#pragma once

#include <array>
#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/modules/two_channel_filter.h"
#include "duredod4/modules/vorrel_filter.h"

namespace nd4
{

/** The stereo Vorrel filter: two VorrelFilter channels sharing every CV input of the mono filter. Its ports are
    the controls below and, per channel n, "inAudio<n>" and "outAudio<n>". No LED and no shared FM input. Channel
    count 2 is the only one built. */
template <std::size_t Channels>
class MultiChannelVorrelFilter final : public TwoChannelFilter<MultiChannelVorrelFilter<Channels>, VorrelFilter>
{
    // Kept a template over the channel count, though 2 is the only one: the name the filter family goes by.
    static_assert(Channels == 2, "the stereo module is the only one built");

public:
    using Base = TwoChannelFilter<MultiChannelVorrelFilter<Channels>, VorrelFilter>;

    InputVar inCutoff{this, "inCutoff", 0.0f};
    InputVar inQ{this, "inQ", 5.0f};
    InputVar inPosition{this, "inPosition", 2.9f};
    InputVar inLowCutMode{this, "inLowCutMode", 0.0f};
    InputVar inResonator{this, "inResonator", 6.0f};
    InputVar inModularPitch{this, "inModularPitch", 0.0f};
    InputVar inInputGain{this, "inInputGain", 0.0f};
    InputVar inOutputGain{this, "inOutputGain", 0.0f};

    explicit MultiChannelVorrelFilter(float rate) : Base(rate) { this->AttachChannels(); }

    static constexpr auto MirroredInputs() noexcept
    {
        using Self = MultiChannelVorrelFilter;
        using Input = MirroredInput<Self, VorrelFilter>;
        return std::array<Input, 8>{{
            {&Self::inCutoff, &VorrelFilter::inCutoff},
            {&Self::inQ, &VorrelFilter::inQ},
            {&Self::inPosition, &VorrelFilter::inPosition},
            {&Self::inLowCutMode, &VorrelFilter::inLowCutMode},
            {&Self::inResonator, &VorrelFilter::inResonator},
            {&Self::inModularPitch, &VorrelFilter::inModularPitch},
            {&Self::inInputGain, &VorrelFilter::inInputGain},
            {&Self::inOutputGain, &VorrelFilter::inOutputGain},
        }};
    }

    static constexpr auto CopiedOutputs() noexcept
    {
        return std::array<OutputBuffer VorrelFilter::*, 1>{&VorrelFilter::outAudio};
    }
};

} // namespace nd4
