// The state-variable filter channel as it was before the stereo filter ran both channels in one pass, kept to compare
// the sound against.

#include "modules/ladder_and_svf/reference_state_variable_filter.h"

#include <cmath>

#include "duredod4/blocks/block_ramp.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4::reference
{
namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kMinimumHz = 0.1f;
constexpr float kMaximumRateShare = 0.495f;
/** The coefficient ceiling: that of 21.6 kHz, and never beyond 0.49 of the rate. */
constexpr float kCeilingHz = 21600.0f;
constexpr float kCeilingRateShare = 0.49f;
constexpr float kFMCornerHz = 10000.0f;
constexpr float kPoleRateShare = 0.45f;
constexpr float kDenormalGuard22 = 1e-22f;
constexpr float kEnergyDenormalGuard = 1e-23f;
constexpr float kEnergyTime = 0.01f;

constexpr float kPitchLimit = 40.0f;
constexpr float kMinimumQ = -5.0f;
constexpr float kSelfOscillationQ = 7.0f;
constexpr float kSteepQ = 5.0f;
/** Far beyond any use: they only turn infinities into numbers, so ramps and products stay finite. */
constexpr float kMixLimit = 1e30f;
constexpr float kFMAmountLimit = 1e6f;
constexpr float kSelfModulationLimit = 1e6f;
constexpr float kFMSignalLimit = 1e6f;

constexpr float kSaturationThreshold = 10.0f;
constexpr float kSaturationCeiling = 20.0f;
constexpr float kSaturationCurve = 100.0f;

constexpr float kKickLevel = 0.005f;
constexpr float kKickBandpassShare = 0.1f;
constexpr float kOscillatingEnergy = 0.05f;
constexpr float kLoudEnergy = 1.0f;
constexpr float kVeryLoudEnergy = 5.0f;
constexpr float kLoudTarget = 0.05f;
constexpr float kVeryLoudTarget = 0.0005f;
constexpr float kRegulationFloor = 0.00005f;

/** A control read in volts: NaN as 0 V, then limited. */
float Control(float v, float lo, float hi) noexcept
{
    return LimitTo(NumberOr(v, 0.0f), lo, hi);
}

/** A one-pole coefficient at `hz`, or 0 (no smoothing) when the corner is too close to the rate. */
float PoleAt(float hz, float rate) noexcept
{
    return kPoleRateShare * rate >= hz ? std::exp(-kTwoPi * hz / rate) : 0.0f;
}

/** The factors of both sections' high-pass for one coefficient K and damping J: the first section's high-pass is
    (x - s2) first - firstState s1, the second's (scaled by K) (lp - s4) second - secondState s3. */
struct SectionScales
{
    float first;       ///< 1 / (1 + J K + K^2)
    float firstState;  ///< (K + J) / (1 + J K + K^2)
    float second;      ///< K / (1 + K + K^2)
    float secondState; ///< K (K + 1) / (1 + K + K^2)
};

SectionScales ScalesFor(float K, float J) noexcept
{
    const float first = 1.0f / (1.0f + J * K + K * K);
    const float second = K / (1.0f + K + K * K);
    return {first, (K + J) * first, second, (K + 1.0f) * second};
}

/** Shares of the first section's outputs in the main output. */
struct Blend
{
    float lowpass;
    float highpass;
    float bandpass;
};

/** "LP/HP" 0..10 runs from low-pass through low + high (each at full level) to high-pass; "BP" 0..1 then moves the
    result toward the band-pass. */
Blend BlendAt(float lphp, float bpMix) noexcept
{
    const float mm = LimitTo(0.1f * lphp, 0.0f, 1.0f);
    const float p = mm < 0.5f ? 1.0f : 2.0f - 2.0f * mm;
    const float q = mm < 0.5f ? 2.0f * mm : 1.0f;
    const float d = LimitTo(bpMix, 0.0f, 1.0f);
    return {(1.0f - d) * p * p, (1.0f - d) * q * q, d};
}

/** Limits a band-pass value beyond +-10 and adds how far past it was to `excess`. The curve meets the line at
    +-10 with slope 1 and tends to +-20. */
float Saturate(float y, float& excess) noexcept
{
    if (std::fabs(y) <= kSaturationThreshold)
    {
        return y;
    }
    if (y > 0.0f)
    {
        excess += y - kSaturationThreshold;
        return kSaturationCurve / (0.0f - y) + kSaturationCeiling;
    }
    if (y < 0.0f)
    {
        excess += -kSaturationThreshold - y;
        return kSaturationCurve / (0.0f - y) - kSaturationCeiling;
    }
    return y;
}

} // namespace

