/*
 * Lists the fixed wiring and the host parameter links as plain text and numbers, and turns a live
 * graph into the same text form so that the two sets of wires can be compared directly. The wires
 * are split into parts both builds share and parts for one build, which FullFixedPathWires() joins
 * by build variant. ExpectedHostLinks() picks its table by the same switch.
 */
#pragma once

// What the fixed path of the build under test must be, written out from the product's tables: its wires (as
// "Type.output -> Type.input[:slot]") and its host parameter links.

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/build_variant.h"
#include "core/synth_state.h"
#include "core/voltarium_module.h"

namespace EngineTest
{

// Shared by both builds: output module to delay to reverb, and limiter to the internal output. The
// gap between reverb and limiter is closed by kSynthWires directly or by kEffectWires through the
// dry/wet module.
inline const std::set<std::string> kOutputChainWires{
    "StereoAudioOut.outAudioLeft -> OutputEffectDelay.inAudioLeft",
    "StereoAudioOut.outAudioRight -> OutputEffectDelay.inAudioRight",
    "OutputEffectDelay.outAudioLeft -> OutputEffectReverb.inAudioLeft",
    "OutputEffectDelay.outAudioRight -> OutputEffectReverb.inAudioRight",
    "InternalOutputLevelLimiter.outAudio1 -> InternalStereoAudioOut.inAudioLeft",
    "InternalOutputLevelLimiter.outAudio2 -> InternalStereoAudioOut.inAudioRight",
    "StereoAudioOut.outLimiterPassthrough -> InternalOutputLevelLimiter.inActive",
};
// The suffix :1 is modulation slot 1 of the delay input; wires into slot 0 carry no suffix.
inline const std::set<std::string> kTempoWires{"MasterClock.outTempo -> OutputEffectDelay.inDelay:1"};
// There is no dry signal to mix in this build, so the reverb feeds the limiter directly.
inline const std::set<std::string> kSynthWires{
    "OnScreenSmallKeyboard.outMidi -> VoltariumMidiInput.inMidi2",
    "VoltariumMidiInput.outMidi -> MasterMidiToCV.inMidi",
    "OutputEffectReverb.outAudioLeft -> InternalOutputLevelLimiter.inAudio1",
    "OutputEffectReverb.outAudioRight -> InternalOutputLevelLimiter.inAudio2",
};
// The incoming audio passes through StereoAudioIn and becomes the dry side, the inputs ending in
// _1, of the dry/wet module.
inline const std::set<std::string> kEffectInputWires{
    "InternalStereoAudioIn.outAudioLeft -> StereoAudioIn.inAudioLeft",
    "InternalStereoAudioIn.outAudioRight -> StereoAudioIn.inAudioRight",
    "StereoAudioIn.outAudioLeft -> InternalEffectDryWet.inSignal1_1",
    "StereoAudioIn.outAudioRight -> InternalEffectDryWet.inSignal2_1",
};
// The wet side comes from the reverb into the inputs ending in _2, the output module sends the
// crossfade and its curve, and the mix goes on to the limiter.
inline const std::set<std::string> kEffectWires{
    "StereoAudioOut.outDryWetPassthrough -> InternalEffectDryWet.inCrossfade",
    "StereoAudioOut.outDryWetCurvePassthrough -> InternalEffectDryWet.inCrossfadeCurve",
    "OutputEffectReverb.outAudioLeft -> InternalEffectDryWet.inSignal1_2",
    "OutputEffectReverb.outAudioRight -> InternalEffectDryWet.inSignal2_2",
    "InternalEffectDryWet.outSignal1 -> InternalOutputLevelLimiter.inAudio1",
    "InternalEffectDryWet.outSignal2 -> InternalOutputLevelLimiter.inAudio2",
};

// Takes pointers because an initializer_list of sets would copy each set first; the sets must
// outlive the call.
inline std::set<std::string> Join(std::initializer_list<const std::set<std::string>*> parts)
{
    std::set<std::string> all;
    for (const std::set<std::string>* part : parts)
        all.insert(part->begin(), part->end());
    return all;
}

/** Every wire of the fixed path of the build, with all row-0 modules present. */
inline std::set<std::string> FullFixedPathWires()
{
    // Gives 7 + 1 + 4 + 6 = 18 wires for the effect build and 7 + 1 + 4 = 12 for the synth build.
    return Voltarium::IsEffectBuild() ? Join({&kOutputChainWires, &kTempoWires, &kEffectInputWires, &kEffectWires})
                                      : Join({&kOutputChainWires, &kTempoWires, &kSynthWires});
}

/** Every wire of a graph, in the form above. */
inline std::set<std::string> WiresOf(const Voltarium::SynthState& state)
{
    // A set ignores the order of connections, but also folds equal lines into one: two modules of
    // the same type with the same wire would count once.
    std::set<std::string> wires;
    for (const Voltarium::Connection& c : state.GetAllConnections())
        wires.insert(c.producer->GetTypeName() + "." + c.output + " -> " + c.consumer->GetTypeName() + "." + c.input +
                     (c.modulationIndex != 0 ? ":" + std::to_string(c.modulationIndex) : ""));
    return wires;
}

// One host parameter and the control it drives, with the module named by type since module ids
// differ per document.
struct ExpectedLink
{
    const char* type;
    std::uint64_t index;
    const char* input;
};

/** The host parameter links of the build, every one of them. */
inline std::vector<ExpectedLink> ExpectedHostLinks()
{
    // StereoAudioIn takes parameter 4, so the output module's controls start at 6, where the synth
    // build has 4, and the clock at 22 instead of 18. The numbers 5, 20 and 21 have no link.
    if (Voltarium::IsEffectBuild())
        return {
            {"Macros4Small", 0, "inValue1"},
            {"Macros4Small", 1, "inValue2"},
            {"Macros4Small", 2, "inValue3"},
            {"Macros4Small", 3, "inValue4"},
            {"StereoAudioIn", 4, "inGain"},
            {"StereoAudioOut", 6, "inChannelGain1"},
            {"StereoAudioOut", 7, "inChannelPan1"},
            {"StereoAudioOut", 8, "inChannelGain2"},
            {"StereoAudioOut", 9, "inChannelPan2"},
            {"StereoAudioOut", 10, "inChannelGain3"},
            {"StereoAudioOut", 11, "inChannelPan3"},
            {"StereoAudioOut", 12, "inChannelGain4"},
            {"StereoAudioOut", 13, "inChannelPan4"},
            {"StereoAudioOut", 14, "inGain"},
            {"StereoAudioOut", 15, "inLimiterPassthrough"},
            {"StereoAudioOut", 16, "inEffectAmount1"},
            {"StereoAudioOut", 17, "inEffectAmount2"},
            {"StereoAudioOut", 18, "inDryWetPassthrough"},
            {"StereoAudioOut", 19, "inDryWetCurvePassthrough"},
            {"MasterClock", 22, "inTempo"},
            {"MasterClock", 23, "inPlay"},
            {"MasterClock", 24, "inSwing"},
            {"MasterClock", 25, "inDiv"},
        };
    // Here 16 and 17 have no link.
    return {
        {"Macros4Small", 0, "inValue1"},
        {"Macros4Small", 1, "inValue2"},
        {"Macros4Small", 2, "inValue3"},
        {"Macros4Small", 3, "inValue4"},
        {"StereoAudioOut", 4, "inChannelGain1"},
        {"StereoAudioOut", 5, "inChannelPan1"},
        {"StereoAudioOut", 6, "inChannelGain2"},
        {"StereoAudioOut", 7, "inChannelPan2"},
        {"StereoAudioOut", 8, "inChannelGain3"},
        {"StereoAudioOut", 9, "inChannelPan3"},
        {"StereoAudioOut", 10, "inChannelGain4"},
        {"StereoAudioOut", 11, "inChannelPan4"},
        {"StereoAudioOut", 12, "inGain"},
        {"StereoAudioOut", 13, "inLimiterPassthrough"},
        {"StereoAudioOut", 14, "inEffectAmount1"},
        {"StereoAudioOut", 15, "inEffectAmount2"},
        {"MasterClock", 18, "inTempo"},
        {"MasterClock", 19, "inPlay"},
        {"MasterClock", 20, "inSwing"},
        {"MasterClock", 21, "inDiv"},
    };
}

} // namespace EngineTest
