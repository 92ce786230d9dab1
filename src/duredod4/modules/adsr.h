#pragma once

#include <cstddef>
#include <cstdint>

#include "duredod4/duredod4.h"

namespace nd4
{

/** Attack-decay-sustain-release envelope computed at block rate (one value per block, no per-sample work).

    - Gate: "inGate" or-ed with the panel button "inManualGate"; "inTrig" starts a trigger-mode envelope that
      passes from decay straight into release; a rising "inReset" restarts from 0 V.
    - Times in volts: 2^v seconds for attack, decay and release. "inSustain" is the sustain level, 0..10 V.
    - "inDynamics": the peak scale 2^v (at most 1000), taken when an attack starts; 0 V peaks at 10 V.
    - "inLinExp": -5 V straight segments of 10 V per segment time, 5 V exponential segments (the attack crosses
      its peak after the attack time, decay and release come within 1 % of their targets after theirs).
    - One-block 10 V pulses at the end of attack, decay and release. */
class ADSR final : public Module<ADSR>
{
public:
    enum Stage : std::int32_t
    {
        kIdle = 0,
        kAttack = 1,
        kDecay = 2,
        kSustain = 3,
        kRelease = 4
    };

    /** 1 / (1 - e^-1): the attack aims this far past its peak so that it crosses the peak after the attack
        time. */
    static constexpr float kAttackOvershoot = 1.5819768f;
    /** -ln 0.01: decay and release come within 1 % of their target after their time. */
    static constexpr float kOnePercentTimeConstants = 4.6051702f;
    static constexpr float kMaximumPeakScale = 1000.0f;
    static constexpr float kMinimumSegmentTime = 0.001f;

    InputVar inGate{this, "inGate", 0.0f};
    InputVar inManualGate{this, "inManualGate", 0.0f};
    InputVar inTrig{this, "inTrig", 0.0f};
    InputVar inReset{this, "inReset", 0.0f};
    InputVar inDynamics{this, "inDynamics", 0.0f};
    InputVar inAttack{this, "inAttack", -3.321928f}; ///< 0.1 s
    InputVar inDecay{this, "inDecay", 0.0f};         ///< 1 s
    InputVar inSustain{this, "inSustain", 0.0f};
    InputVar inRelease{this, "inRelease", -2.321928f}; ///< 0.2 s
    InputVar inLinExp{this, "inLinExp", 5.0f};

    OutputVar outEnvelope{this, "outEnvelope", 0.0f};
    OutputVar outEnvelopeInv{this, "outEnvelopeInv", 0.0f}; ///< 10 V - envelope
    OutputVar outEndOfAttack{this, "outEndOfAttack", 0.0f};
    OutputLed outEndOfAttackLed{this, "outEndOfAttackLed", 0.0f};
    OutputVar outEndOfDecay{this, "outEndOfDecay", 0.0f};
    OutputLed outEndOfDecayLed{this, "outEndOfDecayLed", 0.0f};
    OutputVar outEndOfRelease{this, "outEndOfRelease", 0.0f};
    OutputLed outEndOfReleaseLed{this, "outEndOfReleaseLed", 0.0f};
    OutputLed outEnvelopeLed{this, "outEnvelopeLed", 0.0f};
    OutputLed outEnvelopeInvLed{this, "outEnvelopeInvLed", 0.0f};

    explicit ADSR(float rate) : Module<ADSR>(rate) {}

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t frames) noexcept { ProcessBlock(frames); }

    Stage GetStage() const noexcept { return static_cast<Stage>(stage); }
    bool IsInTriggerMode() const noexcept { return triggerMode; }
    float GetLevel() const noexcept { return level; }

private:
    std::int32_t stage = kIdle;
    /** Started by a trigger while no gate was present: decay then passes straight into release. */
    bool triggerMode = false;
    float level = 0.0f; ///< volts
    float peak = 1.0f;  ///< level scale taken when an attack starts
    float decayStart = 0.0f;
    float releaseStart = 0.0f;
};

} // namespace nd4