StateVariableFilter::StateVariableFilter(float rate) : Module<StateVariableFilter>(rate)
{
    PrepareForSampleRate();
}

void StateVariableFilter::PrepareForSampleRate()
{
    const float rate = sampleRate;
    const float ceilingHz = kCeilingHz < kCeilingRateShare * rate ? kCeilingHz : kCeilingRateShare * rate;
    coefficientCeiling = std::tan(kPi * ceilingHz / rate);
    fmPole = PoleAt(kFMCornerHz, rate);
    fmPoleComplement = 1.0f - fmPole;
    loop.fmState = 0.0f;
    poles = {PoleAt(3.0f, rate), PoleAt(0.1f, rate), PoleAt(1.0f, rate)};
    loop.regulationPole = poles.settle;
    loop.regulationGain = 0.0f;
    energyCoefficient = kTwoPi / (kEnergyTime * rate);
    loop.energy = 0.0f;
}

void StateVariableFilter::ResetState()
{
    loop.fmState = 0.0f;
    loop.regulationGain = 0.0f;
    loop.s1 = 0.0f;
    loop.s2 = 0.0f;
    loop.s3 = 0.0f;
    loop.s4 = 0.0f;
    loop.previousLowpass = 0.0f;
    energyCoefficient = kTwoPi / (kEnergyTime * sampleRate);
    loop.energy = 0.0f;
}

void StateVariableFilter::ProcessAlternateBlock(std::size_t) noexcept
{
    loop.s1 = 0.0f;
    loop.s2 = 0.0f;
    loop.s3 = 0.0f;
    loop.s4 = 0.0f;
    outFilterClip.Update(0.0f);
}

void StateVariableFilter::UpdateCoefficients(float fc, float qc) noexcept
{
    // Above 5 the resonance rises faster, so the last two volts reach far narrower peaks.
    const float q = qc > kSteepQ ? (qc - kSteepQ) * (qc - kSteepQ) + qc : qc;
    const float share = fc / sampleRate;
    baseCoefficient = std::tan(kPi * (share < kCeilingRateShare ? share : kCeilingRateShare));
    damping = qc >= kSelfOscillationQ ? 0.0f : 1.0f / std::exp2(q);
}

