#pragma once

#include <cstddef>

#include "duredod4/blocks/clock_pulse_generator.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Where a clock reads the host transport: the fields of a transport record that lives longer than the clock.
    All null while no transport is attached. */
struct ClockTransport
{
    const bool* playing = nullptr;
    /** Playback started from a position not after the last one seen (or with none seen before). */
    const bool* restart = nullptr;
    /** Playing turned on in this block. */
    const bool* started = nullptr;
    const double* tempo = nullptr; ///< beats per minute

    bool IsAttached() const noexcept
    {
        return playing != nullptr && restart != nullptr && started != nullptr && tempo != nullptr;
    }
};

/** A tempo clock: turns a tempo in log2 units (0 V = 60 beats per minute) into 10 V gate pulses at a musical
    division, with swing. It runs while its play switch, its external play gate or, under external sync, the host
    transport says so; every start resets it (a reset pulse, the first pulse at phase 0). Its tempo outputs let
    other clocks follow it.

    Time base: the block. The gate is decided once per block, so pulse edges fall on block boundaries.

    Thresholds: a gate input is high at 2 V or more; "inMasterTempo" and "inMasterPlay" count as unconnected at
    -50 V or less (their defaults are far below). */
class Clock final : public Module<Clock>
{
public:
    /** Pulses per beat of the division steps "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32". */
    static constexpr double kDivisionMultipliers[] = {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
    static constexpr int kDivisionCount = 7;
    static constexpr float kUnconnectedBelow = -50.0f;
    static constexpr float kLedDecay = 0.996f;

    InputVar inExternalSync{this, "inExternalSync", 10.0f};    ///< high: follow the host transport when attached
    InputVar inTempo{this, "inTempo", 1.0f};                   ///< log2(bpm / 60)
    InputVar inMasterTempo{this, "inMasterTempo", -100000.0f}; ///< another clock's tempo; replaces inTempo
    InputVar inTempoMod{this, "inTempoMod", 0.0f};             ///< octaves added to the tempo
    InputVar inDiv{this, "inDiv", 4.0f};                       ///< division step 0..6, rounded
    InputVar inPlay{this, "inPlay", 0.0f};
    InputVar inMasterPlay{this, "inMasterPlay", -100000.0f};
    InputVar inMasterReset{this, "inMasterReset", 0.0f};
    InputVar inSwing{this, "inSwing", 0.0f}; ///< -5..5 V: 5 V makes the first pulse of a pair 75 % of it

    OutputVar outTempo{this, "outTempo", 1.0f};                     ///< tempo in use, tempo modulation included
    OutputVar outTempoWithoutMod{this, "outTempoWithoutMod", 1.0f}; ///< tempo before tempo modulation
    OutputVar outPlayGate{this, "outPlayGate", 0.0f};
    OutputVar outReset{this, "outReset", 0.0f}; ///< 10 V in every block that (re)starts the clock
    OutputVar outClock{this, "outClock", 0.0f}; ///< the pulses
    OutputVar outStartTrig{this, "outStartTrig", 0.0f};
    OutputVar outStopTrig{this, "outStopTrig", 0.0f};
    OutputLed outResetLed{this, "outResetLed", 0.0f, kLedDecay};
    OutputLed outPlayLed{this, "outPlayLed", 0.0f, kLedDecay};
    OutputLed outManualPlayLed{this, "outManualPlayLed", 0.0f, kLedDecay};
    OutputLed outMasterPlayLed{this, "outMasterPlayLed", 0.0f, kLedDecay};
    OutputLed outInternalSyncLed{this, "outInternalSyncLed", 0.0f, kLedDecay};
    OutputLed outExternalSyncLed{this, "outExternalSyncLed", 0.0f, kLedDecay};
    OutputLed outMasterSyncLed{this, "outMasterSyncLed", 0.0f, kLedDecay};
    OutputLed outClockLed{this, "outClockLed", 0.0f, kLedDecay};
    OutputLed outStartTrigLed{this, "outStartTrigLed", 0.0f, kLedDecay};
    OutputLed outStopTrigLed{this, "outStopTrigLed", 0.0f, kLedDecay};

    explicit Clock(float rate);

    /** Follow this transport from now on (null fields detach). Called off the audio thread, before the clock
        runs in a graph. */
    void AttachTransport(const ClockTransport& source) noexcept { transport = source; }
    const ClockTransport& GetTransport() const noexcept { return transport; }

    const ClockPulseGenerator& GetPulseGenerator() const noexcept { return pulse; }

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    void PrepareForSampleRate() override;

private:
    /** Division step of a "Div" value: rounded half away from zero, limited to the table. */
    static int DivisionIndex(float div) noexcept;

    ClockTransport transport;
    ClockPulseGenerator pulse;
    bool previousRunning = false;
};

} // namespace nd4
