/*
 * Each block retunes the crossovers from the two CV inputs, clears them if a reset is pending,
 * then runs the frames through them one at a time and marks the outputs written. The first
 * crossover's high band feeds the second crossover, while its low band goes to a third one that
 * shares the second's tuning. The mono copy comes last because it overwrites what the loop stored
 * for the second channel.
 */
#include "duredod4/modules/three_band_splitter.h"

#include <initializer_list>

#include "duredod4/blocks/cv_change.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{

namespace
{

constexpr float kLowestCrossoverHz = 20.01f;
constexpr float kFallbackCrossoverHz = 2.0f;

/** Retunes when the CV changed (always in the first block); reads the CV either way. */
template <typename Crossover>
void Retune(InputVar& input, float fallbackVolts, float rate, Crossover& first, Crossover* second = nullptr) noexcept
{
    const bool changed = HasChanged(input);
    const float hz = PitchToHz(NumberOr(input.Read(), fallbackVolts));
    if (!changed)
    {
        return;
    }
    // A low CV does not settle at the limit but drops well below it: -4 volts gives about 16.35
    // Hz, which becomes 2 Hz.
    const float crossoverHz = hz > kLowestCrossoverHz ? hz : kFallbackCrossoverHz;
    first.SetFrequency(crossoverHz, rate);
    if (second != nullptr)
    {
        second->SetFrequency(crossoverHz, rate);
    }
}

} // namespace

template <std::size_t Channels, typename Crossover>
void ThreeBandSplitter<Channels, Crossover>::ProcessBlock(std::size_t frames) noexcept
{
    const float rate = this->sampleRate;
    Retune(inLowMidFreq, kDefaultLowMid, rate, _lowMid);
    // The all-pass is tuned in the same call as the second crossover so the two cannot drift
    // apart. At different frequencies the low band would no longer carry the phase shift that mid
    // and high pick up.
    Retune(inMidHighFreq, kDefaultMidHigh, rate, _midHigh, &_lowAllPass);
    if (this->resetPending)
    {
        this->resetPending = false;
        _lowMid.Clear();
        _midHigh.Clear();
        _lowAllPass.Clear();
    }

    const float* in[Channels];
    for (std::size_t c = 0; c < Channels; ++c)
    {
        in[c] = inAudio[c].Samples();
    }
    using Lanes = typename Crossover::Lanes;
    for (std::size_t j = 0; j < frames; ++j)
    {
        Lanes x;
        for (std::size_t c = 0; c < Channels; ++c)
        {
            x[c] = in[c][j];
        }
        const typename Crossover::Bands first = _lowMid.Tick(x);
        const typename Crossover::Bands second = _midHigh.Tick(first.high);
        const typename Crossover::Bands allPass = _lowAllPass.Tick(first.low);
        const Lanes low = allPass.high + allPass.low;
        for (std::size_t c = 0; c < Channels; ++c)
        {
            outAudioLow[c].samples[j] = low[c];
            outAudioMid[c].samples[j] = second.low[c];
            outAudioHigh[c].samples[j] = second.high[c];
        }
    }
    for (std::size_t c = 0; c < Channels; ++c)
    {
        outAudioLow[c].MarkWritten();
        outAudioMid[c].MarkWritten();
        outAudioHigh[c].MarkWritten();
    }

    if (_copyMonoToSecondChannel && inAudio[0].IsAudioConnected() && !inAudio[1].IsAudioConnected())
    {
        for (AudioOutputArray<Channels>* band : {&outAudioLow, &outAudioMid, &outAudioHigh})
        {
            for (std::size_t j = 0; j < frames; ++j)
            {
                (*band)[1].samples[j] = (*band)[0].samples[j];
            }
            (*band)[1].MarkWritten();
        }
    }
}

// The header declares this instantiation extern, so its code is generated here. Another channel
// count or crossover type needs its own line, since the template body is visible only in this
// file.
template class ThreeBandSplitter<2, AnalogComputerLinkwitzRiley4<2>>;

} // namespace nd4
