#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/blocks/input_level_meter.h"

namespace nd4
{

/** The Input module: the host's stereo input as the user sees it in the rack, with an input volume and a level
    ladder and over LED per side.

    - "outAudioLeft"/"outAudioRight" = each side's own input times "inGain" / 5, the factor limited to 0..10 and
      ramped linearly across the block. An unconnected side stays silent.
    - "outLevelLeftLed1".."5" and "outLevelRightLed1".."5" light while the side's level (after the gain, see
      InputLevelMeter) reaches -20, -12, -6, 0 and +6 dB, and fade by 0.996 per block otherwise.
    - "outPeakLeftLed"/"outPeakRightLed" show 10 exactly while the side's peak envelope is at host full scale or
      above (decay 0: no fading). */
class StereoAudioIn final : public Module<StereoAudioIn>
{
public:
    static constexpr std::size_t kLadderSize = 5;
    /** Ladder thresholds in dB, in LED order. */
    static constexpr float kLadderThresholds[kLadderSize] = {-20.0f, -12.0f, -6.0f, 0.0f, 6.0f};
    static constexpr float kMaximumGainFactor = 10.0f;

    InputBuffer inAudioLeft{this, "inAudioLeft"};
    InputBuffer inAudioRight{this, "inAudioRight"};
    OutputBuffer outAudioLeft{this, "outAudioLeft", 0.0f};
    OutputBuffer outAudioRight{this, "outAudioRight", 0.0f};
    InputVar inGain{this, "inGain", 5.0f};
    LedOutputArray<kLadderSize> outLevelLeftLed{this, "outLevelLeftLed"};
    LedOutputArray<kLadderSize> outLevelRightLed{this, "outLevelRightLed"};
    OutputLed outPeakLeftLed{this, "outPeakLeftLed", 0.0f, 0.0f};
    OutputLed outPeakRightLed{this, "outPeakRightLed", 0.0f, 0.0f};

    explicit StereoAudioIn(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** Meters restart from silence. */
    void PrepareForSampleRate() override;
    void ResetState() override;

    const InputLevelMeter& LeftMeter() const noexcept { return _left; }
    const InputLevelMeter& RightMeter() const noexcept { return _right; }

private:
    void ShowLevel(const InputLevelMeter& meter, LedOutputArray<kLadderSize>& ladder, OutputLed& peak) noexcept;

    InputLevelMeter _left;
    InputLevelMeter _right;
};

} // namespace nd4
