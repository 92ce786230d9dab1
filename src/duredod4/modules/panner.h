#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Places a mono signal between two outputs.

    Position q = 0.2 x "inPan" (-1 left, +1 right), ramped over each block. Laws ("inPanCurve", nearest of 0..2):
    - 0 linear: left 0.5 - 0.5 q, right 0.5 + 0.5 q (q limited to -1..1);
    - 1 equal power: angle (q + 1) x pi/4, left cos, right sin (q limited to -1..1);
    - 2 balance: left 1 - q, right 1 + q, each limited to 0..1.

    A connected "inAudioModulation" shifts the gains per sample by j = (left + right) x 0.1 x m, left - j and
    right + j, each limited to 0..1. Unconnected, the gains apply unlimited. */
class Panner final : public Module<Panner>
{
public:
    static constexpr int kLinear = 0;
    static constexpr int kEqualPower = 1;
    static constexpr int kBalance = 2;

    InputVar inPan{this, "inPan", 0.0f};
    InputVar inPanCurve{this, "inPanCurve", 1.0f};
    LedOutputArray<3> outPanCurveLed{this, "outPanCurveLed"};
    InputBuffer inAudioModulation{this, "inAudioModulation"};
    InputBuffer inAudio{this, "inAudio"};
    AudioOutputArray<2> outAudio{this, "outAudio"};

    explicit Panner(float rate) : Module(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    struct Gains
    {
        float left;
        float right;
    };

    /** The gains of one pan reading under a law. */
    static Gains GainsOf(float pan, int law) noexcept;

    /** The law a "inPanCurve" value selects: nearest of 0..2, halves going up. */
    static int LawOf(float curve) noexcept;
};

} // namespace nd4
