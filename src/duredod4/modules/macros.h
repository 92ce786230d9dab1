#pragma once

#include <cstddef>

#include "duredod4/ports/module_base.h"
#include "duredod4/ports/port_arrays.h"

namespace nd4
{

/** N knob voltages, each given out twice: unipolar as set (0..10 V from the knob alone) and bipolar, 5 V lower
    (-5..5 V). Modulation added to a knob can push either output up to the +-40 V clamps. No state beyond the
    ports. */
template <std::size_t N>
class Macros final : public Module<Macros<N>>
{
public:
    static constexpr float kOutputLimit = 40.0f;
    static constexpr float kBipolarOffset = 5.0f;

    CVInputArray<N> inValue{this, "inValue", 0.0f};          // inValue1 .. inValueN
    CVOutputArray<N> outValueUni{this, "outValueUni", 0.0f}; // outValueUni1 .. outValueUniN
    CVOutputArray<N> outValueBi{this, "outValueBi", 0.0f};   // outValueBi1 .. outValueBiN

    explicit Macros(float rate) : Module<Macros<N>>(rate) {}

    void ProcessBlock(std::size_t /*frames*/) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            const float v = inValue[i].Read();
            outValueUni[i].value = Clamp(v);
            outValueBi[i].value = Clamp(v - kBipolarOffset);
        }
    }

    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

private:
    static float Clamp(float v) noexcept
    {
        const float capped = v > kOutputLimit ? kOutputLimit : v;
        return capped < -kOutputLimit ? -kOutputLimit : capped;
    }
};

} // namespace nd4
