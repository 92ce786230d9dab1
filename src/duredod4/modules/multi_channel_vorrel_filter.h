#pragma once

#include <cstddef>

#include "duredod4/duredod4.h"
#include "duredod4/modules/vorrel_filter.h"

namespace nd4
{

/** `Channels` Vorrel filters sharing one set of controls.

    The module's own CV inputs mirror every CV input of the mono filter; each block the channels read exactly what
    the module's inputs read, each ramping from its own previous values. The channels' audio ports are published
    as "inAudio1", "outAudio1", "inAudio2" and so on. With the mono-copy flag set, a block in which only the first
    channel's input is connected copies its output to the other channels (they still run on silence). */
template <std::size_t Channels>
class MultiChannelVorrelFilter final : public Module<MultiChannelVorrelFilter<Channels>>
{
    static_assert(Channels == 2, "the stereo module is the only one built");

public:
    using Base = Module<MultiChannelVorrelFilter<Channels>>;

    /** Built at this rate, then brought to the module's. */
    static constexpr float kChannelConstructionRate = 44100.0f;

    VorrelFilter channels[Channels]{VorrelFilter(kChannelConstructionRate), VorrelFilter(kChannelConstructionRate)};

    InputVar inCutoff{this, "inCutoff", 0.0f};
    InputVar inQ{this, "inQ", 5.0f};
    InputVar inPosition{this, "inPosition", 2.9f};
    InputVar inLowCutMode{this, "inLowCutMode", 0.0f};
    InputVar inResonator{this, "inResonator", 6.0f};
    InputVar inModularPitch{this, "inModularPitch", 0.0f};
    InputVar inInputGain{this, "inInputGain", 0.0f};
    InputVar inOutputGain{this, "inOutputGain", 0.0f};

    explicit MultiChannelVorrelFilter(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    /** Points the channels at the shared inputs and runs nothing. */
    void ProcessAlternateBlock(std::size_t) noexcept { ShareInputs(); }

    /** Brings each channel to the module's rate. */
    void PrepareForSampleRate() override;
    /** Resets every channel. */
    void ResetState() override;

    void SetMonoCopy(bool on) noexcept { _copyMonoToSecondChannel = on; }

private:
    void ShareInputs() noexcept;

    bool _copyMonoToSecondChannel = false;
};

extern template class MultiChannelVorrelFilter<2>;

} // namespace nd4
