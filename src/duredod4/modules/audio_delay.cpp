/*
 * Delays each channel by reading its own ring line through three neighbouring taps, then filters
 * the result with a low-pass and a high-pass stage. ProcessBlock turns the controls into delay,
 * gain and cutoff values; ProcessChannels works out the tap distances and weights shared by the
 * channels and picks one of two loops. ProcessStages is the loop for blocks whose taps are all
 * current and whose inputs and outputs are separate, and ProcessFrames handles the rest. Both
 * write at _write, add the feedback one block behind it and leave the filter states for the next
 * block. _current and _write advance only after the loop, because the tap distances count from the
 * block's first write.
 */
#include "duredod4/modules/audio_delay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/rate_sized_storage.h"

namespace nd4
{

namespace
{

constexpr float kLowPassBypassFrom = 21000.0f;
// The default cutoff of 15 Hz falls below this even if exp2 rounds it up a little.
constexpr float kHighPassBypassUpTo = 15.1f;
constexpr float kCutoffCeiling = 22000.0f;
constexpr float kCutoffRateShare = 0.499f;
// Added to each filter's input so that in silence a decaying state settles around this small but
// normal float instead of sinking into subnormal numbers, which many processors handle slowly.
constexpr float kGuard = 1e-22f;

// Starts at 2 and doubles, so 960000 gives 1048576. The doubling needs n to be at most 2^63, or
// the shift would reach zero and the loop would not end; LengthFor passes at most kMaxLineLength.
std::uint64_t PowerOfTwoAtLeast(std::uint64_t n) noexcept
{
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
        // p runs from 0.5 up to 1.5, which keeps the read point around the middle tap. A delay of
        // 100.25 gives p = 0.75 and the weights 0.15625, 0.9375 and -0.09375. The weights sum to
        // 1, so a constant signal passes unchanged.
        const float p = delay - whole + 0.5f;
        return {(p - 1.0f) * (p - 2.0f) * 0.5f, -p * (p - 2.0f), p * (p - 1.0f) * 0.5f};
    }
};

/** True when any of the values lies beyond lower..upper (NaN does not). */
bool AnyBeyond(const float* values, std::size_t count, float lower, float upper) noexcept
{
    std::size_t j = 0;
    bool beyond = false;
#if defined(__SSE2__)
    const __m128 top = _mm_set1_ps(upper);
    const __m128 bottom = _mm_set1_ps(lower);
    __m128 flags = _mm_setzero_ps();
    for (; j + 4 <= count; j += 4)
    {
        const __m128 v = _mm_loadu_ps(values + j);
        // Collects the results of all the groups without branching; the flags are looked at once,
        // after the loop. Comparisons with NaN are false in these instructions, just as in the
        // scalar tail.
        flags = _mm_or_ps(flags, _mm_or_ps(_mm_cmpgt_ps(v, top), _mm_cmplt_ps(v, bottom)));
    }
    beyond = _mm_movemask_ps(flags) != 0;
#endif
    for (; j < count; ++j)
    {
        beyond = beyond || values[j] > upper || values[j] < lower;
    }
    return beyond;
}

/** True when two blocks of `frames` samples share memory. */
bool Overlap(const float* a, const float* b, std::size_t frames) noexcept
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const std::uintptr_t span = frames * sizeof(float);
    // The ranges are half open, so two blocks that merely touch do not count as overlapping.
    // Comparing integers avoids ordering pointers into unrelated arrays.
    return x < y + span && y < x + span;
}

} // namespace

/** What every channel of one block shares. */
template <int MaxSeconds, std::size_t Channels>
struct AudioDelay<MaxSeconds, Channels>::Plan
{
    std::size_t frames;
    // Both ends of the ramp are kept because ProcessFrames works out its delays from them again
    // instead of using the distances and weights below.
    float delayStart;
    float delayEnd;
    /** The delay holds: one set of weights, at index 0. */
    bool steady;
    bool lowPassOn;
    bool highPassOn;
    /** The feedback gain of each frame. */
    float feedback[kAudioBufferSize];
    /** How far each frame's newest tap lies behind the block's first write. */
    std::uint32_t distance[kAudioBufferSize];
    float w0[kAudioBufferSize];
    float w1[kAudioBufferSize];
    float w2[kAudioBufferSize];
};

