#pragma once

#include <cstddef>

#include "duredod4/blocks/analog_computer_linkwitz_riley4.h"
#include "duredod4/blocks/level_detector.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Reshapes a stereo signal in one pass: channel swap, mono bass, image width, balance and output trim, with a
    six-LED level ladder per output.

    - Input: a cable into either input feeds both sides; "inSwap" at 2 or more exchanges the two sides first.
    - Bass mono: a fourth-order Linkwitz-Riley crossover at 261.62558 x 2^"inBassMono" Hz splits each side; the two
      low bands are averaged. Below 1.01 Hz the crossover is off (its integrators hold), which the default 1 Hz is.
      It is retuned only in a block in which "inBassMono" changed.
    - Width: the side part of the high bands is scaled by w = 0.4 x "inStereoWidth" (2.5 keeps the image, 0 gives
      mono, 10 four times the side); the value is held within -10..10.
    - Balance: "inBalance" -5 (left only) to 5 (right only); the louder side stays at unity.
    - Trim: 2^"inOutputTrim", limited to -100..+100 dB.
    Width, balance and trim ramp linearly across each block.
    - Ladders: the RMS of each output, clipped at +-75 V for the measurement, against 0.25, 0.628, 1.25, 2.5, 4.99
      and 9.95 V (-20, -12, -6, 0, +6, +12 dB from 2.5 V); mean-square time constant 0.7 s.
    - NaN on a control reads as the port's default. */
class StereoUtil final : public Module<StereoUtil>
{
public:
    static constexpr std::size_t kLadderSteps = 6;
    static constexpr float kDefaultWidth = 2.5f;
    static constexpr float kDefaultBassMono = -8.03136f;

    InputVar inStereoWidth{this, "inStereoWidth", kDefaultWidth};
    InputVar inSwap{this, "inSwap", 0.0f};
    InputVar inBassMono{this, "inBassMono", kDefaultBassMono};
    InputVar inBalance{this, "inBalance", 0.0f};
    InputVar inOutputTrim{this, "inOutputTrim", 0.0f};
    OutputLed outSwapLed{this, "outSwapLed", 0.0f};
    LedOutputArray<kLadderSteps> outLevelLeftLed{this, "outLevelLeftLed"};
    LedOutputArray<kLadderSteps> outLevelRightLed{this, "outLevelRightLed"};
    AudioInputArray<2> inAudio{this, "inAudio"};
    AudioOutputArray<2> outAudio{this, "outAudio"};

    explicit StereoUtil(float rate) : Module(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Output level in volts RMS (of the clipped output) of the left (0) or right (1) side. */
    float Level(std::size_t side) const noexcept;

private:
    using Crossover = AnalogComputerLinkwitzRiley4<2>;

    Crossover _crossover;
    LevelDetector _detectors[2];
};

} // namespace nd4
