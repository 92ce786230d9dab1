/*
 * Joins the hidden special modules to the row-0 modules by connecting them in the graph, in three
 * parts for MIDI, audio and tempo. Document::CreateInputOutputPaths creates the modules each part
 * needs before calling it, runs the MIDI part only in the synth build, and reaches the tempo part
 * only when the audio part returned true. A missing MIDI, output or clock module is logged and
 * ends just that part without throwing.
 */
#include "engine/fixed_path.h"

#include <cstdio>

#include "core/build_variant.h"
#include "core/module.h"
#include "core/synth_state.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

namespace
{

/** A fixed wire; the graph reports one that cannot be made, and the path goes on without it. */
void Wire(SynthState& state, Module* producer, const char* output, Module* consumer, const char* input,
          std::int64_t modulationIndex = 0)
{
    state.Connect(producer, output, consumer, input, modulationIndex);
}

} // namespace

// Runs before the delay and reverb are created, so it may use only the keyboard and MIDI input of
// the specials.
void WireMidiPath(SynthState& state, const SpecialModules& specials, const RowZeroModules& row0)
{
    if (row0.midiToCV == nullptr)
    {
        kx4::os::LogText(
            "CreateInputOutputPaths: Failed to find MasterMidiToCV module. MIDI input will not work.\n");
        return;
    }
    Wire(state, specials.keyboard, "outMidi", specials.midiInput, "inMidi2");
    Wire(state, specials.midiInput, "outMidi", row0.midiToCV, "inMidi");
}

// Returns false only when row 0 has no output module, before any wire is made; the caller then
// skips the effect knob links and the tempo wire too.
bool WireAudioPath(SynthState& state, const SpecialModules& specials, const RowZeroModules& row0)
{
    Module* out = row0.audioOut;
    if (out == nullptr)
    {
        kx4::os::LogText(
            "CreateInputOutputPaths: failed to find StereoAudioOut module. There will be no audio output.\n");
        return false;
    }
    Wire(state, out, "outAudioLeft", specials.delay, "inAudioLeft");
    Wire(state, out, "outAudioRight", specials.delay, "inAudioRight");
    Wire(state, specials.delay, "outAudioLeft", specials.reverb, "inAudioLeft");
    Wire(state, specials.delay, "outAudioRight", specials.reverb, "inAudioRight");
    if (IsEffectBuild())
    {
        // The host input reaches the patch through the row-0 input module, whose output is also the dry signal.
        if (Module* in = row0.audioIn)
        {
            // Without the row-0 input module the dry inputs stay unwired, but the wet path below
            // is still complete.
            Wire(state, specials.audioIn, "outAudioLeft", in, "inAudioLeft");
            Wire(state, specials.audioIn, "outAudioRight", in, "inAudioRight");
            // The first digit is the channel and the second the source: inSignal2_1 is right dry,
            // inSignal2_2 right wet.
            Wire(state, in, "outAudioLeft", specials.dryWet, "inSignal1_1");
            Wire(state, in, "outAudioRight", specials.dryWet, "inSignal2_1");
        }
        Wire(state, out, "outDryWetPassthrough", specials.dryWet, "inCrossfade");
        Wire(state, out, "outDryWetCurvePassthrough", specials.dryWet, "inCrossfadeCurve");
        Wire(state, specials.reverb, "outAudioLeft", specials.dryWet, "inSignal1_2");
        Wire(state, specials.reverb, "outAudioRight", specials.dryWet, "inSignal2_2");
        Wire(state, specials.dryWet, "outSignal1", specials.limiter, "inAudio1");
        Wire(state, specials.dryWet, "outSignal2", specials.limiter, "inAudio2");
    }
    else
    {
        Wire(state, specials.reverb, "outAudioLeft", specials.limiter, "inAudio1");
        Wire(state, specials.reverb, "outAudioRight", specials.limiter, "inAudio2");
    }
    Wire(state, specials.limiter, "outAudio1", specials.audioOut, "inAudioLeft");
    Wire(state, specials.limiter, "outAudio2", specials.audioOut, "inAudioRight");
    Wire(state, out, "outLimiterPassthrough", specials.limiter, "inActive");
    return true;
}

// The delay must exist already, as its pointer is used unchecked; only the clock may be null.
void WireTempo(SynthState& state, const SpecialModules& specials, const RowZeroModules& row0)
{
    if (row0.clock == nullptr)
    {
        kx4::os::LogText(
            "CreateInputOutputPaths: failed to find MasterClock module. Delay will not be synchronized.\n");
        return;
    }
    Wire(state, row0.clock, "outTempo", specials.delay, "inDelay", 1);
    float* amount = specials.delay->GetModulationAmountPointer("inDelay", 0);
    if (amount == nullptr)
    {
        kx4::os::LogText(
            "CreateInputOutputPaths: could not get pointer to inDelay modulation 1 attenuator. Tempo "
            "synchronization will be broken.\n");
        return;
    }
    StoreShared(*amount, -5.0f);
}

} // namespace Voltarium
