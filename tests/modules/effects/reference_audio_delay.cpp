// The stereo delay as it was before its channels ran in one loop, kept to compare the sound against.

#include "modules/effects/reference_audio_delay.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/rate_sized_storage.h"

namespace nd4::reference
{

namespace
{

// Both filters keep running past these two limits and only their output is set aside, so their
// state is current when a cutoff moves back into range.
constexpr float kLowPassBypassFrom = 21000.0f;
constexpr float kHighPassBypassUpTo = 15.1f;
constexpr float kCutoffCeiling = 22000.0f;
// The lower ceiling applies: at 44100 Hz the share gives 22005.9, so 22000 wins; at 22050 Hz it
// gives 11002.95, just below half the rate.
constexpr float kCutoffRateShare = 0.499f;
// Added to the filter inputs so that a decaying state does not sink into slow subnormal floats.
constexpr float kGuard = 1e-22f;

std::uint64_t PowerOfTwoAtLeast(std::uint64_t n) noexcept
{
    // Positions wrap with a bit mask, which needs a power of two. 882000 gives 1048576; an n above
    // 2^63 would shift the length to 0 and never end, so the caller caps it first.
    std::uint64_t length = 2;
    while (length < n)
    {
        length <<= 1;
    }
    return length;
}

/** Weights of the three taps for a read p samples behind the newest tap (quadratic through the three). */
struct TapWeights
{
    float w0;
    float w1;
    float w2;

