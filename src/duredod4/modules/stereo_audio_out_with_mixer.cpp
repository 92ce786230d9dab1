/*
 * Mixes N mono channels with gain and pan onto two internal buses, then runs an embedded
 * StereoAudioOut on them. The constructor connects the stage's audio inputs to the buses and
 * registers its other ports on this object. Each block clears the buses, lets MixChannel add to
 * them, and only then runs the stage, which needs the finished sum.
 */
#include "duredod4/modules/stereo_audio_out_with_mixer.h"

#include <algorithm>
#include <cmath>

namespace nd4
{

namespace
{

constexpr float kGainScale = 0.2f; // 5 is unity
constexpr float kPanScale = 0.2f;  // -5..5 to -1..1
constexpr float kQuarterPi = 0.7853982f;

struct PanWeights
{
    float left;
    float right;
};

PanWeights WeightsFor(float pan) noexcept
{
    const float theta = std::clamp(kPanScale * pan, -1.0f, 1.0f) * kQuarterPi + kQuarterPi;
    return {std::cos(theta), std::sin(theta)};
}

} // namespace

template <std::size_t N>
StereoAudioOutWithMixer<N>::StereoAudioOutWithMixer(float rate) : Base(rate), _outputStage(rate)
{
    _outputStage.inAudioLeft.SetSource(&_mixLeft);
    _outputStage.inAudioRight.SetSource(&_mixRight);

    StereoAudioOut& s = _outputStage;
    RegisterOutputBuffer(*this, s.outAudioLeft, "outAudioLeft");
    RegisterOutputBuffer(*this, s.outAudioRight, "outAudioRight");
    RegisterInputVar(*this, s.inGain, "inGain");
    RegisterInputVar(*this, s.inEffectAmount1, "inEffectAmount1");
    RegisterInputVar(*this, s.inEffectAmount2, "inEffectAmount2");
    RegisterInputVar(*this, s.inLimiterPassthrough, "inLimiterPassthrough");
    RegisterOutputVar(*this, s.outLimiterPassthrough, "outLimiterPassthrough");
    RegisterOutputVar(*this, s.outLimiterPassthroughLed, "outLimiterPassthroughLed");
    RegisterInputVar(*this, s.inDryWetPassthrough, "inDryWetPassthrough");
    RegisterOutputVar(*this, s.outDryWetPassthrough, "outDryWetPassthrough");
    RegisterInputVar(*this, s.inDryWetCurvePassthrough, "inDryWetCurvePassthrough");
    RegisterOutputVar(*this, s.outDryWetCurvePassthrough, "outDryWetCurvePassthrough");
    // The array counts from 0, the published names from 1.
    RegisterOutputVar(*this, s.outDryWetCurveLed[0], "outDryWetCurveLed1");
    RegisterOutputVar(*this, s.outDryWetCurveLed[1], "outDryWetCurveLed2");
    RegisterOutputVar(*this, s.outDryWetCurveLed[2], "outDryWetCurveLed3");
}

template <std::size_t N>
void StereoAudioOutWithMixer<N>::ProcessBlock(std::size_t frames) noexcept
{
    // MixChannel adds with +=, so without this the previous block's mix would be summed in again.
    std::fill(std::begin(_mixLeft.samples), std::end(_mixLeft.samples), 0.0f);
    std::fill(std::begin(_mixRight.samples), std::end(_mixRight.samples), 0.0f);
    _mixLeft.MarkWritten();
    _mixRight.MarkWritten();

    // Copied before it is cleared, because each channel of this block still needs it to suppress
    // its ramp.
    const bool noRamp = this->resetPending;
    this->resetPending = false;
    for (std::size_t n = 0; n < N; ++n)
    {
        MixChannel(n, frames, noRamp);
    }
    _outputStage.ProcessBlock(frames);
}

template <std::size_t N>
void StereoAudioOutWithMixer<N>::MixChannel(std::size_t n, std::size_t frames, bool noRamp) noexcept
{
    InputVar& panInput = inChannelPan[n];
    InputVar& gainInput = inChannelGain[n];
    const float previousPan = panInput.PreviousFirstReadAware();
    const float pan = panInput.Read();
    const float previousGain = gainInput.PreviousFirstReadAware();
    const float gain = gainInput.Read();

    // A channel without signal adds nothing; its controls are still read so that their ramps stay in step.
    const InputBuffer& input = inAudio[n];
    if (input.IsSilent(frames))
    {
        return;
    }

    const PanWeights to = WeightsFor(pan);
    // The weights are interpolated rather than the pan value, so the sine and cosine are computed
    // at most twice per channel and block instead of per sample.
    const PanWeights from = noRamp ? to : WeightsFor(previousPan);
    const float g1 = kGainScale * gain;
    const float g0 = noRamp ? g1 : kGainScale * previousGain;
    const float* x = input.Samples();
    float* left = _mixLeft.samples;
    float* right = _mixRight.samples;

    // The test compares derived weights, not raw pan values: a move from 6 to 8 counts as steady,
    // since both are clamped to hard right.
    if (g0 == g1 && from.left == to.left && from.right == to.right)
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            left[i] += x[i] * g1 * to.left;
            right[i] += x[i] * g1 * to.right;
        }
        return;
    }
    const float count = static_cast<float>(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // t stops one step short of 1: a gain factor going from 0 to 1 over 4 frames takes 0,
        // 0.25, 0.5, 0.75.
        const float t = static_cast<float>(i) / count;
        const float g = g0 + t * (g1 - g0);
        left[i] += x[i] * g * (from.left + t * (to.left - from.left));
        right[i] += x[i] * g * (from.right + t * (to.right - from.right));
    }
}

template <std::size_t N>
void StereoAudioOutWithMixer<N>::PrepareForSampleRate()
{
    if (_outputStage.sampleRate != this->sampleRate)
    {
        _outputStage.SetSampleRate(this->sampleRate);
    }
    // The reset runs even if the rate already matched, so the stage restarts either way.
    _outputStage.Reset();
}

template <std::size_t N>
void StereoAudioOutWithMixer<N>::ResetState()
{
    _outputStage.Reset();
}

// The member definitions live in this source file, so another channel count needs its own
// instantiation here.
template class StereoAudioOutWithMixer<4>;

} // namespace nd4
