/*
 * Computes a stereo echo from two ring buffers that share one write position and one mask.
 * ProcessBlock takes up pending clear and reset requests, turns the controls into a filter
 * coefficient, gain ramps and a delay in frames, and then runs one of two paths. The staged path
 * handles whole arrays when no read can depend on a write of the same block; the other goes frame
 * by frame. Both store the low-passed mix of input and feedback in the lines and leave the filter
 * states and write position for the next block. Re-sizing replaces the lines, so it must not
 * overlap a block.
 */
#include "duredod4/modules/standard_delay.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"
#include "duredod4/blocks/rate_sized_storage.h"

namespace nd4
{

namespace
{

constexpr float kGainLimit = 20.0f;
constexpr double kCutoffRadiansPerSecond = 1643.842; // 2 pi x 261.62558
constexpr float kBypassAbove = 0.45f;                // of the sample rate
// Added on every filter step so that a loop fading to silence does not linger in slow denormal
// numbers.
constexpr float kLoopGuard = 1e-22f;
constexpr float kPi = 3.1415927f;
/** Frame counts are kept below 2^52, where doubles still hold whole numbers; the mask does the rest. */
constexpr double kMaxDelayFrames = 4503599627370496.0;

/** Raises a flag for as long as one block is being computed. */
class BlockInProgress
{
public:
    explicit BlockInProgress(std::atomic<bool>& flag) noexcept : _flag(flag)
    {
        _flag.store(true, std::memory_order_relaxed);
    }
    // Running in the destructor, this lowers the flag on every way out of ProcessBlock, including
    // the early return for an empty block.
    ~BlockInProgress() { _flag.store(false, std::memory_order_relaxed); }
    // A copy would lower the flag at its own end, while the block was still running.
    BlockInProgress(const BlockInProgress&) = delete;
    BlockInProgress& operator=(const BlockInProgress&) = delete;

private:
    std::atomic<bool>& _flag;
};

/** The values Next() would give frame by frame. A steady ramp gives its start, then the start plus a zero step. */
void Walk(BlockRamp& ramp, float* values, std::size_t frames) noexcept
{
    if (ramp.IsSteady())
    {
        const float later = ramp.value + ramp.step;
        // Needs at least one frame; ProcessBlock has returned by then if there are none.
        values[0] = ramp.value;
        std::fill(values + 1, values + frames, later);
        ramp.value = later;
        return;
    }
    for (std::size_t i = 0; i < frames; ++i)
    {
        values[i] = ramp.Next();
    }
}

/** Copies `count` samples out of a ring of mask + 1 from `start` on. */
void RingLoad(const float* ring, std::uint64_t mask, std::uint64_t start, float* values, std::size_t count) noexcept
{
    // With a ring of 8, start 6 and count 4, two samples come from the end and two from the
    // beginning. This needs start within the ring and count no larger than it, which the caller's
    // mask and its staged condition provide.
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(count, mask + 1 - start));
    std::copy(ring + start, ring + start + first, values);
    std::copy(ring, ring + (count - first), values + first);
}

/** The two feedback low-passes over a block of mixed inputs, writing each new state into its line from `start` on.
    Both run in one register where there is one: the same steps, lane by lane. */
void LoopRecursions(float e, float f, const float* mixA, const float* mixB, float& sA, float& sB, float* lineA,
                    float* lineB, std::uint64_t mask, std::uint64_t start, std::size_t frames) noexcept
{
#if defined(__SSE2__)
    const __m128 hold = _mm_set1_ps(e);
    const __m128 input = _mm_set1_ps(f);
    const __m128 guard = _mm_set1_ps(kLoopGuard);
    // Lane 0 carries line A and lane 1 line B. The upper two lanes gather only the guard and are
    // not stored.
    __m128 s = _mm_setr_ps(sA, sB, 0.0f, 0.0f);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const __m128 mix = _mm_unpacklo_ps(_mm_load_ss(mixA + i), _mm_load_ss(mixB + i));
        s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(hold, s), guard), _mm_mul_ps(input, mix));
        // The start may be one past the end of the ring, since the caller passes position + 1; the
        // mask brings it back to 0.
        const std::uint64_t p = (start + i) & mask;
        _mm_store_ss(lineA + p, s);
        _mm_store_ss(lineB + p, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    sA = _mm_cvtss_f32(s);
    sB = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1)));
