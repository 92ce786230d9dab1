/*
 * Holds the fixed table that ties each panel definition to a module type, a size in points and a
 * title rule. The table is built inside one accessor and handed out as a read-only reference, so
 * callers share a single list and cannot change it. Nothing is checked here: a misspelt definition
 * or module type still compiles and only shows up when a caller uses the row.
 */
#include "panel_list.h"

namespace VoltariumArt
{

// Builds the list on the first call and returns the same object on later calls. Since C++11 the
// initialisation of a local static runs once even if several threads arrive together, and a caller
// in another file's static initialiser still gets a filled list.
const std::vector<PanelEntry>& GetPanelList()
{
    // Values are matched to the PanelEntry fields by position, so reordering the struct means
    // reordering each row, and swapped width and height would still compile. The definition is the
    // unique key, not the module type: MasterClock, StereoAudioOut and OnScreenSmallKeyboard each
    // have two rows. For example, "mix-4-output" and "mix-4-output-effect" both bind
    // StereoAudioOut, at 320 and 380 points wide.
    static const std::vector<PanelEntry> panels = {
        {"macros-4-1u", "Macros4Small", 176, kSmallRowHeight, ""},
        {"voltage-4", "Voltage4", 60, kFullHeight, ""},
        {"lfo", "LFO", 100, kFullHeight, ""},
        {"adsr", "ADSR", 120, kFullHeight, ""},
        {"master-clock-plug-in", "MasterClock", 240, kSmallRowHeight, ""},
        {"master-clock-standalone", "MasterClock", 240, kSmallRowHeight, ""},
        {"clock", "Clock", 160, kFullHeight, ""},
        {"gate-sequencer", "GateSequencer8", 140, kFullHeight, ""},
        {"gate-cv-sequencer", "GateCVSequencer8", 140, kFullHeight, ""},
        {"sample-and-hold", "SampleAndHold", 60, kFullHeight, ""},
        {"quantizer", "Quantizer", 60, kFullHeight, ""},
        {"compare", "Compare", 60, kFullHeight, ""},
        {"logic", "MultiLogic", 50, kFullHeight, ""},
        {"inverter", "MultiInverter", 50, kFullHeight, ""},
        {"bias", "Bias", 50, kFullHeight, ""},
        {"scale", "Scale", 50, kFullHeight, ""},
        {"slew-limiter", "SlewLimiter", 60, kFullHeight, ""},
        {"portamento", "Portamento", 50, kFullHeight, ""},
        {"compact-vco", "CompactVCO", 100, kFullHeight, ""},
        {"classic-vco", "ClassicVCO", 160, kFullHeight, ""},
        {"noise", "NoiseSource", 100, kFullHeight, ""},
        {"pulse", "Pulse", 160, kFullHeight, ""},
        {"output-effect-reverb", "OutputEffectReverb", 60, kFullHeight, "Reverb"},
        {"output-effect-delay", "OutputEffectDelay", 60, kFullHeight, "Delay"},
        {"mix-4-output", "StereoAudioOut", 320, kSmallRowHeight, ""},
        {"mix-4-output-effect", "StereoAudioOut", 380, kSmallRowHeight, ""},
        {"stereo-input", "StereoAudioIn", 140, kSmallRowHeight, ""},
        {"keyboard-1u", "MasterMidiToCV", 222, kSmallRowHeight, ""},
        {"on-screen-small-keyboard-octaves", "OnScreenSmallKeyboard", 222, kSmallRowHeight, "-"},
        {"on-screen-small-keyboard-notes", "OnScreenSmallKeyboard", 196, 94, "-"},
        {"crossfader-2ch", "Crossfader2Ch", 330, kSmallRowHeight, ""},
        {"ladder-filter-2ch", "LadderFilter2Ch", 160, kFullHeight, ""},
        {"state-variable-filter-2ch", "SVF2Ch", 160, kFullHeight, ""},
        {"micro-low-pass-2ch", "MicroLP2Ch", 200, kSmallRowHeight, ""},
        {"micro-high-pass-2ch", "MicroHP2Ch", 200, kSmallRowHeight, ""},
        {"micro-band-pass-2ch", "MicroBP2Ch", 200, kSmallRowHeight, ""},
        {"micro-notch-2ch", "MicroNotch2Ch", 200, kSmallRowHeight, ""},
        {"micro-all-pass-2ch", "MicroAP2Ch", 200, kSmallRowHeight, ""},
        {"eq-filter-2ch", "EqFilter2Ch", 232, kSmallRowHeight, ""},
        {"three-band-splitter-2ch", "ThreeBandSplitter2Ch", 250, kSmallRowHeight, ""},
        {"dual-audio-delay", "Delay2Ch", 60, kFullHeight, ""},
        {"saturator-2ch", "Saturator2Ch", 286, kSmallRowHeight, ""},
        {"crusher-2ch", "Crusher2Ch", 306, kSmallRowHeight, ""},
        {"lpg", "LPG", 160, kFullHeight, ""},
        {"vorrel-filter-2ch", "VorrelFilter2Ch", 160, kFullHeight, ""},
        {"dual-vca", "VCA2Ch", 80, kFullHeight, ""},
        {"panner", "Panner", 152, kSmallRowHeight, ""},
        {"mix-5", "Mixer5", 100, kFullHeight, ""},
        {"polarizing-mix-5", "PolarizingMixer5", 120, kFullHeight, ""},
        {"mix-8", "MiniMixer", 50, kFullHeight, ""},
        {"dual-mix-3", "DualMixer", 50, kFullHeight, ""},
        {"stereo-mix-5", "StereoMix5", 100, kFullHeight, ""},
        {"lr-ms", "LeftRightToMidSide", 50, kFullHeight, ""},
        {"ms-lr", "MidSideToLeftRight", 50, kFullHeight, ""},
        {"level", "Level", 50, kFullHeight, ""},
        {"stereo-util", "StereoUtil", 240, kSmallRowHeight, ""},
    };
    // The vector is const and lives until static destruction, so references to its entries stay
    // valid while the program runs.
    return panels;
}

} // namespace VoltariumArt
