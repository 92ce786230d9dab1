#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"
#include "duredod4/modules/ladder_filter.h"
#include "duredod4/modules/two_channel_filter.h"

namespace nd4
{

/** The stereo ladder filter: two LadderFilter channels with one set of controls, one shared FM input and one clip
    LED (the louder channel's). Its ports are the controls below, "inFM", "outFilterClipLed" and, per channel n,
    "inAudio<n>", "inFM<n>" (reads "inFM"), "outAudio<n>", "outFilter24_<n>", "outFilter18_<n>", "outFilter12_<n>"
    and "outFilter6_<n>". Channel count 2 is the only one built. */
template <std::size_t Channels>
class MultiChannelLadderFilter final : public TwoChannelFilter<MultiChannelLadderFilter<Channels>, LadderFilter>
{
    // Kept a template over the channel count, though 2 is the only one: the name the filter family goes by.
    static_assert(Channels == 2, "the ladder filter is built as a stereo pair");

public:
    using Base = TwoChannelFilter<MultiChannelLadderFilter<Channels>, LadderFilter>;

    InputVar inCutoff{this, "inCutoff", 1.0f};
    InputVar inEmphasis{this, "inEmphasis", 0.0f};
    InputVar inDrive{this, "inDrive", 0.0f};
    InputVar inSlope{this, "inSlope", 10.0f};
    InputVar inOutputGain{this, "inOutputGain", 0.0f};
    InputVar inFMAmount{this, "inFMAmount", 0.0f};
    OutputLed outFilterClipLed{this, "outFilterClipLed", 0.0f};
    InputBuffer inFM{this, "inFM"};

    /** The second channel's noise floor starts here, the first's at LadderFilter::kNoiseSeed. */
    static constexpr std::uint32_t kSecondChannelNoiseSeed = 0xBB67AE85u;

    explicit MultiChannelLadderFilter(float rate) : Base(rate)
    {
        this->AttachChannels(&inFM, &LadderFilter::inFM);
        this->channel2.SeedNoise(kSecondChannelNoiseSeed);
    }

    static constexpr auto MirroredInputs() noexcept
    {
        using Self = MultiChannelLadderFilter;
        using Input = MirroredInput<Self, LadderFilter>;
        return std::array<Input, 6>{{
            {&Self::inCutoff, &LadderFilter::inCutoff},
            {&Self::inEmphasis, &LadderFilter::inEmphasis},
            {&Self::inDrive, &LadderFilter::inDrive},
            {&Self::inSlope, &LadderFilter::inSlope},
            {&Self::inOutputGain, &LadderFilter::inOutputGain},
            {&Self::inFMAmount, &LadderFilter::inFMAmount},
        }};
    }

    static constexpr auto CopiedOutputs() noexcept
    {
        return std::array<OutputBuffer LadderFilter::*, 5>{&LadderFilter::outAudio, &LadderFilter::outFilter24,
                                                           &LadderFilter::outFilter18, &LadderFilter::outFilter12,
                                                           &LadderFilter::outFilter6};
    }

    static constexpr auto ClipLed() noexcept
    {
        return CombinedLed<MultiChannelLadderFilter, LadderFilter>{&MultiChannelLadderFilter::outFilterClipLed,
                                                                   &LadderFilter::outFilterClipLed};
    }

    /** Drive octaves per volt of both channels. */
    void SetDriveScale(float octavesPerVolt) noexcept
    {
        this->channel1.SetDriveScale(octavesPerVolt);
        this->channel2.SetDriveScale(octavesPerVolt);
    }
};

} // namespace nd4