#else
    for (std::size_t i = 0; i < frames; ++i)
    {
        sA = e * sA + kLoopGuard + f * mixA[i];
        sB = e * sB + kLoopGuard + f * mixB[i];
        const std::uint64_t p = (start + i) & mask;
        lineA[p] = sA;
        lineB[p] = sB;
    }
#endif
}

// Gives 1 for 0 and 1, and 524288 for 480000 (10 s at 48 kHz). The doubling ends because the
// caller caps n at kMaxLineLength.
std::uint64_t PowerOfTwoAtLeast(std::uint64_t n) noexcept
{
    std::uint64_t length = 1;
    while (length < n)
    {
        length <<= 1;
    }
    return length;
}

} // namespace

StandardDelay::StandardDelay(float rate) : Module<StandardDelay>(rate)
{
    AllocateLines();
}

std::uint64_t StandardDelay::LineLengthFor(float sampleRate) const noexcept
{
    const double wanted = std::trunc(static_cast<double>(_maxDelay) * static_cast<double>(sampleRate) + 0.5);
    // The cap comes before the conversion to an integer, as converting a double too large for the
    // type is undefined. A NaN fails the comparison and gives 1.
    const double limited = wanted > 1.0 ? std::min(wanted, static_cast<double>(kMaxLineLength)) : 1.0;
    return PowerOfTwoAtLeast(static_cast<std::uint64_t>(limited));
}

void StandardDelay::ReserveForSampleRate(float rate)
{
    // Uses the same length calculation as AllocateLines, so lines reserved for a rate have the
    // size wanted once that rate is set.
    const std::size_t length = static_cast<std::size_t>(LineLengthFor(rate));
    ReserveSpare(_lineA, _spareA, length);
    ReserveSpare(_lineB, _spareB, length);
}

void StandardDelay::AllocateLines()
{
    const std::size_t length = static_cast<std::size_t>(LineLengthFor(sampleRate));
    SizeFromSpare(_lineA, _spareA, length);
    SizeFromSpare(_lineB, _spareB, length);
    // Masking equals a modulo only because the length is a power of two. _writePosition may lie
    // beyond a shorter new line; the next block masks it before using it as an index.
    _mask = length - 1;
    ClearLines();
}

void StandardDelay::ClearLines() noexcept
{
    std::fill(_lineA.begin(), _lineA.end(), 0.0f);
    std::fill(_lineB.begin(), _lineB.end(), 0.0f);
}

int StandardDelay::Message(const char* key, double value, void*)
{
    if (IsMessageKey(key, kSetMaxDelayKey))
    {
        // The key counts as handled even if SetMaxDelay ignores the value.
        SetMaxDelay(static_cast<float>(value));
        return 1;
    }
    if (IsMessageKey(key, kSetPanLegacyModeKey))
    {
        _legacyPan = value != 0.0;
        return 1;
    }
    return 0;
}

void StandardDelay::SetMaxDelay(float seconds)
{
    assert(!_processing.load(std::memory_order_relaxed) && "SetMaxDelay re-sizes the lines: not during a block");
    // Zero, negative and NaN values fail the first test. An unchanged value is skipped because
    // re-sizing would wipe the echoes still in the lines.
    if (seconds > 0.0f && seconds != _maxDelay)
    {
        _maxDelay = seconds;
        AllocateLines();
    }
}

StandardDelay::PanGains StandardDelay::PanGainsFor(float pan) const noexcept
{
    const float p = LimitTo(NumberOr(pan, 0.0f) / 5.0f, -1.0f, 1.0f);
    if (_legacyPan)
    {
        // In the centre both gains are sin(45 degrees), about 0.707. At full right the left gain
        // falls to about 0 and the right one reaches 1; nothing crosses to the other line.
        const float angle = p * kPi / 4.0f;
        return {std::sin(angle + 3.0f * kPi / 4.0f), 0.0f, std::sin(angle + kPi / 4.0f), 0.0f};
    }
    if (p >= 0.0f)
    {
        // Pan 2.5 gives p = 0.5: the left input splits evenly between the lines while the right
        // one stays whole in B.
        return {1.0f - p, 0.0f, 1.0f, p};
    }
    return {1.0f, -p, 1.0f + p, 0.0f};
}

