/*
 * Turns a tempo and several run conditions into one clock level per block. ProcessBlock settles
 * whether the clock runs, then the tempo in beats per minute, then whether the pulse generator
 * restarts, and finally sets the generator's tempo, swing and multiplier before advancing it.
 * previousRunning links consecutive blocks: the start and stop triggers come from comparing it
 * with the current state, so it is stored last.
 */
#include "duredod4/modules/clock.h"

#include <cmath>

#include "duredod4/blocks/dsp_conventions.h"

namespace nd4
{
namespace
{

constexpr float kOn = 10.0f;

float Level(bool on) noexcept
{
    return on ? kOn : 0.0f;
}

/** The tempo's power of two, kept within 64 octaves of 60 beats per minute: far beyond any tempo that can be
    heard, and short of the infinity that would leave the "Tempo" output without a number. */
double TempoExponent(double volts) noexcept
{
    constexpr double kLimit = 64.0;
    // NaN fails the first comparison and comes out as 64. From 60 beats per minute the limits give
    // about 1.1e21 and 3.3e-18, both within float range for the final log2.
    return volts < kLimit ? (volts > -kLimit ? volts : -kLimit) : kLimit;
}

} // namespace

Clock::Clock(float rate) : Module<Clock>(rate), pulse(rate) {}

void Clock::PrepareForSampleRate()
{
    pulse.sampleRate = sampleRate;
}

int Clock::DivisionIndex(float div) noexcept
{
    // Written so that NaN lands on the first step.
    float clamped = div >= 0.0f ? div : 0.0f;
    // 3.5 rounds to 4 and 9 is held at 6, so the result is a valid index into
    // kDivisionMultipliers.
    clamped = clamped <= static_cast<float>(kDivisionCount - 1) ? clamped : static_cast<float>(kDivisionCount - 1);
    return static_cast<int>(std::round(clamped));
}

void Clock::ProcessBlock(std::size_t frames) noexcept
{
    if (resetPending)
    {
        resetPending = false;
        pulse.Reset();
        // A clock still switched on then counts as starting in this block, with its start trigger
        // and reset pulse.
        previousRunning = false;
        outClock.value = 0.0f;
    }

    const float externalSyncValue = inExternalSync.Read();
    const float tempoValue = inTempo.Read();
    const float masterTempoValue = inMasterTempo.Read();
    const float tempoMod = inTempoMod.Read();
    const float divValue = inDiv.Read();
    const float playValue = inPlay.Read();
    const float masterPlayValue = inMasterPlay.Read();
    const float masterResetPrevious = inMasterReset.PreviousPlain();
    const float masterResetValue = inMasterReset.Read();
    const float swingValue = inSwing.Read();

    // When true, the four transport pointers are non-null; the dereferences below rely on it.
    const bool externalSync = externalSyncValue >= kGateThreshold && transport.IsAttached();
    const bool masterTempoConnected = masterTempoValue > kUnconnectedBelow;
    const bool masterPlayConnected = masterPlayValue > kUnconnectedBelow;

    const bool playSwitch = playValue >= kGateThreshold;
    const bool masterPlay = masterPlayValue >= kGateThreshold;
    // A connected master play input displaces the host even at 0 V; the play switch works beside
    // either.
    const bool hostPlay = externalSync && !masterPlayConnected && *transport.playing;
    const bool hostStart = externalSync && *transport.started;

    outManualPlayLed.Update(Level(playSwitch));
    outMasterPlayLed.Update(Level(masterPlay));

    const bool running = playSwitch || masterPlay || hostPlay;

    const GateEdge masterReset = ClassifyGate(masterResetPrevious, masterResetValue);
    const bool masterResetRose = masterReset == GateEdge::rising;
    if (masterResetRose)
    {
        pulse.Reset();
        outClock.value = 0.0f;
    }
    const bool masterResetGate = masterReset != GateEdge::low;

    double bpm;
    if (externalSync)
    {
        bpm = *transport.tempo;
        outTempoWithoutMod.value = static_cast<float>(std::log2(bpm / 60.0));
        if (tempoMod != 0.0f)
        {
            bpm *= std::exp2(TempoExponent(tempoMod));
        }
    }
    else
    {
        const float tempoVolts = masterTempoConnected ? masterTempoValue : tempoValue;
        outTempoWithoutMod.value = tempoVolts;
        // 1 V of tempo plus 1 V of modulation gives 60 x 2^2 = 240 beats per minute.
        bpm = 60.0 * std::exp2(TempoExponent(static_cast<double>(tempoVolts) + tempoMod));
    }

    const bool start = running && !previousRunning;
    const bool stop = previousRunning && !running;
    bool restart = start;
    if (!restart)
    {
        // Under external sync a held master reset has no effect here; its rising edge has already
        // reset the generator. Otherwise a running clock restarts in each block until that gate is
        // low again.
        restart = hostStart || (externalSync ? *transport.restart : masterResetGate);
    }

    outStartTrig.value = Level(start);
    outStopTrig.value = Level(stop);
    outStartTrigLed.Update(outStartTrig.value);
    outStopTrigLed.Update(outStopTrig.value);

    const bool masterTempo = !externalSync && masterTempoConnected;
    outInternalSyncLed.Update(Level(!externalSync && !masterTempo));
    outMasterSyncLed.Update(Level(masterTempo));
    outExternalSyncLed.Update(Level(externalSync));

    const int division = DivisionIndex(divValue);

    if (running)
    {
        float swing = swingValue * 0.1f;
        swing = swing < -0.5f ? -0.5f : (swing > 0.5f ? 0.5f : swing);
        if (restart)
        {
            pulse.Reset();
        }
        pulse.tempo = bpm;
        pulse.swing = swing;
        pulse.multiplier = kDivisionMultipliers[division];
        const bool gate = pulse.Advance(frames);
        // The output is held low in the block where the master reset rises, which separates a
        // pulse already high from the one after the reset.
        outClock.value = Level(gate && !masterResetRose);
        outClockLed.Update(outClock.value);
        outReset.value = Level(restart);
        outResetLed.Update(outReset.value);
        outPlayGate.value = kOn;
        outPlayLed.Update(kOn);
    }
    else
    {
        // A stopped generator is not advanced; the restart at the next start clears its phase.
        outReset.value = 0.0f;
        outClock.value = 0.0f;
        outPlayGate.value = 0.0f;
        outResetLed.Update(0.0f);
        outClockLed.Update(0.0f);
        outPlayLed.Update(0.0f);
    }

    outTempo.value = std::log2(static_cast<float>(bpm) * 0.016666668f);
    previousRunning = running;
}

} // namespace nd4
