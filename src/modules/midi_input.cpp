// The hidden MIDI input merge ("VoltariumMidiInput") over nd4::MidiMerge<2>, and the Mono Keyboard
// ("MasterMidiToCV") over nd4::MonoMidiToCV.

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/midi_merge.h"
#include "duredod4/modules/mono_midi_to_cv.h"

namespace VoltariumModules
{

/** Hidden: the host's MIDI of the block ("inMidi1", bound by the graph) followed by the on-screen keyboard's
    ("inMidi2"). No panel, no saved values. */
class VoltariumMidiInput : public Voltarium::ModuleWrapper<nd4::MidiMerge<2>>, public Voltarium::MidiInputModule
{
public:
    explicit VoltariumMidiInput(Voltarium::SynthState& owner) : ModuleWrapper<nd4::MidiMerge<2>>(owner) {}

    void FillIO() override
    {
        nd4::MidiMerge<2>& dsp = GetDSP();
        DeclareMidiInput("", dsp.inMidi[0]);
        DeclareMidiInput("", dsp.inMidi[1]);
        DeclareMidiOutput("", dsp.outMidi);
    }

    nd4::InputMidi* GetMidiInput() override { return &GetDSP().inMidi[0]; }
};

/** The Mono Keyboard: gate, trigger, release, note, bend, pitch, velocity and two controller voltages from MIDI.
    Bend range and controller sources come from the patch's MIDI settings. No knobs, nothing saved beyond the
    base record. */
class MasterMidiToCV : public Voltarium::ModuleWrapper<nd4::MonoMidiToCV>, public Voltarium::GlobalMidiSettingsConsumer
{
public:
    explicit MasterMidiToCV(Voltarium::SynthState& owner) : ModuleWrapper<nd4::MonoMidiToCV>(owner) {}

    void FillIO() override
    {
        nd4::MonoMidiToCV& dsp = GetDSP();
        DeclareCVOutput("Trig", dsp.outTrig);
        DeclareCVOutput("Gate", dsp.outGate);
        DeclareCVOutput("Rel", dsp.outRelease);
        DeclareCVOutput("Note", dsp.outNote);
        DeclareCVOutput("Bend", dsp.outPitchBend);
        DeclareCVOutput("Pitch", dsp.outPitch);
        DeclareCVOutput("Vel", dsp.outVelocity);
        DeclareCVOutput("MW", dsp.outCV1);
        DeclareCVOutput("Press", dsp.outCV2);
        DeclareLed("Gate", dsp.outGateLed);
        DeclareLed("Trig", dsp.outTrigLed);
        DeclareLed("Rel", dsp.outReleaseLed);
        DeclareLed("MW", dsp.outCV1Led);
        DeclareLed("Press", dsp.outCV2Led);
        DeclareLed("Vel", dsp.outVelocityLed);
        // These three show the present value; Gate, Trig and Rel flash and fade.
        dsp.outCV1Led.decay = 0.0f;
        dsp.outCV2Led.decay = 0.0f;
        dsp.outVelocityLed.decay = 0.0f;
        DeclareMidiInput("", dsp.inMidi);
    }

    void SetGlobalMidiSettings(const Voltarium::GlobalMidiSettings* settings) override
    {
        if (settings != nullptr)
        {
            GetDSP().SetMidiSettings(settings->pitchBendRange, settings->mod1, settings->mod2);
        }
    }
};

namespace
{

const Voltarium::ModuleRegistration midiInputRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<VoltariumMidiInput>, "VoltariumMidiInput", "MIDI Input",
                               "MIDI Input", "_INTERNAL_", {"_SPECIAL_"}, 1);
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<MasterMidiToCV>, "MasterMidiToCV", "Mono Keyboard",
                               "Mono Keyboard", "_INTERNAL_", {}, 1);
});

} // namespace

} // namespace VoltariumModules