std::uint64_t StandardDelay::DelayFrames(float exponent) const noexcept
{
    // Adding 0.5 before truncating rounds to the nearest frame: an exponent of -1 at 48 kHz gives
    // 24000.
    const double frames = std::trunc(std::exp2(static_cast<double>(exponent)) * static_cast<double>(sampleRate) + 0.5);
    // NaN and negative give 0, infinity the largest count.
    if (!(frames > 0.0))
    {
        return 0;
    }
    return static_cast<std::uint64_t>(frames < kMaxDelayFrames ? frames : kMaxDelayFrames);
}

void StandardDelay::ProcessBlock(std::size_t frames) noexcept
{
    const BlockInProgress inProgress(_processing);
    const float* inL = inAudioLeft.Samples();
    const float* inR = inAudioRight.Samples();

    // The exchange takes the request and lowers the flag in one step, so a request arriving just
    // afterwards is kept for the next block.
    if (_clearRequested.exchange(false, std::memory_order_acq_rel))
    {
        ClearLines();
    }

    // The loop's gain stays at or below 1 whatever the input says.
    const float feedback = LimitTo(NumberOr(inFeedback.Read() * 0.1f, 0.0f), -1.0f, 1.0f);

    if (resetPending)
    {
        resetPending = false;
        _stateA = 0.0f;
        _stateB = 0.0f;
    }

    _e = _feedbackPole.Get(inCutoff.Read(), sampleRate, [this](float exponent) {
        const float c = std::exp2(exponent);
        // At 48 kHz the limit is 21600 Hz; the default 10 kHz gives e of about 0.27. Above the
        // limit, or for a NaN cutoff, e is 0 and f is 1, so the mix passes unfiltered.
        if (kBypassAbove * sampleRate >= kMiddleCHz * c)
        {
            return static_cast<float>(std::exp(-kCutoffRadiansPerSecond * static_cast<double>(c) / sampleRate));
        }
        return 0.0f;
    });
    _f = 1.0f - _e;

    const float delayPrevious = inDelay.PreviousFirstReadAware();
    const float delayCurrent = inDelay.Read();
    const float dryPrevious = LimitTo(inDry.PreviousFirstReadAware(), 0.0f, kGainLimit);
    const float dryCurrent = LimitTo(inDry.Read(), 0.0f, kGainLimit);
    const float wetPrevious = LimitTo(inWet.PreviousFirstReadAware(), 0.0f, kGainLimit);
    const float wetCurrent = LimitTo(inWet.Read(), 0.0f, kGainLimit);
    const auto panGains = [this](float pan) { return PanGainsFor(pan); };
    // Part of the lookup, so that a change of law with an unmoved pan still yields new gains.
    const float law = _legacyPan ? 1.0f : 0.0f;
    const PanGains panPrevious = _panGains.Get(inPan.PreviousFirstReadAware(), law, panGains);
    const PanGains panCurrent = _panGains.Get(inPan.Read(), law, panGains);

    // Stands after the clear, the reset and the control reads, which an empty block therefore
    // still performs, and before the ramps and the array code, which need a frame.
    if (frames == 0)
    {
        return;
    }

    BlockRamp delay(delayPrevious, delayCurrent, frames);
    BlockRamp dry(dryPrevious, dryCurrent, frames);
    BlockRamp wet(wetPrevious, wetCurrent, frames);
    BlockRamp leftToA(panPrevious.leftToA, panCurrent.leftToA, frames);
    BlockRamp rightToA(panPrevious.rightToA, panCurrent.rightToA, frames);
    BlockRamp rightToB(panPrevious.rightToB, panCurrent.rightToB, frames);
    BlockRamp leftToB(panPrevious.leftToB, panCurrent.leftToB, frames);

    float* const lineA = _lineA.data();
    float* const lineB = _lineB.data();
    const std::uint64_t mask = _mask;
    const std::uint64_t length = mask + 1;
    const float e = _e;
    const float f = _f;
    float sA = _stateA;
    float sB = _stateB;
    std::uint64_t position = _writePosition;

    // A steady time costs one exponential per block instead of one per frame.
    const bool steadyDelay = delay.IsSteady();
    std::uint64_t delayFrames =
        _delayFrames.Get(delayPrevious, sampleRate, [this](float exponent) { return DelayFrames(exponent); });

    // With a steady time whose reads all lie before this block's writes (or exactly a line behind), the block
    // runs in stages: reads and input mixes over the whole block, then only the two loop recursions frame by
    // frame, then the outputs.
    const std::uint64_t behind = delayFrames & mask;
    const bool staged = steadyDelay && frames <= length && (behind == 0 || behind >= frames);
    if (staged)
    {
        // These arrays limit a staged block to kAudioBufferSize frames.
        float a[kAudioBufferSize];
        float b[kAudioBufferSize];
        float mixA[kAudioBufferSize];
        float mixB[kAudioBufferSize];
        float gains[4][kAudioBufferSize];
        Walk(leftToA, gains[0], frames);
        Walk(rightToA, gains[1], frames);
        Walk(rightToB, gains[2], frames);
        Walk(leftToB, gains[3], frames);
        // The subtraction may wrap below zero for long delays. Unsigned arithmetic wraps at 2^64,
        // a multiple of the line length, so the masked index is still right.
        const std::uint64_t first = (length + position + 1 - delayFrames) & mask;
        RingLoad(lineA, mask, first, a, frames);
        RingLoad(lineB, mask, first, b, frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            // Adds the terms in the same order as the frame loop below, so moving between the two
            // paths does not change the calculation.
            mixA[i] = feedback * a[i] + gains[0][i] * inL[i] + gains[1][i] * inR[i];
            mixB[i] = feedback * b[i] + gains[2][i] * inR[i] + gains[3][i] * inL[i];
        }
        // Must follow both RingLoad calls: it overwrites slots they may have read from. The write
        // position names the last frame written, hence the + 1.
        LoopRecursions(e, f, mixA, mixB, sA, sB, lineA, lineB, mask, position + 1, frames);
        position = (position + frames) & mask;
        float dryGain[kAudioBufferSize];
        float wetGain[kAudioBufferSize];
        Walk(dry, dryGain, frames);
        Walk(wet, wetGain, frames);
        // Both inputs are read before either output is written: an input may be one of the outputs.
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float xL = inL[i];
            const float xR = inR[i];
            const float d = dryGain[i] * 0.1f;
            const float w = wetGain[i] * 0.1f;
            outAudioLeft.samples[i] = xL * d + a[i] * w;
            outAudioRight.samples[i] = xR * d + b[i] * w;
        }
    }
    else
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float delayNow = delay.Next();
            if (!steadyDelay)
            {
                delayFrames = DelayFrames(delayNow);
            }
            // Advancing first makes position the slot of the current frame, so a delay of 1 reads
            // the frame before it.
            position = (position + 1) & mask;
            const std::uint64_t read = (length + position - delayFrames) & mask;
            const float a = lineA[read];
            const float b = lineB[read];
            const float xL = inL[i];
            const float xR = inR[i];

            sA = e * sA + kLoopGuard + f * (feedback * a + leftToA.Next() * xL + rightToA.Next() * xR);
            sB = e * sB + kLoopGuard + f * (feedback * b + rightToB.Next() * xR + leftToB.Next() * xL);
            // Stored after the read above, so a delay of 0 or a whole line returns the old sample.
            // What is stored is the filter state, which is why even the first echo is filtered.
            lineA[position] = sA;
            lineB[position] = sB;

            // Gains first: dry 10 is then exactly 1, so the default settings pass the input unchanged.
            const float dryGain = dry.Next() * 0.1f;
            const float wetGain = wet.Next() * 0.1f;
            outAudioLeft.samples[i] = xL * dryGain + a * wetGain;
            outAudioRight.samples[i] = xR * dryGain + b * wetGain;
        }
    }
    outAudioLeft.MarkWritten();
    outAudioRight.MarkWritten();

    // Both paths work on local copies; without this the next block would restart its filters from
    // old values and write over the same slots.
    _stateA = sA;
    _stateB = sB;
    _writePosition = position;
}

} // namespace nd4