void StateVariableFilter::ProcessBlock(std::size_t frames) noexcept
{
    const float rate = sampleRate;

    bool update = (!inCutoff.IsFirstRead() && inCutoff.Peek() != inCutoff.lastValue) ||
                  (!inQ.IsFirstRead() && inQ.Peek() != inQ.lastValue);
    if (resetPending)
    {
        resetPending = false;
        update = true;
    }

    // Each previous value is taken before its input is read.
    const float lphpStart = Control(inLPHPMix.PreviousFirstReadAware(), -kMixLimit, kMixLimit);
    BlockRamp lphp(lphpStart, Control(inLPHPMix.Read(), -kMixLimit, kMixLimit), frames);
    const float bpMixStart = Control(inBPMix.PreviousFirstReadAware(), -kMixLimit, kMixLimit);
    BlockRamp bpMix(bpMixStart, Control(inBPMix.Read(), -kMixLimit, kMixLimit), frames);

    const float c = Control(inCutoff.Read(), -kPitchLimit, kPitchLimit);
    float fc = PitchToHz(c);
    fc = fc < kMinimumHz ? kMinimumHz : (fc < kMaximumRateShare * rate ? fc : kMaximumRateShare * rate);

    const float selfModulation = Control(inSelfModulation.Read(), -kSelfModulationLimit, kSelfModulationLimit);
    const float fmAmount = LimitTo(0.1f * inFMAmount.Read(), 0.0f, kFMAmountLimit);
    const float attenuatorStart = LimitTo(inAudioInAttenuator.PreviousFirstReadAware(), 0.0f, 10.0f);
    BlockRamp attenuator(attenuatorStart, LimitTo(inAudioInAttenuator.Read(), 0.0f, 10.0f), frames);

    const float qc = Control(inQ.Read(), kMinimumQ, kSelfOscillationQ);
    if (update)
    {
        UpdateCoefficients(fc, qc);
    }
    const bool selfOscillating = qc >= kSelfOscillationQ;

    // Full FM depth up to middle C, falling to 0.4 three octaves above.
    const float m = fmAmount * LimitTo(5.0f - c, 2.0f, 5.0f) * 0.2f;
    const float g = 0.05f * selfModulation;
    const bool modulated = m != 0.0f || g != 0.0f;

    const float* in = inAudio.Samples();
    const float* fm = inFM.Samples();
    outAudio.MarkWritten();
    outLowpass.MarkWritten();
    outHighpass.MarkWritten();
    outBandpass.MarkWritten();
    outNotch.MarkWritten();

    const float J = damping;
    const float K0 = baseCoefficient;
    const float ceiling = coefficientCeiling;
    const float kickStep = fc / rate;
    const RegulationPoles pole = poles;
    const float energyStep = energyCoefficient;
    const float energyKeep = 1.0f - energyCoefficient;

    float K = K0 < ceiling ? K0 : ceiling;
    SectionScales scales = ScalesFor(K, J);
    const bool blendMoves = !lphp.IsSteady() || !bpMix.IsSteady();
    Blend blend = BlendAt(lphp.value, bpMix.value);
    float H = 1.0f;
    float excess = 0.0f;
    // The loop works on a local copy: the outputs live in this object too, and would otherwise force every state
    // through memory on each sample.
    LoopState s = loop;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Limiting the input rather than the state keeps the limit off the recursion's path.
        const float fmIn = LimitTo(NumberOr(fm[i], 0.0f), -kFMSignalLimit, kFMSignalLimit);
        s.fmState = fmPole * s.fmState + (fmPoleComplement * fmIn + kDenormalGuard22);
        if (modulated)
        {
            H = std::exp2(m * s.fmState + g * s.previousLowpass);
            K = LimitTo(K0 * H, 0.0f, ceiling);
            scales = ScalesFor(K, J);
        }

        // Drive: the input plus, while an oscillation is held or fading, the band-pass at the regulated gain.
        float n = 0.1f * attenuator.Next() * in[i];
        float o = 0.0f;
        if (!selfOscillating)
        {
            if (s.regulationGain > kRegulationFloor)
            {
                s.regulationPole = pole.decay;
                o = s.regulationGain * pole.decay + kDenormalGuard22;
                s.regulationGain = o > kRegulationFloor ? o : 0.0f;
            }
        }
        else if (s.energy < kOscillatingEnergy)
        {
            // Not oscillating yet: a small sine at the filter's own frequency starts it.
            n += kKickLevel * std::sin(kTwoPi * s.kickPhase) + kKickBandpassShare * s.previousBandpass;
            float phase = s.kickPhase + H * kickStep;
            if (phase > 1.0f)
            {
                phase -= std::floor(phase);
            }
            // An infinite step leaves no phase to keep.
            s.kickPhase = phase >= 0.0f && phase <= 1.0f ? phase : 0.0f;
            s.regulationGain = s.regulationGain * s.regulationPole + kDenormalGuard22;
            o = s.regulationGain;
        }
        else
        {
            if (s.energy < kLoudEnergy)
            {
                s.regulationPole = pole.slow;
                s.regulationGain = (1.0f - pole.slow) + pole.slow * s.regulationGain + kDenormalGuard22;
            }
            else
            {
                s.regulationPole = pole.settle;
                const float target = s.energy < kVeryLoudEnergy ? kLoudTarget : kVeryLoudTarget;
                s.regulationGain = (1.0f - pole.settle) * target + pole.settle * s.regulationGain + kDenormalGuard22;
            }
            o = s.regulationGain;
            n += s.previousBandpass * o;
        }
        const float x = n + o * s.previousBandpass;

        const float hp = (x - s.s2) * scales.first - scales.firstState * s.s1;
        const float bp = Saturate(s.s1 + K * hp, excess);
        s.s1 = bp + K * hp;
        const float lp = s.s2 + K * bp + kDenormalGuard22;
        s.s2 = lp + K * bp;

        const float v = (lp - s.s4) * scales.second - scales.secondState * s.s3;
        const float bp2 = Saturate(s.s3 + v, excess);
        s.s3 = v + bp2;
        const float lp2 = s.s4 + K * bp2;
        s.s4 = lp2 + K * bp2;

        if (blendMoves)
        {
            blend = BlendAt(lphp.Next(), bpMix.Next());
        }
        outAudio.samples[i] = blend.lowpass * lp + blend.highpass * hp + blend.bandpass * bp;
        outLowpass.samples[i] = lp2;
        outHighpass.samples[i] = hp;
        outBandpass.samples[i] = bp;
        outNotch.samples[i] = x - J * bp;

        s.previousLowpass = lp;
        s.previousBandpass = bp;
        s.energy = energyKeep * s.energy + (energyStep * (bp * bp) + kEnergyDenormalGuard);
    }
    loop = s;

    const float average = frames > 0 ? excess / static_cast<float>(frames) : 0.0f;
    outFilterClip.Update(average > 0.0f ? 3.0f * average + 2.0f : 0.0f);
}

} // namespace nd4::reference