    /** `whole` is the delay's whole frames (the delay is positive). */
    static TapWeights For(float delay, float whole) noexcept
    {
        // p runs from 0.5 to 1.5, which keeps the read around the middle tap. A delay of 100.25
        // gives p = 0.75 and weights 0.15625, 0.9375 and -0.09375, which sum to 1.
        const float p = delay - whole + 0.5f;
        return {(p - 1.0f) * (p - 2.0f) * 0.5f, -p * (p - 2.0f), p * (p - 1.0f) * 0.5f};
    }
};

} // namespace

template <int MaxSeconds, std::size_t Channels>
AudioDelay<MaxSeconds, Channels>::AudioDelay(float rate) : Base(rate)
{
    PrepareForSampleRate();
}

template <int MaxSeconds, std::size_t Channels>
std::uint64_t AudioDelay<MaxSeconds, Channels>::LengthFor(float sampleRate) noexcept
{
    const double wanted = std::ceil(static_cast<double>(MaxSeconds) * static_cast<double>(sampleRate));
    // The comparison is false for NaN too, so a bad rate yields the two-frame minimum instead of
    // an undefined conversion.
    const double limited = wanted > 2.0 ? std::min(wanted, static_cast<double>(kMaxLineLength)) : 2.0;
    return PowerOfTwoAtLeast(static_cast<std::uint64_t>(limited));
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ReserveForSampleRate(float rate)
{
    // Sized from the rate passed in, not from the current one, and put in the spares: the live
    // lines stay usable until PrepareForSampleRate takes the spares over.
    const std::size_t length = static_cast<std::size_t>(LengthFor(rate));
    for (std::size_t c = 0; c < Channels; ++c)
        ReserveSpare(_lines[c], _spareLines[c], length);
    ReserveSpare(_stamps, _spareStamps, length);
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::PrepareForSampleRate()
{
    _length = LengthFor(this->sampleRate);
    _mask = _length - 1;
    for (std::size_t c = 0; c < Channels; ++c)
    {
        SizeFromSpare(_lines[c], _spareLines[c], static_cast<std::size_t>(_length));
        std::fill(_lines[c].begin(), _lines[c].end(), 0.0f);
    }
    SizeFromSpare(_stamps, _spareStamps, static_cast<std::size_t>(_length));
    // Stamps and generation both restart at 0, so the whole line counts as current. That is why
    // the lines themselves must be zeroed here, unlike on a clear.
    std::fill(_stamps.begin(), _stamps.end(), 0u);
    _generation = 0;
    _write = 0;
}

template <int MaxSeconds, std::size_t Channels>
float AudioDelay<MaxSeconds, Channels>::DelayFrames(float seconds, std::size_t frames, bool compensate) const noexcept
{
    float d = seconds * this->sampleRate;
    if (compensate)
    {
        d -= static_cast<float>(frames);
    }
    // One block at least, so the read never meets this block's writes; a NaN takes the shortest delay.
    const float shortest = static_cast<float>(frames);
    // Keeps the oldest tap inside the line. If the block is longer than this limit, the lower
    // bound wins in the next line.
    const float longest = _length > kTapSpan ? static_cast<float>(_length - kTapSpan) : 0.0f;
    return LimitTo(d, shortest, longest > shortest ? longest : shortest);
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::UpdateStage(Stage& stage, float cutoffHz) const noexcept
{
    const float ceiling = std::min(kCutoffCeiling, kCutoffRateShare * this->sampleRate);
    stage.cutoff = LimitTo(cutoffHz, 0.0f, ceiling);
    stage.section = TrapezoidalOnePole::For(stage.cutoff, this->sampleRate);
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ProcessBlock(std::size_t frames) noexcept
{
    // The control is a base-2 exponent in seconds: -1 is 0.5 s, 0 is 1 s. The previous value is
    // where the ramp across this block starts.
    const float timePrevious = std::exp2(inDelayTime.PreviousFirstReadAware());
    const float timeCurrent = std::exp2(inDelayTime.Read());
    const bool compensate = inFeedbackCompensation.Read() >= kGateThreshold;
    // A level, not an edge: while a gate stays high, each non-empty block clears again.
    const bool clear =
        inClearJack.Read() >= kGateThreshold || inClearSwitch.Read() >= kGateThreshold || this->resetPending;

    const float feedbackStart = LimitTo(inFeedbackAmount.PreviousFirstReadAware() * 0.1f, 0.0f, 1.0f);
    const float feedbackEnd = LimitTo(inFeedbackAmount.Read() * 0.1f, 0.0f, 1.0f);

    outClearLed.Update(clear ? kTriggerPulse : 0.0f);
    outFeedbackCompensationLed.Update(compensate ? kTriggerPulse : 0.0f);

    // The sections are rebuilt only when a cutoff changed; a pending reset rebuilds them below in
    // any case.
    const bool lowPassChanged =
        inLowPassCutoff.IsFirstRead() || !SameValue(inLowPassCutoff.Peek(), inLowPassCutoff.PreviousPlain());
    const bool highPassChanged =
        inHighPassCutoff.IsFirstRead() || !SameValue(inHighPassCutoff.Peek(), inHighPassCutoff.PreviousPlain());
    const float lowPassHz = kMiddleCHz * std::exp2(inLowPassCutoff.Read());
    const float highPassHz = kMiddleCHz * std::exp2(inHighPassCutoff.Read());
    if (lowPassChanged)
    {
        UpdateStage(_lowPass, lowPassHz);
    }
    if (highPassChanged)
    {
        UpdateStage(_highPass, highPassHz);
    }

    // Leaves before the divisions by `frames`. A pending reset stays pending and is carried out by
    // the next block that has frames.
    if (frames == 0)
    {
        return;
    }

    // After a reset the ramp starts at its own end, so the read does not sweep in from the old
    // delay time.
    const float delayStart = DelayFrames(this->resetPending ? timeCurrent : timePrevious, frames, compensate);
    const float delayEnd = DelayFrames(timeCurrent, frames, compensate);

    if (this->resetPending)
    {
        this->resetPending = false;
        // Places the first read at the start of the line: a delay of 24000.25 sets the write to
        // 24001, and 24000 whole frames back is index 1.
        _write = static_cast<std::uint64_t>(std::ceil(delayEnd)) & _mask;
        UpdateStage(_lowPass, lowPassHz);
        UpdateStage(_highPass, highPassHz);
    }
    if (clear)
    {
        // Clears without touching the lines: frames stamped with an older generation now read as
        // 0, so the cost does not grow with the line length.
        ++_generation;
    }

    const float feedbackStep = (feedbackEnd - feedbackStart) / static_cast<float>(frames);
    // Decided on the unlimited frequencies. A NaN fails both comparisons and bypasses both
    // filters.
    const bool lowPassOn = lowPassHz < kLowPassBypassFrom;
    const bool highPassOn = highPassHz > kHighPassBypassUpTo;
    for (std::size_t c = 0; c < Channels; ++c)
    {
        ProcessChannel(c, frames, delayStart, delayEnd, feedbackStart, feedbackStep, lowPassOn, highPassOn);
    }

    // The channels share the stamps, so this waits until the last one has run. Stamped earlier, an
    // old sample still ahead of the write could pass for a current one in a later channel.
    for (std::size_t j = 0; j < frames; ++j)
    {
        _stamps[(_write + j) & _mask] = _generation;
    }
    _write = (_write + frames) & _mask;
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ProcessChannel(std::size_t c, std::size_t frames, float delayStart,
                                                      float delayEnd, float feedbackStart, float feedbackStep,
                                                      bool lowPassOn, bool highPassOn) noexcept
{
    const float* x = inSignal[c].Samples();
    // With nothing connected, the channel feeds back its own output of the previous block.
    const float* f = inFeedbackSignal[c].IsAudioConnected() ? inFeedbackSignal[c].Samples() : _feedback[c];
    float* out = outDelayedSignal[c].samples;
    float* const line = _lines[c].data();
    const std::uint32_t* const stamps = _stamps.data();
    const std::uint32_t generation = _generation;
    const std::uint64_t mask = _mask;
    const std::uint64_t write = _write;
    const std::uint64_t length = _length;

    const bool steady = delayStart == delayEnd;
    const float delayStep = (delayEnd - delayStart) / static_cast<float>(frames);
    // Delays are whole frames plus a fraction, far below 2^63: a signed conversion truncates them.
    std::uint64_t back = static_cast<std::uint64_t>(static_cast<std::int64_t>(delayEnd));
    TapWeights weights = TapWeights::For(delayEnd, static_cast<float>(back));

    const TrapezoidalOnePole lowPass = _lowPass.section;
    const TrapezoidalOnePole highPass = _highPass.section;
    float lowState = _lowPass.state[c];
    float highState = _highPass.state[c];
    float feedback = feedbackStart;

    for (std::size_t j = 0; j < frames; ++j)
    {
        if (!steady)
        {
            const float d = delayStart + static_cast<float>(j) * delayStep;
            const std::int64_t whole = static_cast<std::int64_t>(d);
            back = static_cast<std::uint64_t>(whole);
            weights = TapWeights::For(d, static_cast<float>(whole));
        }
        // Adding `length` keeps the difference from going negative and vanishes in the mask:
        // length 8, write 1 and back 3 give (1 + 8 - 3) & 7 = 6.
        const std::uint64_t i0 = (write + j + length - back) & mask;
        const std::uint64_t i1 = (i0 - 1) & mask;
        const std::uint64_t i2 = (i0 - 2) & mask;
        const float s0 = stamps[i0] == generation ? line[i0] : 0.0f;
        const float s1 = stamps[i1] == generation ? line[i1] : 0.0f;
        const float s2 = stamps[i2] == generation ? line[i2] : 0.0f;

        line[(write + j) & mask] = Limit(x[j]);
        // Feedback goes one block back, onto the input it belongs to: with 64 frames and write
        // 1000, frame 5 lands on 941, where frame 5 of the last block was stored. The internal
        // loop thus gains no extra block of delay. The taps are read before this addition, so keep
        // that order.
        line[(write + length - frames + j) & mask] += Limit(feedback * f[j]);

        const float y = s0 * weights.w0 + s1 * weights.w1 + s2 * weights.w2;
        const float low = lowPass.LowPass(y + kGuard, lowState);
        const float a = lowPassOn ? low : y;
        const float u = a + kGuard;
        // The high-pass is the input minus its own low-pass, fed with whatever the first stage
        // passed on.
        const float high = u - highPass.LowPass(u, highState);
        out[j] = highPassOn ? high : a;
        feedback += feedbackStep;
    }
    _lowPass.state[c] = lowState;
    _highPass.state[c] = highState;
    outDelayedSignal[c].MarkWritten();
    // Saved even while an external feedback signal is connected, so unplugging it continues from
    // the latest output.
    std::copy(out, out + frames, _feedback[c]);
}

// The member definitions live in this source file, so another length or channel count needs its
// own instantiation here.
template class AudioDelay<20, 2>;

} // namespace nd4::reference
