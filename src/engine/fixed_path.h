#pragma once

namespace Voltarium
{

class Module;
class SynthState;

/** The system modules of row 0 that the fixed path joins; null where row 0 has none. */
struct RowZeroModules
{
    Module* midiToCV = nullptr; ///< "MasterMidiToCV", synth build
    Module* audioIn = nullptr;  ///< "StereoAudioIn", effect build
    Module* audioOut = nullptr; ///< "StereoAudioOut"
    Module* clock = nullptr;    ///< "MasterClock"
};

/** The hidden modules of the fixed path; null where the build has none. */
struct SpecialModules
{
    Module* midiInput = nullptr; ///< "VoltariumMidiInput", synth build
    Module* keyboard = nullptr;  ///< "OnScreenSmallKeyboard", synth build
    Module* audioIn = nullptr;   ///< "InternalStereoAudioIn", effect build
    Module* dryWet = nullptr;    ///< "InternalEffectDryWet", effect build
    Module* delay = nullptr;     ///< "OutputEffectDelay"
    Module* reverb = nullptr;    ///< "OutputEffectReverb"
    Module* limiter = nullptr;   ///< "InternalOutputLevelLimiter"
    Module* audioOut = nullptr;  ///< "InternalStereoAudioOut"
};

// The wires between the patch and the host, made on a graph that is not running yet. Each part that lacks a row-0
// module it needs writes one line on the standard error stream and makes none of its wires.

/** Synth build: host MIDI and the on-screen keyboard merged into the row-0 MIDI-to-CV module. */
void WireMidiPath(SynthState& state, const SpecialModules& specials, const RowZeroModules& row0);

/** The output chain: the row-0 output module through delay, reverb (and in the effect build the dry/wet mixer,
    whose dry side the row-0 input module feeds) and limiter to the host. False when row 0 has no output module. */
bool WireAudioPath(SynthState& state, const SpecialModules& specials, const RowZeroModules& row0);

/** The delay follows the master clock's tempo: clock tempo into the delay time's first modulation slot at -5. */
void WireTempo(SynthState& state, const SpecialModules& specials, const RowZeroModules& row0);

} // namespace Voltarium
