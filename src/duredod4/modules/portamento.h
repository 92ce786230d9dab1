#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Glides a control voltage towards its input, once per block.

    - Time: T = 2^"inRate" seconds. The movement mixes a constant-rate glide (1 V per T) and an exponential one
      (99 % of a step in T): "inConstProp" at -5 V is purely exponential, at +5 V purely constant-rate.
    - The glide runs only while "inActive" is at 2 V or more (the default is 10 V); otherwise, on a rise of "inReset"
      through 2 V, or with T below 1 us, the output jumps to the input.
    - The first block after construction or Reset starts at the input. */
class Portamento final : public Module<Portamento>
{
public:
    InputVar inSignal{this, "inSignal", 0.0f};
    InputVar inActive{this, "inActive", 10.0f};
    InputVar inReset{this, "inReset", 0.0f};
    InputVar inConstProp{this, "inConstProp", -5.0f};
    InputVar inRate{this, "inRate", -4.0f};
    OutputLed outActiveLed{this, "outActiveLed", 0.0f};
    OutputLed outResetLed{this, "outResetLed", 0.0f};
    OutputVar outSignal{this, "outSignal", 0.0f};

    explicit Portamento(float rate) : Module<Portamento>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    float GetGlideState() const noexcept { return glideState; }

private:
    float glideState = 0.0f;
};

} // namespace nd4
