#include "duredod4/modules/quantizer.h"

#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{
namespace
{

// Added before the octave is split off; see the class comment.
constexpr float kPositionOffset = 0.00001f;
// The fine knob's 5 V is one semitone.
constexpr float kFineTuneScale = 1.0f / 60.0f;

} // namespace

Quantizer::Result Quantizer::QuantizeSample(float x, std::uint32_t enabled, float fineOffset) noexcept
{
    float d = std::fmod(x + kPositionOffset, 1.0f);
    float base = x - d;
    if (d < 0.0f)
    {
        base -= 1.0f;
        d += 1.0f;
    }

    int best = kNoNote;
    float bestDistance = 0.0f;
    float bestShift = 0.0f;
    // Candidate 12 is the C of the next octave, enabled with the C.
    for (int i = 0; i <= static_cast<int>(kNotes); ++i)
    {
        if ((enabled & (1u << (i % static_cast<int>(kNotes)))) == 0)
        {
            continue;
        }
        const float e = d - static_cast<float>(i) / 12.0f;
        const float lower = e + 1.0f; // the same note one octave down
        if (best == kNoNote || std::fabs(e) < bestDistance || std::fabs(lower) < bestDistance)
        {
            best = i;
            if (std::fabs(e) >= std::fabs(lower))
            {
                bestDistance = std::fabs(lower);
                bestShift = -1.0f;
            }
            else
            {
                bestDistance = std::fabs(e);
                bestShift = 0.0f;
            }
        }
    }

    if (best == kNoNote)
    {
        return {x, kNoNote};
    }
    return {base + bestShift + static_cast<float>(best) / 12.0f + fineOffset, best % static_cast<int>(kNotes)};
}

void Quantizer::Run(std::size_t frames, bool firstSampleOnly) noexcept
{
    const float fineOffset = inFineTune.Read() * kFineTuneScale;
    const std::size_t count = firstSampleOnly || outQuantized.NeedsFirstSampleOnly() ? 1 : frames;
    const float* in = inSignal.Samples();
    const std::size_t step = inSignal.ReadStep();
    float* out = outQuantized.samples;
    outQuantized.MarkWritten();

    bool played[kNotes] = {};
    for (std::size_t s = 0; s < count; ++s)
    {
        // The switch LEDs are updated with every quantised sample, so they fade faster at audio rate.
        std::uint32_t enabled = 0;
        for (std::size_t n = 0; n < kNotes; ++n)
        {
            const bool on = inActive[n].Read() >= kGateThreshold;
            enabled |= on ? (1u << n) : 0u;
            outActiveLed[n].Update(on ? kTriggerPulse : 0.0f);
        }
        const Result result = QuantizeSample(in[s * step], enabled, fineOffset);
        out[s] = result.volts;
        if (result.note != kNoNote)
        {
            played[result.note] = true;
        }
    }

    for (std::size_t n = 0; n < kNotes; ++n)
    {
        outPlayLed[n].Update(played[n] ? kTriggerPulse : 0.0f);
    }
}

} // namespace nd4
