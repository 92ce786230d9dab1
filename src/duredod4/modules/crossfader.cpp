/*
 * Fades along a row of inputs using a position that runs from 0 to the input count minus 1, mixing
 * the two neighbours around it. ProcessBlock reads triggers, curve, knob and modulation, chooses
 * between stepping to whole positions and continuous scanning, and fills one array of positions
 * that the channels share. MixChannel turns that array into samples for one connected channel and
 * raises the shared weights behind the input LEDs. Stepping forces the slewed curve, whose
 * per-channel position glides towards its target across blocks. An input's previous value has to
 * be fetched before its Read, which stores the new one.
 */
#include "duredod4/modules/crossfader.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{

namespace
{

constexpr float kLedOn = 10.0f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kSlewedCurve = 3;
/** How far the knob or the modulation must move to end stepping. */
constexpr float kStepExitDistance = 0.01f;

/** Reads the input; true on a rising edge against the value stored from the previous block. */
bool RisingEdge(InputVar& input) noexcept
{
    // Taken before Read stores the current value; in the other order both would be equal and no
    // edge would ever show. A gate that stays high therefore gives one edge, in the block where it
    // rose.
    const float previous = input.PreviousPlain();
    const float current = input.Read();
    return previous < kGateThreshold && current >= kGateThreshold;
}

bool Moved(float value, float reference) noexcept
{
    // Written as a negated "at most" so that a NaN difference counts as movement; a plain "greater
    // than" would leave stepping stuck on it.
    return !(std::fabs(value - reference) <= kStepExitDistance);
}

/** True when all n values are the same bit for bit. */
bool SameThroughout(const float* values, std::size_t n) noexcept
{
    // The first value is read unconditionally, so n must be at least 1. Comparing bits makes
    // identical NaNs equal, while 0.0 and -0.0 count as different, which merely sends the caller
    // to its general path.
    const std::uint32_t first = std::bit_cast<std::uint32_t>(values[0]);
    std::uint32_t differ = 0;
    for (std::size_t i = 1; i < n; ++i)
        differ |= std::bit_cast<std::uint32_t>(values[i]) ^ first;
    return differ == 0;
}

bool SameValueBits(float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

} // namespace

template <std::size_t Channels, std::size_t Inputs>
Crossfader<Channels, Inputs>::Crossfader(float rate) : Base(rate)
{
    PrepareForSampleRate();
}

template <std::size_t Channels, std::size_t Inputs>
void Crossfader<Channels, Inputs>::PrepareForSampleRate()
{
    // Positions moved per sample, so a glide lasts equally long at any sample rate. It has to be
    // recomputed whenever the rate changes.
    _slewRate = kSlewPositionsPerSecond / this->sampleRate;
}

template <std::size_t Channels, std::size_t Inputs>
bool Crossfader<Channels, Inputs>::ChannelConnected(std::size_t channel) const noexcept
{
    for (const InputBuffer& input : inSignal[channel])
    {
        if (input.IsAudioConnected())
        {
            return true;
        }
    }
    return false;
}

template <std::size_t Channels, std::size_t Inputs>
std::size_t Crossfader<Channels, Inputs>::PositionCount() const noexcept
{
    // There are at least two positions, patched or not. Beyond that, the highest input connected
    // on any channel decides, and gaps below it still count: with only index 3 patched the result
    // is 4.
    std::size_t count = 2;
    for (std::size_t k = 2; k < Inputs; ++k)
    {
        for (std::size_t channel = 0; channel < Channels; ++channel)
        {
            if (inSignal[channel][k].IsAudioConnected())
            {
                count = k + 1;
            }
        }
    }
    return count;
}

template <std::size_t Channels, std::size_t Inputs>
void Crossfader<Channels, Inputs>::ProcessBlock(std::size_t frames) noexcept
{
    // Triggers: every input is read, so each stores its value for the next block's edge test.
    const bool stepTrig = RisingEdge(inStepTrig);
    // Each edge is taken into its own variable before the values are combined. Calling RisingEdge
    // inside the "||" could skip a Read and leave a stale previous value.
    const bool stepManual = RisingEdge(inStepTrigManual);
    const bool resetTrig = RisingEdge(inReset);
    const bool resetManual = RisingEdge(inResetManual);
    const bool resetEdge = resetTrig || resetManual;
    // A reset counts as an edge too, so it enters stepping and lights the step LED as well as its
    // own.
    const bool anyEdge = stepTrig || stepManual || resetEdge;
    outStepTrigLed.Update(anyEdge ? kLedOn : 0.0f);
    outResetLed.Update(resetEdge ? kLedOn : 0.0f);

    const float* modulation = inAudioModulation.Samples();
    const bool modulationConnected = inAudioModulation.IsAudioConnected();

    const float curveValue = LimitTo(inCrossfadeCurve.Read(), 0.0f, static_cast<float>(kCurveCount - 1));
    // Rounds to the nearest curve: 1.4 selects 1 and 1.5 selects 2.
    const int selectedCurve = static_cast<int>(std::floor(curveValue + 0.5f));
    for (std::size_t n = 0; n < kCurveCount; ++n)
    {
        outCrossfadeCurveLed[n].Update(selectedCurve == static_cast<int>(n) ? kLedOn : 0.0f);
    }

    const std::size_t count = PositionCount();
    const float countF = static_cast<float>(count);
    const float maximum = countF - 1.0f;
    // Maps 0..10 onto 0..maximum. With four positions the scale is 0.3, so a knob at 5 gives 1.5,
    // halfway between inputs 1 and 2.
    const float scale = maximum / 10.0f;

    const float knobPrevious = inCrossfade.PreviousFirstReadAware();
    const float knob = inCrossfade.Read();
    // The previous knob value is scaled with the current count, so a change of count is not
    // ramped: going from two to four positions with the knob resting at 5 goes straight from 0.5
    // to 1.5.
    float pPrevious = knobPrevious * scale;
    const float pCurrent = knob * scale;
    bool hadReset = false;
    if (this->resetPending)
    {
        this->resetPending = false;
        hadReset = true;
        // After a reset the ramp starts where it ends, so no glide from an old knob value is
        // heard.
        pPrevious = pCurrent;
    }
    else if (pPrevious > maximum && countF != _previousCount)
    {
        pPrevious = pCurrent;
    }

    // Step control: a constant target for the whole block, or continuous scanning.
    const std::size_t lastFrame = frames > 0 ? frames - 1 : 0;
    bool stepMode = false;
    bool targetByReset = false;
    float target = 0.0f;
    if (_stepping)
    {
        // Inputs may have been unplugged since the last block; a step position of 3 becomes 1 when
        // two positions remain.
        _stepPosition = _stepPosition < maximum ? _stepPosition : maximum;
        if (!anyEdge)
        {
            // Movement is measured from the values stored on entering stepping, which later steps
            // do not refresh, so slow drift adds up until it ends stepping. A block with an edge
            // skips this test.
            bool moved = Moved(knob, _knobAtEntry);
            for (std::size_t i = 0; i < frames && modulationConnected && !moved; ++i)
            {
                moved = Moved(modulation[i], _modulationAtEntry);
            }
            if (moved)
            {
                // Stepping ends within this block: stepMode stays false, so the positions below
                // already follow the knob and the modulation.
                _stepping = false;
            }
            else
            {
                stepMode = true;
                target = _stepPosition;
            }
        }
        else
        {
            stepMode = true;
            targetByReset = resetEdge;
            // A step past the last position wraps to 0: with four positions, 2 leads to 3 and 3
            // leads to 0.
            target = resetEdge ? 0.0f : (_stepPosition + 1.0f < countF ? _stepPosition + 1.0f : 0.0f);
        }
    }
    else if (anyEdge)
    {
        _stepping = true;
        _knobAtEntry = knob;
        _modulationAtEntry = modulation[lastFrame];
        // Steps to the next whole position above the knob's, ignoring modulation. The small offset
        // absorbs rounding, so 1.99999 counts as 2 and leads to 3 instead of 2 again.
        const float candidate = std::floor(pCurrent + 0.0001f) + 1.0f;
        stepMode = true;
        targetByReset = resetEdge;
        target = resetEdge ? 0.0f : (candidate < countF ? candidate : 0.0f);
    }

    float positions[kAudioBufferSize];
    // At least one position is filled even for an empty block, because positions[lastFrame] is
    // read further down.
    const std::size_t positionFrames = frames > 0 ? frames : 1;
    int curve = selectedCurve;
    if (stepMode)
    {
        float constant;
        if (target == 0.0f && targetByReset)
        {
            // A reset takes the shorter way to position 0, which is also position N. With four
            // positions, 1 goes down to 0, whereas 3 goes up to 4. The choice is kept in the
            // member so that later blocks hold the same end.
            _approachFromBelow = countF / 2.0f > _stepPosition;
            constant = _approachFromBelow ? 0.0f : countF;
        }
        else if (target == 0.0f)
        {
            // Position N is position 0 after the wrap, reached by moving up through the pair (last, first).
            constant = _approachFromBelow ? 0.0f : countF;
        }
        else
        {
            _approachFromBelow = false;
            constant = target;
            if (anyEdge && target == 1.0f)
            {
                for (float& slewed : _slewed)
                {
                    // After a wrap the glide may rest at N. Restarting it from 0, the same input,
                    // lets it rise straight to 1; from 4 it would travel back through 3 and 2.
                    slewed = 0.0f;
                }
            }
        }
        curve = kSlewedCurve;
        for (std::size_t i = 0; i < positionFrames; ++i)
        {
            positions[i] = constant;
        }
    }
    else
    {
        const BlockRamp knobRamp(pPrevious, pCurrent, frames);
        if (SameValueBits(pPrevious, pCurrent) && SameThroughout(modulation, positionFrames)) [[likely]]
        {
            // A knob at rest and a modulation that holds still: every frame's offset is i x 0 (or NaN for all
            // alike), so the first frame's position is every frame's.
            const float position = LimitTo(modulation[0] * scale + pPrevious + knobRamp.OffsetAt(0), 0.0f, maximum);
            for (std::size_t i = 0; i < positionFrames; ++i)
            {
                positions[i] = position;
            }
        }
        else
        {
            for (std::size_t i = 0; i < positionFrames; ++i)
            {
                positions[i] = LimitTo(modulation[i] * scale + pPrevious + knobRamp.OffsetAt(i), 0.0f, maximum);
            }
        }
    }

    float weights[Inputs] = {};
    bool connected[Channels];
    std::size_t connectedChannels = 0;
    for (std::size_t channel = 0; channel < Channels; ++channel)
    {
        connected[channel] = ChannelConnected(channel);
        if (!connected[channel])
        {
            const float last = positions[lastFrame];
            // An unconnected channel still tracks the position, so when it is patched its glide
            // begins from here rather than from an outdated place.
            _slewed[channel] = curve == kSlewedCurve ? std::floor(last + 0.5f) : last;
            // Nothing to mix: silence, not whatever the buffer held.
            outSignal[channel].WriteSilence(frames);
            continue;
        }
        ++connectedChannels;
        MixChannel(channel, positions, frames, curve, count, hadReset, weights);
    }

    for (std::size_t n = 0; n < Inputs; ++n)
    {
        // The weights are the largest seen over the block and over the connected channels, so an
        // LED shows the peak share of its input.
        outInputLed[n].Update(LimitTo(10.0f * weights[n], 0.0f, kLedOn));
    }

    if constexpr (Channels >= 2)
    {
        if (_monoCopy && connectedChannels == 1 && connected[0])
        {
            for (std::size_t i = 0; i < frames; ++i)
            {
                outSignal[1].samples[i] = outSignal[0].samples[i];
            }
            outSignal[1].MarkWritten();
        }
    }

    _previousCount = countF;
    if (stepMode)
    {
        // Stores 0 after a wrap, not N, so the next step counts on from 0.
        _stepPosition = target;
    }
}

template <std::size_t Channels, std::size_t Inputs>
void Crossfader<Channels, Inputs>::MixChannel(std::size_t channel, const float* positions, std::size_t frames,
                                              int curve, std::size_t count, bool jumpToNearest, float* weights) noexcept
{
    const float countF = static_cast<float>(count);
    const float* in[Inputs];
    for (std::size_t k = 0; k < Inputs; ++k)
    {
        in[k] = inSignal[channel][k].Samples();
    }
    OutputBuffer& out = outSignal[channel];

    if (curve != kSlewedCurve && frames > 0 && SameThroughout(positions, frames)) [[likely]]
    {
        // The usual block, knob still and no modulation: one position, so one pair of inputs and one pair of gains
        // serve every sample. The arithmetic is the loop's below, sample for sample.
        float p = positions[0];
        _slewed[channel] = p;
        if (p >= countF)
        {
            p -= countF;
        }
        p = LimitTo(p, 0.0f, countF);
        std::size_t k = static_cast<std::size_t>(p);
        k = k < count ? k : count - 1;
        // The last input's neighbour is the first, which makes the wrap from N-1 to N a normal
        // fade.
        const std::size_t k1 = k + 1 < count ? k + 1 : 0;
        const float f = p - static_cast<float>(k);
        // The LED weights use the linear share f whatever the curve, and keep the larger value so
        // that channels do not overwrite each other.
        weights[k] = weights[k] > 1.0f - f ? weights[k] : 1.0f - f;
        weights[k1] = weights[k1] > f ? weights[k1] : f;
        const float* a = in[k];
        const float* b = in[k1];
        if (curve == 1)
        {
            // Equal-power fade: at f = 0.5 both gains are about 0.707, so their squares add up to
            // 1.
            const float gainA = std::cos(f * kHalfPi);
            const float gainB = std::sin(f * kHalfPi);
            for (std::size_t i = 0; i < frames; ++i)
                out.samples[i] = a[i] * gainA + b[i] * gainB;
        }
        else if (curve == 2 && f < 0.5f)
        {
            // Curve 2 keeps the nearer input at full level: f = 0.25 gives a + 0.5 b, f = 0.5
            // gives a + b, and f = 0.75 gives 0.5 a + b.
            for (std::size_t i = 0; i < frames; ++i)
                out.samples[i] = a[i] + b[i] * 2.0f * f;
        }
        else if (curve == 2)
        {
            for (std::size_t i = 0; i < frames; ++i)
                out.samples[i] = a[i] * 2.0f * (1.0f - f) + b[i];
        }
        else
        {
            for (std::size_t i = 0; i < frames; ++i)
                out.samples[i] = a[i] * (1.0f - f) + b[i] * f;
        }
        out.MarkWritten();
        return;
    }

    // After a reset the glide starts on the nearest whole position; otherwise it resumes where
    // this channel's previous block ended.
    float slewed = jumpToNearest ? std::floor(positions[0] + 0.5f) : _slewed[channel];

    for (std::size_t i = 0; i < frames; ++i)
    {
        float p;
        if (curve == kSlewedCurve)
        {
            const float target = std::floor(positions[i] + 0.5f);
            const float distance = target - slewed;
            // Within one step of the target the glide lands on it exactly, so it neither
            // overshoots nor jitters around it.
            if (std::fabs(distance) <= _slewRate)
            {
                slewed = target;
            }
            else
            {
                slewed += distance > 0.0f ? _slewRate : -_slewRate;
            }
            p = slewed;
        }
        else
        {
            p = positions[i];
            // Keeps the glide in line with the scan, so a switch to the slewed curve starts from
            // the position being heard.
            slewed = p;
        }
        if (p >= countF)
        {
            p -= countF; // positions never pass N, so one wrap is all it takes
        }
        // Positions are limited to 0..N already; this keeps the index inside the table whatever happened.
        p = LimitTo(p, 0.0f, countF);
        std::size_t k = static_cast<std::size_t>(p);
        k = k < count ? k : count - 1;
        const std::size_t k1 = k + 1 < count ? k + 1 : 0;
        const float f = p - static_cast<float>(k);
        const float a = in[k][i];
        const float b = in[k1][i];
        weights[k] = weights[k] > 1.0f - f ? weights[k] : 1.0f - f;
        weights[k1] = weights[k1] > f ? weights[k1] : f;

        float y;
        switch (curve)
        {
        case 1:
            y = a * std::cos(f * kHalfPi) + b * std::sin(f * kHalfPi);
            break;
        case 2:
            y = f < 0.5f ? a + b * 2.0f * f : a * 2.0f * (1.0f - f) + b;
            break;
        // The slewed curve lands here as well: it fades linearly, and its smoothness comes from
        // the moving position.
        default:
            y = a * (1.0f - f) + b * f;
            break;
        }
        out.samples[i] = y;
    }
    out.MarkWritten();
    _slewed[channel] = slewed;
}

template class Crossfader<2, 4>;
template class Crossfader<2, 2>;

} // namespace nd4
