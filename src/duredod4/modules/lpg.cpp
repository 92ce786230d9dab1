/*
 * Once per block, turns the control voltages into two lamp drives, steps each channel's cell and
 * derives its cutoff from the resulting resistance; the audio is then filtered sample by sample.
 * The cutoff therefore holds still within a block, while filter and blocker states carry over
 * between blocks. A ping is a frame count shared by both channels, topped up on a trigger and run
 * down block by block.
 */
#include "duredod4/modules/lpg.h"

#include <algorithm>
#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/blocks/finite_values.h"

namespace nd4
{

namespace
{

using Curve = LampResistorCell::Curve;

LampResistorCell::Parameters FirstCell() noexcept
{
    return {Curve::Through(180000.0f, 8000000.0f, 1600000.0f),
            Curve::Through(1000.0f, 180000.0f, 4200.0f),
            1.4f,
            9.0f,
            1000.0f,
            200.0f};
}

LampResistorCell::Parameters SecondCell() noexcept
{
    return {Curve::Through(90000.0f, 8000000.0f, 800000.0f),
            Curve::Through(1000.0f, 90000.0f, 2100.0f),
            1.4f,
            8.0f,
            1000.0f,
            100.0f};
}

constexpr float kFirstCapacitance = 1.0976202e-8f;  // 1 / (2 pi x 1 kilohm x 14.5 kHz)
constexpr float kSecondCapacitance = 9.6457535e-9f; // 1 / (2 pi x 1 kilohm x 16.5 kHz)
constexpr float kOneOverTwoPi = 0.15915494f;
constexpr float kInputLimit = 100.0f;
constexpr float kGuard = 1e-22f;
constexpr float kPingSeconds = 0.01f;
constexpr float kLedSpan = 0.2f;

float LevelFactor(float level) noexcept
{
    return LimitTo(0.1f * level, 0.0f, 1.0f);
}

} // namespace

LPG::LPG(float rate)
    : Module<LPG>(rate), _channels{{FirstCell(), kFirstCapacitance}, {SecondCell(), kSecondCapacitance}}
{
    PrepareForSampleRate();
}

void LPG::PrepareForSampleRate()
{
    // Bilinear first-order high-pass, with w = pi x 0.1 / rate used directly as the tangent of so
    // small an angle. At 48 kHz B1 is about -0.999987, so the response to a constant input fades
    // by that factor per sample.
    const float w = 0.31415927f / sampleRate; // 0.1 Hz
    _blockerA0 = 1.0f / (w + 1.0f);
    _blockerB1 = (w - 1.0f) * _blockerA0;
    for (Channel& channel : _channels)
    {
        channel.blockerIn = 0.0f;
        channel.blockerOut = 0.0f;
    }
}

void LPG::ResetState()
{
    for (Channel& channel : _channels)
    {
        channel.cell.Darken();
        channel.state = 0.0f;
        channel.blockerIn = 0.0f;
        channel.blockerOut = 0.0f;
    }
    _pingFrames = 0;
}

void LPG::UpdateChannel(Channel& channel, float drive, float blockRate) noexcept
{
    channel.cell.Step(drive, blockRate);
    const float rc = channel.cell.Resistance() * channel.capacitance;
    // Must follow the cell's step, which changes the resistance. At 1 kilohm the first channel
    // gives 14.5 kHz; at a 22050 Hz rate the 0.499 term would hold it to about 11 kHz.
    channel.cutoff = std::min({0.499f * sampleRate, 22000.0f, kOneOverTwoPi / rc});
    channel.lowPass = TrapezoidalOnePole::For(channel.cutoff, sampleRate);
}

float LPG::Filter(Channel& channel, float x) const noexcept
{
    const float y = channel.lowPass.LowPass(std::clamp(x, -kInputLimit, kInputLimit) + kGuard, channel.state);
    // The blocker removes the constant part of the guard added above, so its own feedback needs a
    // second one to stay out of subnormal floats on silence.
    const float out = (y - channel.blockerIn) * _blockerA0 - channel.blockerOut * _blockerB1 + kGuard;
    channel.blockerOut = out;
    channel.blockerIn = y;
    return out;
}

float LPG::LedLevel(const LampResistorCell& cell) noexcept
{
    const LampResistorCell::Parameters& p = cell.parameters();
    const float a = cell.Drive();
    if (a <= p.threshold - kLedSpan)
    {
        return 0.0f;
    }
    if (a >= p.fullOn)
    {
        return kTriggerPulse;
    }
    // y falls from 1 at threshold + 0.2 to 0 at full drive, and the sixth power makes the light
    // rise steeply, then flatten: halfway it is 10 - 10/64, about 9.84. Just below the start y
    // exceeds 1 and the limit turns the negative result into 0.
    const float y = (p.fullOn - a) / (p.fullOn - p.threshold - kLedSpan);
    const float y2 = y * y;
    return LimitTo(10.0f - 10.0f * y2 * y2 * y2, 0.0f, 10.0f);
}

void LPG::ProcessBlock(std::size_t frames) noexcept
{
    // Both triggers are read every block, so each keeps its own last value; the previous value comes first.
    const float jackBefore = inPingTrig.PreviousPlain();
    const float buttonBefore = inManualPingTrig.PreviousPlain();
    const bool jackPing = ClassifyGate(jackBefore, inPingTrig.Read()) == GateEdge::rising;
    const bool buttonPing = ClassifyGate(buttonBefore, inManualPingTrig.Read()) == GateEdge::rising;
    const bool ping = jackPing || buttonPing;

    const float pingLevel = LimitTo(inPingLevel.Read(), 0.0f, 10.0f);
    const float bias = inBias.Read();
    const float cv1 = inCV1.Read();
    const float cv2 = inCV2.Read();
    const float level1 = LevelFactor(inCV1Level.Read());
    const float level2 = LevelFactor(inCV2Level.Read());
    float drive1 = cv1 * level1 + bias;
    float drive2 = (cv2 == kUnpatchedCV2 ? cv1 : cv2) * level2 + bias;

    if (ping)
    {
        // At 48 kHz this adds 480 frames; with 64-frame blocks the pulse covers 8 blocks, because
        // the last 32 frames still boost a whole one.
        _pingFrames += static_cast<std::uint64_t>(kPingSeconds * sampleRate);
    }
    if (_pingFrames != 0)
    {
        drive1 += pingLevel;
        drive2 += pingLevel;
        _pingFrames = _pingFrames > frames ? _pingFrames - frames : 0;
    }
    outPingLed.Update(ping ? kTriggerPulse : 0.0f);

    // Returns before the division by frames; a ping seen in an empty block is already counted and
    // boosts the next one.
    if (frames == 0)
    {
        return;
    }
    // A NaN drive leaves the lamp dark.
    const float blockRate = sampleRate / static_cast<float>(frames);
    UpdateChannel(_channels[0], NumberOr(drive1, 0.0f), blockRate);
    UpdateChannel(_channels[1], NumberOr(drive2, 0.0f), blockRate);

    const float* x1 = inSignal1.Samples();
    float* const y1 = outSignal1.samples;
    float* const y2 = outSignal2.samples;
    // Unpatched, the second channel runs in series after the first.
    const float* x2 = inSignal2.IsAudioConnected() ? inSignal2.Samples() : y1;
    for (std::size_t n = 0; n < frames; ++n)
    {
        // Channel 1 goes first within each frame because x2 may be y1 itself.
        y1[n] = Filter(_channels[0], x1[n]);
        y2[n] = Filter(_channels[1], x2[n]);
    }
    outSignal1.MarkWritten();
    outSignal2.MarkWritten();

    outCV1Led.Update(LedLevel(_channels[0].cell));
    outCV2Led.Update(LedLevel(_channels[1].cell));
}

} // namespace nd4
