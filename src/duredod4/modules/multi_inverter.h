#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Inverts three control signals once per block and one audio signal sample by sample.

    - Gate: "inGate" at 2 V or more gives 0 V on "outGate", anything lower 10 V.
    - Envelope: "outEnv" = 10 V - "inEnv", not limited.
    - LFO: "outLFO" = -"inLFO".
    - Audio: "outAudio" is the exact negation of "inAudio" while something audio-rate feeds it, else silence.
    - LEDs, targets limited to 0..10: the gates (10 or 0), the envelopes, the LFOs lifted by 5 V, and each LFO's
      positive and negative half at double size. All start with decay 0.996; the module wrapper turns the level
      meters (envelopes and lifted LFOs) to decay 0 so they show their level exactly. */
class MultiInverter final : public Module<MultiInverter>
{
public:
    InputVar inGate{this, "inGate", 0.0f};
    InputVar inEnv{this, "inEnv", 0.0f};
    InputVar inLFO{this, "inLFO", 0.0f};
    OutputVar outGate{this, "outGate", 0.0f};
    OutputVar outEnv{this, "outEnv", 0.0f};
    OutputVar outLFO{this, "outLFO", 0.0f};
    InputBuffer inAudio{this, "inAudio"};
    OutputBuffer outAudio{this, "outAudio", 0.0f};
    OutputLed outInGateLed{this, "outInGateLed", 0.0f};
    OutputLed outInEnvLed{this, "outInEnvLed", 0.0f};
    OutputLed outInLFOLed{this, "outInLFOLed", 0.0f};
    OutputLed outInLFOPosLed{this, "outInLFOPosLed", 0.0f};
    OutputLed outInLFONegLed{this, "outInLFONegLed", 0.0f};
    OutputLed outOutGateLed{this, "outOutGateLed", 0.0f};
    OutputLed outOutEnvLed{this, "outOutEnvLed", 0.0f};
    OutputLed outOutLFOLed{this, "outOutLFOLed", 0.0f};
    OutputLed outOutLFOPosLed{this, "outOutLFOPosLed", 0.0f};
    OutputLed outOutLFONegLed{this, "outOutLFONegLed", 0.0f};

    explicit MultiInverter(float rate) : Module<MultiInverter>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }
};

} // namespace nd4
