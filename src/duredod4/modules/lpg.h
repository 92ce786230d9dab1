#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/blocks/lamp_resistor_cell.h"
#include "duredod4/blocks/trapezoidal_one_pole.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Two-channel low-pass gate: each channel's drive lights a lamp-and-resistor cell whose resistance sets the
    cutoff of a one-pole RC low-pass, from about 15 kHz when lit down to hundredths of a hertz when dark.

    - Drives: "inCV1" x "inCV1Level" / 10 (0..1) + "inBias"; channel 2 likewise with "inCV2", or with "inCV1"
      while "inCV2" holds exactly -100000 (its unpatched value). A NaN drive counts as 0.
    - "inPingTrig" / "inManualPingTrig": a rise through 2 adds "inPingLevel" (0..10) to both drives for 10 ms,
      in whole blocks; a ping during a pulse lengthens it.
    - Channel 2 filters "inSignal2" while it is connected, else channel 1's output (two cells in series).
    - The two cells differ slightly (channel 2 opens to about 16.5 kHz and releases twice as fast).
    - A 0.1 Hz DC blocker follows each low-pass; inputs are limited to +-100.
    - LEDs: each channel's drive (lit from T + 0.2 up, full at F), and the ping (slow fade). */
class LPG final : public Module<LPG>
{
public:
    static constexpr float kUnpatchedCV2 = -100000.0f;
    static constexpr float kPingLedDecay = 0.99899852f;

    InputVar inPingTrig{this, "inPingTrig", 0.0f};
    InputVar inPingLevel{this, "inPingLevel", 10.0f};
    InputVar inManualPingTrig{this, "inManualPingTrig", 0.0f};
    InputVar inCV1{this, "inCV1", 0.0f};
    InputVar inCV2{this, "inCV2", kUnpatchedCV2};
    InputVar inCV1Level{this, "inCV1Level", 10.0f};
    InputVar inCV2Level{this, "inCV2Level", 10.0f};
    InputVar inBias{this, "inBias", 0.0f};
    OutputLed outCV1Led{this, "outCV1Led", 0.0f};
    OutputLed outCV2Led{this, "outCV2Led", 0.0f};
    OutputLed outPingLed{this, "outPingLed", 0.0f, kPingLedDecay};
    InputBuffer inSignal1{this, "inSignal1"};
    InputBuffer inSignal2{this, "inSignal2"};
    OutputBuffer outSignal1{this, "outSignal1", 0.0f};
    OutputBuffer outSignal2{this, "outSignal2", 0.0f};

    explicit LPG(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** The DC blockers' coefficients for the rate. */
    void PrepareForSampleRate() override;
    /** Darkens both cells, clears the filters and cancels a ping pulse. */
    void ResetState() override;

    const LampResistorCell& cell(std::size_t c) const noexcept { return _channels[c].cell; }
    float CutoffHz(std::size_t c) const noexcept { return _channels[c].cutoff; }

private:
    struct Channel
    {
        Channel(const LampResistorCell::Parameters& parameters, float capacitanceFarads) noexcept
            : cell(parameters), capacitance(capacitanceFarads)
        {}

        LampResistorCell cell;
        float capacitance;
        float cutoff = 0.0f;
        TrapezoidalOnePole lowPass;
        float state = 0.0f;
        float blockerIn = 0.0f;
        float blockerOut = 0.0f;
    };

    /** Steps the cell and sets the low-pass for its resistance. */
    void UpdateChannel(Channel& channel, float drive, float blockRate) noexcept;
    float Filter(Channel& channel, float x) const noexcept;
    static float LedLevel(const LampResistorCell& cell) noexcept;

    Channel _channels[2];
    float _blockerA0 = 1.0f;
    float _blockerB1 = -1.0f;
    std::uint64_t _pingFrames = 0;
};

} // namespace nd4
