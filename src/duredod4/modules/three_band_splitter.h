#pragma once

#include <cstddef>

#include "duredod4/blocks/analog_computer_linkwitz_riley4.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Splits each channel into low, mid and high bands with two fourth-order Linkwitz-Riley crossovers.

    - Crossovers: 261.62558 x 2^"inLowMidFreq" Hz and 261.62558 x 2^"inMidHighFreq" Hz; a frequency at or below
      20.01 Hz becomes 2 Hz, and NaN reads as the port's default. A crossover is retuned only in a block in which its CV
   changed.
    - Low: the low band of the first crossover, passed through the all-pass of the second (a third crossover at the
      second frequency whose bands are summed), so the three bands of a channel sum to an all-pass of the input.
    - Mid: the low band of the second crossover applied to the first crossover's high band. High: its high band.
      With the first frequency above the second the chain runs in the same order.
    - Each band falls at 24 dB per octave past its crossover.
    - Both channels always run, an unconnected one on silence. With the mono-copy flag set and only channel 1
      connected, channel 2's outputs copy channel 1's. */
template <std::size_t Channels, typename Crossover>
class ThreeBandSplitter final : public Module<ThreeBandSplitter<Channels, Crossover>>
{
    static_assert(Channels == 2, "the audio ports are stereo pairs");

public:
    using Base = Module<ThreeBandSplitter<Channels, Crossover>>;

    static constexpr float kDefaultLowMid = -0.06557556f; ///< 250 Hz
    static constexpr float kDefaultMidHigh = 3.9344244f;  ///< 4000 Hz

    InputVar inLowMidFreq{this, "inLowMidFreq", kDefaultLowMid};
    InputVar inMidHighFreq{this, "inMidHighFreq", kDefaultMidHigh};
    AudioInputArray<Channels> inAudio{this, "inAudio"};
    AudioOutputArray<Channels> outAudioLow{this, "outAudioLow"};
    AudioOutputArray<Channels> outAudioMid{this, "outAudioMid"};
    AudioOutputArray<Channels> outAudioHigh{this, "outAudioHigh"};

    explicit ThreeBandSplitter(float rate) : Base(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Lets a single connected first channel feed the second channel's outputs too. */
    void SetCopyMonoToSecondChannel(bool on) noexcept { _copyMonoToSecondChannel = on; }

private:
    Crossover _lowMid;
    Crossover _midHigh;
    /** The second crossover once more, on the low band: its summed bands are the all-pass. */
    Crossover _lowAllPass;
    bool _copyMonoToSecondChannel = false;
};

extern template class ThreeBandSplitter<2, AnalogComputerLinkwitzRiley4<2>>;

} // namespace nd4