template <int MaxSeconds, std::size_t Channels>
AudioDelay<MaxSeconds, Channels>::AudioDelay(float rate) : Base(rate)
{
    PrepareForSampleRate();
}

template <int MaxSeconds, std::size_t Channels>
std::uint64_t AudioDelay<MaxSeconds, Channels>::LengthFor(float sampleRate) noexcept
{
    const double wanted = std::ceil(static_cast<double>(MaxSeconds) * static_cast<double>(sampleRate));
    // The comparison is false for a NaN or negative rate, which then gets the smallest line of 2
    // instead of an undefined conversion to an integer. For 20 s at 48000 Hz the wanted 960000
    // frames become a line of 1048576.
    const double limited = wanted > 2.0 ? std::min(wanted, static_cast<double>(kMaxLineLength)) : 2.0;
    return PowerOfTwoAtLeast(static_cast<std::uint64_t>(limited));
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ReserveForSampleRate(float rate)
{
    // Taken from the same LengthFor as in PrepareForSampleRate, so for the same rate the length
    // reserved here is the length asked for there.
    const std::size_t length = static_cast<std::size_t>(LengthFor(rate));
    for (std::size_t c = 0; c < Channels; ++c)
        ReserveSpare(_lines[c], _spareLines[c], length);
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::PrepareForSampleRate()
{
    _length = LengthFor(this->sampleRate);
    // Works as a wrap only because the length is a power of two: position & _mask then equals
    // position modulo _length, also for differences that went below zero.
    _mask = _length - 1;
    for (std::size_t c = 0; c < Channels; ++c)
    {
        SizeFromSpare(_lines[c], _spareLines[c], static_cast<std::size_t>(_length));
        std::fill(_lines[c].begin(), _lines[c].end(), 0.0f);
    }
    // The zeros just filled in count as current samples, so the first blocks can already take the
    // ProcessStages path.
    _current = _length;
    _write = 0;
}

template <int MaxSeconds, std::size_t Channels>
float AudioDelay<MaxSeconds, Channels>::DelayFrames(float seconds, std::size_t frames, bool compensate) const noexcept
{
    float d = seconds * this->sampleRate;
    if (compensate)
    {
        // At 48000 Hz, 0.5 s is 24000 frames; with compensation and a block of 64 frames it
        // becomes 23936.
        d -= static_cast<float>(frames);
    }
    // One block at least, so the read never meets this block's writes; a NaN takes the shortest delay.
    const float shortest = static_cast<float>(frames);
    // The oldest tap lies two frames behind the newest, so a delay of _length - 3 still reads
    // inside the line. The test comes first because the subtraction is unsigned and would wrap on
    // a very short line.
    const float longest = _length > kTapSpan ? static_cast<float>(_length - kTapSpan) : 0.0f;
    return LimitTo(d, shortest, longest > shortest ? longest : shortest);
}

template <int MaxSeconds, std::size_t Channels>
float AudioDelay<MaxSeconds, Channels>::TimeFor(float exponent) noexcept
{
    // Compares bits, not values, so that a repeated NaN also counts as unchanged. The initial pair
    // of exponent 0 and time 1 is already consistent. ProcessBlock asks for the previous value
    // first, so on a moving control usually only the current one needs exp2.
    if (std::bit_cast<std::uint32_t>(exponent) != std::bit_cast<std::uint32_t>(_timeExponent))
    {
        _timeExponent = exponent;
        _time = std::exp2(exponent);
    }
    return _time;
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::UpdateStage(Stage& stage, float cutoffHz) const noexcept
{
    // Keeps the cutoff as asked for, before limiting: ProcessBlock decides the bypass by it and
    // passes it in again after a reset. At a rate of 32000 Hz the ceiling is 15968 Hz, so the
    // limited value could never reach the 21000 Hz bypass point.
    stage.hz = cutoffHz;
    const float ceiling = std::min(kCutoffCeiling, kCutoffRateShare * this->sampleRate);
    stage.cutoff = LimitTo(cutoffHz, 0.0f, ceiling);
    stage.section = TrapezoidalOnePole::For(stage.cutoff, this->sampleRate);
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ProcessBlock(std::size_t frames) noexcept
{
    const float timePrevious = TimeFor(inDelayTime.PreviousFirstReadAware());
    const float timeCurrent = TimeFor(inDelayTime.Read());
    const bool compensate = inFeedbackCompensation.Read() >= kGateThreshold;
    // Held in a local because resetPending is dropped further down, before the clear is carried
    // out.
    const bool clear =
        inClearJack.Read() >= kGateThreshold || inClearSwitch.Read() >= kGateThreshold || this->resetPending;

    const float feedbackStart = LimitTo(inFeedbackAmount.PreviousFirstReadAware() * 0.1f, 0.0f, 1.0f);
    const float feedbackEnd = LimitTo(inFeedbackAmount.Read() * 0.1f, 0.0f, 1.0f);

    outClearLed.Update(clear ? kTriggerPulse : 0.0f);
    outFeedbackCompensationLed.Update(compensate ? kTriggerPulse : 0.0f);

    // Both change tests come before the Read() calls, so they see the inputs as they stood before
    // this block's reading. exp2 and the section's coefficients are worked out again only on a
    // change.
    const bool lowPassChanged =
        inLowPassCutoff.IsFirstRead() || !SameValue(inLowPassCutoff.Peek(), inLowPassCutoff.PreviousPlain());
    const bool highPassChanged =
        inHighPassCutoff.IsFirstRead() || !SameValue(inHighPassCutoff.Peek(), inHighPassCutoff.PreviousPlain());
    const float lowPassExponent = inLowPassCutoff.Read();
    const float highPassExponent = inHighPassCutoff.Read();
    if (lowPassChanged)
    {
        UpdateStage(_lowPass, kMiddleCHz * std::exp2(lowPassExponent));
    }
    if (highPassChanged)
    {
        UpdateStage(_highPass, kMiddleCHz * std::exp2(highPassExponent));
    }

    // Leaves after the controls are read and before the divisions by frames. A pending reset stays
    // pending and is carried out by the next block that has frames.
    if (frames == 0)
    {
        return;
    }

    // After a reset the ramp starts at the current time, so the delay holds its new value at once
    // instead of gliding from the old one.
    const float delayStart = DelayFrames(this->resetPending ? timeCurrent : timePrevious, frames, compensate);
    const float delayEnd = DelayFrames(timeCurrent, frames, compensate);

    if (this->resetPending)
    {
        this->resetPending = false;
        // Places the first frame's newest tap at position 0 or 1 of the line: a delay of 100.25
        // gives a write position of 101 and a tap at 101 - 100 = 1.
        _write = static_cast<std::uint64_t>(std::ceil(delayEnd)) & _mask;
        // The sections depend on the sample rate as well as the cutoff, and an unchanged cutoff
        // would not have refreshed them above.
        UpdateStage(_lowPass, _lowPass.hz);
        UpdateStage(_highPass, _highPass.hz);
    }
    if (clear)
    {
        // Takes effect within this block: the delay is at least one block, so each tap lies at
        // least one frame behind the first write and reads as 0. The feedback added in this block
        // lands on positions older than the clear, so it is dropped too.
        _current = 0;
    }

    const float feedbackStep = (feedbackEnd - feedbackStart) / static_cast<float>(frames);
    const bool lowPassOn = _lowPass.hz < kLowPassBypassFrom;
    const bool highPassOn = _highPass.hz > kHighPassBypassUpTo;
    ProcessChannels(frames, delayStart, delayEnd, feedbackStart, feedbackStep, lowPassOn, highPassOn);

    // Counting past the line length would gain nothing, because no tap reaches farther back than
    // that.
    _current = std::min<std::uint64_t>(_current + frames, _length);
    _write = (_write + frames) & _mask;
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ProcessChannels(std::size_t frames, float delayStart, float delayEnd,
                                                       float feedbackStart, float feedbackStep, bool lowPassOn,
                                                       bool highPassOn) noexcept
{
    // The arrays hold kAudioBufferSize entries and are not initialised, so frames must not exceed
    // that size, and only the entries filled below may be read.
    Plan plan;
    plan.frames = frames;
    plan.delayStart = delayStart;
    plan.delayEnd = delayEnd;
    plan.steady = delayStart == delayEnd;
    plan.lowPassOn = lowPassOn;
    plan.highPassOn = highPassOn;
    // The ramp stops one step short of its end, which the next block then starts from: going from
    // 0.2 to 0.6 in 64 frames adds 0.00625 per frame and ends at 0.59375.
    float gain = feedbackStart;
    for (std::size_t j = 0; j < frames; ++j)
    {
        plan.feedback[j] = gain;
        gain += feedbackStep;
    }

    std::uint32_t farthest = 0;
    if (plan.steady)
    {
        // Delays lie below the longest line, 2^23 frames: 32 bits truncate them as 64 bits do.
        const std::int32_t whole = static_cast<std::int32_t>(delayEnd);
        const TapWeights weights = TapWeights::For(delayEnd, static_cast<float>(whole));
        plan.w0[0] = weights.w0;
        plan.w1[0] = weights.w1;
        plan.w2[0] = weights.w2;
        for (std::size_t j = 0; j < frames; ++j)
        {
            // The delay is at least frames, so whole - j stays at 1 or more and the unsigned
            // subtraction cannot wrap.
            plan.distance[j] = static_cast<std::uint32_t>(whole) - static_cast<std::uint32_t>(j);
        }
        farthest = plan.distance[0];
    }
    else
    {
        const float delayStep = (delayEnd - delayStart) / static_cast<float>(frames);
        // 32-bit frame numbers: the same values, in a loop the compiler can run four frames at a time.
        const std::int32_t count = static_cast<std::int32_t>(frames);
        for (std::int32_t j = 0; j < count; ++j)
        {
            // Computed from j instead of summed up, so no frame depends on the one before.
            // ProcessFrames uses the same formula, which gives both paths the same taps.
            const float d = delayStart + static_cast<float>(j) * delayStep;
            const std::int32_t whole = static_cast<std::int32_t>(d);
            const TapWeights weights = TapWeights::For(d, static_cast<float>(whole));
            plan.w0[j] = weights.w0;
            plan.w1[j] = weights.w1;
            plan.w2[j] = weights.w2;
            plan.distance[j] = static_cast<std::uint32_t>(whole - j);
        }
        // The ramp's whole frames move one way only, so the ends bound every frame's distance.
        farthest = std::max(plan.distance[0], plan.distance[frames - 1] + static_cast<std::uint32_t>(frames - 1));
    }

    // Stages need every tap current and no input reading an output: they read the inputs for the whole block
    // before the first output is written.
    bool staged = farthest + std::uint64_t{2} <= _current;
    // Each input is checked against the outputs of all channels, not just its own, since the loop
    // writes every channel's output before it moves to the next frame. One overlap sends the whole
    // block to ProcessFrames.
    for (std::size_t c = 0; c < Channels && staged; ++c)
    {
        for (std::size_t k = 0; k < Channels; ++k)
        {
            const float* const out = outDelayedSignal[k].samples;
            staged = staged && !Overlap(inSignal[c].Samples(), out, frames) &&
                     !(inFeedbackSignal[c].IsAudioConnected() && Overlap(inFeedbackSignal[c].Samples(), out, frames));
        }
    }

    if (staged)
    {
        ProcessStages(plan);
    }
    else
    {
        ProcessFrames(plan);
    }
    for (std::size_t c = 0; c < Channels; ++c)
    {
        outDelayedSignal[c].MarkWritten();
        // Kept even while a feedback cable is connected, so that unplugging it continues with the
        // latest output and not with an old block.
        std::copy(outDelayedSignal[c].samples, outDelayedSignal[c].samples + frames, _feedback[c]);
    }
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ProcessStages(const Plan& plan) noexcept
{
    const std::size_t frames = plan.frames;
    const std::uint64_t mask = _mask;
    const std::uint64_t write = _write;
    const std::uint64_t length = _length;
    // The position where the previous block's first frame was written, given blocks of equal size.
    // With write 0, a length of 1048576 and 64 frames it is 1048512.
    const std::uint64_t fed = (write + length - frames) & mask;

    // The values to write, for the whole block first: the limiter passes its straight part unchanged, and most
    // blocks never leave it.
    const float* now[Channels];
    float added[Channels][kAudioBufferSize];
    float limited[Channels][kAudioBufferSize];
    float* line[Channels];
    float* out[Channels];
    for (std::size_t c = 0; c < Channels; ++c)
    {
        const float* const x = inSignal[c].Samples();
        const float* const f =
            inFeedbackSignal[c].IsAudioConnected() ? inFeedbackSignal[c].Samples() : _feedback[c];
        for (std::size_t j = 0; j < frames; ++j)
        {
            added[c][j] = plan.feedback[j] * f[j];
        }
        // While nothing needs limiting this points straight at the input, which the loop below
        // then reads as it goes. That is one reason why inputs and outputs must not share memory
        // on this path.
        now[c] = x;
        if (AnyBeyond(x, frames, kWriteLimiter.lower, kWriteLimiter.upper) ||
            AnyBeyond(added[c], frames, kWriteLimiter.lower, kWriteLimiter.upper))
        {
            for (std::size_t j = 0; j < frames; ++j)
            {
                // The limited input goes to a buffer of its own because the input block belongs to
                // someone else. When only one of the two signals leaves the straight part,
                // limiting both does no harm, as values inside it pass unchanged.
                limited[c][j] = Limit(x[j]);
                added[c][j] = Limit(added[c][j]);
            }
            now[c] = limited[c];
        }
        line[c] = _lines[c].data();
        out[c] = outDelayedSignal[c].samples;
    }

    // Then one loop in frame order, each frame's taps before its writes (a tap may be a position this block's
    // feedback is added to, or one it writes a line later), and the filters, whose recursions the rest of the
    // frame's work overlaps.
    const std::size_t weightStep = plan.steady ? 0 : 1;
    const TrapezoidalOnePole lowPass = _lowPass.section;
    const TrapezoidalOnePole highPass = _highPass.section;
    const bool lowPassOn = plan.lowPassOn;
    const bool highPassOn = plan.highPassOn;
    constexpr std::size_t kPairs = Channels / 2;
#if defined(__SSE2__)
    // Two channels share one register: their recursions are independent lanes doing the scalar steps.
    const __m128 guard = _mm_set1_ps(kGuard);
    const __m128 lowGain = _mm_set1_ps(lowPass.gain);
    const __m128 lowInput = _mm_set1_ps(lowPass.inputWeight);
    const __m128 lowHold = _mm_set1_ps(lowPass.stateWeight);
    const __m128 highGain = _mm_set1_ps(highPass.gain);
    const __m128 highInput = _mm_set1_ps(highPass.inputWeight);
    const __m128 highHold = _mm_set1_ps(highPass.stateWeight);
    // The minimum of 1 avoids an array of size zero when there is a single channel.
    __m128 lowPairs[kPairs > 0 ? kPairs : 1];
    __m128 highPairs[kPairs > 0 ? kPairs : 1];
    for (std::size_t k = 0; k < kPairs; ++k)
    {
        lowPairs[k] = _mm_setr_ps(_lowPass.state[2 * k], _lowPass.state[2 * k + 1], 0.0f, 0.0f);
        highPairs[k] = _mm_setr_ps(_highPass.state[2 * k], _highPass.state[2 * k + 1], 0.0f, 0.0f);
    }
    // With an odd number of channels the last one has no partner and takes the scalar loop; with
    // two channels that loop does nothing.
    constexpr std::size_t kFirstSingle = 2 * kPairs;
#else
    constexpr std::size_t kFirstSingle = 0;
#endif
    float lowState[Channels];
    float highState[Channels];
    for (std::size_t c = 0; c < Channels; ++c)
    {
        lowState[c] = _lowPass.state[c];
        highState[c] = _highPass.state[c];
    }

    for (std::size_t j = 0; j < frames; ++j)
    {
        // Adding length first keeps the sum from going below zero: write 10 and distance 100 in a
        // line of 1048576 give 1048486. i1 and i2 are the next older samples.
        const std::uint64_t i0 = (write + length - plan.distance[j]) & mask;
        const std::uint64_t i1 = (i0 - 1) & mask;
        const std::uint64_t i2 = (i0 - 2) & mask;
        const float w0 = plan.w0[j * weightStep];
        const float w1 = plan.w1[j * weightStep];
        const float w2 = plan.w2[j * weightStep];
        const std::uint64_t written = (write + j) & mask;
        const std::uint64_t feedBack = (fed + j) & mask;
        float y[Channels];
#pragma GCC unroll 4
        for (std::size_t c = 0; c < Channels; ++c)
        {
            float* const l = line[c];
            y[c] = l[i0] * w0 + l[i1] * w1 + l[i2] * w2;
            l[written] = now[c][j];
            // Adds to a sample the previous block has already written, so it must stay an
            // addition; an assignment would erase the input stored there.
            l[feedBack] += added[c][j];
        }
#if defined(__SSE2__)
        for (std::size_t k = 0; k < kPairs; ++k)
        {
            const __m128 in = _mm_unpacklo_ps(_mm_set_ss(y[2 * k]), _mm_set_ss(y[2 * k + 1]));
            const __m128 x = _mm_add_ps(in, guard);
            // The output is made from the old state, and only then does the state move by gain
            // times the difference between input and output. Swapping the two lines would change
            // the filter.
            const __m128 lowOut = _mm_add_ps(_mm_mul_ps(x, lowInput), _mm_mul_ps(lowPairs[k], lowHold));
            lowPairs[k] = _mm_add_ps(lowPairs[k], _mm_mul_ps(lowGain, _mm_sub_ps(x, lowOut)));
            // The low-pass has run either way and the bypass only picks the result, so its state
            // keeps following the signal and is not stale when the stage is switched in.
            const __m128 a = lowPassOn ? lowOut : in;
            const __m128 u = _mm_add_ps(a, guard);
            const __m128 highLow = _mm_add_ps(_mm_mul_ps(u, highInput), _mm_mul_ps(highPairs[k], highHold));
            highPairs[k] = _mm_add_ps(highPairs[k], _mm_mul_ps(highGain, _mm_sub_ps(u, highLow)));
            // The high-pass is the input less its low-passed part, taken from the same guarded
            // input.
            const __m128 result = highPassOn ? _mm_sub_ps(u, highLow) : a;
            _mm_store_ss(out[2 * k] + j, result);
            _mm_store_ss(out[2 * k + 1] + j, _mm_shuffle_ps(result, result, _MM_SHUFFLE(1, 1, 1, 1)));
        }
#endif
        for (std::size_t c = kFirstSingle; c < Channels; ++c)
        {
            const float lowOut = lowPass.LowPass(y[c] + kGuard, lowState[c]);
            const float a = lowPassOn ? lowOut : y[c];
            const float u = a + kGuard;
            const float high = u - highPass.LowPass(u, highState[c]);
            out[c][j] = highPassOn ? high : a;
        }
    }

#if defined(__SSE2__)
    // Replaces the starting states copied into these arrays with the final lanes; without this,
    // the loop below would store the paired channels' old states again.
    for (std::size_t k = 0; k < kPairs; ++k)
    {
        lowState[2 * k] = _mm_cvtss_f32(lowPairs[k]);
        lowState[2 * k + 1] = _mm_cvtss_f32(_mm_shuffle_ps(lowPairs[k], lowPairs[k], _MM_SHUFFLE(1, 1, 1, 1)));
        highState[2 * k] = _mm_cvtss_f32(highPairs[k]);
        highState[2 * k + 1] = _mm_cvtss_f32(_mm_shuffle_ps(highPairs[k], highPairs[k], _MM_SHUFFLE(1, 1, 1, 1)));
    }
#endif
    for (std::size_t c = 0; c < Channels; ++c)
    {
        _lowPass.state[c] = lowState[c];
        _highPass.state[c] = highState[c];
    }
}

template <int MaxSeconds, std::size_t Channels>
void AudioDelay<MaxSeconds, Channels>::ProcessFrames(const Plan& plan) noexcept
{
    const std::size_t frames = plan.frames;
    const float delayStart = plan.delayStart;
    const float delayEnd = plan.delayEnd;
    const float* const feedback = plan.feedback;
    // All channels run in one loop: they share the taps' positions and weights, and their filters' recursions
    // overlap instead of following one another.
    const float* x[Channels];
    const float* f[Channels];
    float* out[Channels];
    float* line[Channels];
    float lowState[Channels];
    float highState[Channels];
    for (std::size_t c = 0; c < Channels; ++c)
    {
        x[c] = inSignal[c].Samples();
        f[c] = inFeedbackSignal[c].IsAudioConnected() ? inFeedbackSignal[c].Samples() : _feedback[c];
        out[c] = outDelayedSignal[c].samples;
        line[c] = _lines[c].data();
        lowState[c] = _lowPass.state[c];
        highState[c] = _highPass.state[c];
    }
    const std::uint64_t current = _current;
    const std::uint64_t mask = _mask;
    const std::uint64_t write = _write;
    const std::uint64_t length = _length;

    const bool steady = plan.steady;
    const float delayStep = (delayEnd - delayStart) / static_cast<float>(frames);
    // Delays are whole frames plus a fraction, far below 2^63: a signed conversion truncates them.
    std::uint64_t back = static_cast<std::uint64_t>(static_cast<std::int64_t>(delayEnd));
    TapWeights weights = TapWeights::For(delayEnd, static_cast<float>(back));

    const TrapezoidalOnePole lowPass = _lowPass.section;
    const TrapezoidalOnePole highPass = _highPass.section;
    const bool lowPassOn = plan.lowPassOn;
    const bool highPassOn = plan.highPassOn;

    for (std::size_t j = 0; j < frames; ++j)
    {
        if (!steady)
        {
            const float d = delayStart + static_cast<float>(j) * delayStep;
            const std::int64_t whole = static_cast<std::int64_t>(d);
            back = static_cast<std::uint64_t>(whole);
            weights = TapWeights::For(d, static_cast<float>(whole));
        }
        // A tap is current when it lies no farther behind the block's first write than the current frames reach.
        const std::uint64_t behind = back - j;
        const std::uint64_t i0 = (write + length - behind) & mask;
        const std::uint64_t i1 = (i0 - 1) & mask;
        const std::uint64_t i2 = (i0 - 2) & mask;
        // With a delay of 100 and blocks of 64 frames, the first block after a clear has current =
        // 0 and reads only zeros. In the second, current = 64 and the newest tap turns fresh at j
        // = 36, exactly 100 frames after the clear; the other two follow one frame later each.
        const bool fresh0 = behind <= current;
        const bool fresh1 = behind + 1 <= current;
        const bool fresh2 = behind + 2 <= current;
        const std::uint64_t now = (write + j) & mask;
        const std::uint64_t fed = (write + length - frames + j) & mask;
#pragma GCC unroll 4
        for (std::size_t c = 0; c < Channels; ++c)
        {
            float* const l = line[c];
            const float s0 = fresh0 ? l[i0] : 0.0f;
            const float s1 = fresh1 ? l[i1] : 0.0f;
            const float s2 = fresh2 ? l[i2] : 0.0f;

            // The taps are loaded before this write and the inputs are read before this channel's
            // output is stored, so an input wired to its own channel's output still gives the
            // value it held when the frame began.
            l[now] = Limit(x[c][j]);
            // Input and feedback are limited separately, so their sum on the line can exceed what
            // the limiter lets through for one of them.
            l[fed] += Limit(feedback[j] * f[c][j]);

            const float y = s0 * weights.w0 + s1 * weights.w1 + s2 * weights.w2;
            const float low = lowPass.LowPass(y + kGuard, lowState[c]);
            const float a = lowPassOn ? low : y;
            const float u = a + kGuard;
            const float high = u - highPass.LowPass(u, highState[c]);
            out[c][j] = highPassOn ? high : a;
        }
    }
    for (std::size_t c = 0; c < Channels; ++c)
    {
        _lowPass.state[c] = lowState[c];
        _highPass.state[c] = highState[c];
    }
}

// The member definitions live in this source file, so any other pair of seconds and channels needs
// its own instantiation here, matched by the extern declaration in the header.
template class AudioDelay<20, 2>;

} // namespace nd4
