// The Mono Keyboard played from host MIDI through the MIDI input merge, in a real graph: notes, priorities,
// controllers, MIDI settings and malformed data bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/global_midi_settings.h"
#include "duredod4/blocks/dsp_conventions.h"
#include "duredod4/modules/mono_midi_to_cv.h"
#include "modules/output/output_rig.h"

using namespace OutputTest;

namespace
{

// Pitch is one volt per octave, so a semitone is a twelfth of a volt.
constexpr float kSemitone = 1.0f / 12.0f;

/** Host MIDI -> MIDI input -> Mono Keyboard, with the on-screen keyboard on the merge's second input and a host
    output module so that the graph renders. */
struct MidiPath
{
    Rig rig;
    Voltarium::Module& midiInput = rig.Create("VoltariumMidiInput");
    Voltarium::Module& keyboard = rig.Create("MasterMidiToCV");
    Voltarium::Module& onScreen = rig.Create("OnScreenSmallKeyboard");
    Voltarium::Module& host = rig.Create("InternalStereoAudioOut");

    MidiPath()
    {
        rig.Connect(onScreen, "outMidi", midiInput, "inMidi2");
        rig.Connect(midiInput, "outMidi", keyboard, "inMidi");
    }

    // A failed assertion leaves only this helper; the calling test carries on with its next
    // statement.
    void Run(std::initializer_list<nd4::MidiEvent> events = {}) { ASSERT_TRUE(rig.Run(events)); }

    // Reads a Mono Keyboard output as the latest block left it.
    float operator[](const char* output) { return Out(keyboard, output); }
};

// One block of host events and the voltages expected right after it. Trigger and release pulses
// last a single block, so a step cannot stand for several blocks.
struct Step
{
    const char* what;
    std::vector<nd4::MidiEvent> events;
    float gate, trig, release;
    int semitones; // note relative to middle C
};

// Runs the steps on one path without resetting it, so held keys and the pedal carry over and the
// order of the steps matters.
void Play(MidiPath& path, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(path.rig.RunWithHost(step.events));
        EXPECT_EQ(path["outGate"], step.gate);
        EXPECT_EQ(path["outTrig"], step.trig);
        EXPECT_EQ(path["outRelease"], step.release);
        EXPECT_NEAR(path["outNote"], static_cast<float>(step.semitones) * kSemitone, 1e-6f);
    }
}

} // namespace

TEST(MonoKeyboard, LastNotePriorityFallsBackToTheLowestHeldKey)
{
    MidiPath path;
    // With C, E and G held, letting go of G returns to C, not to E, although E was pressed later.
    // A change of the sounding note triggers again, while releasing a key that is not sounding
    // does not. The note voltage stays put after the gate closes.
    Play(path, {
                   {"C pressed", {NoteOn(60)}, 10, 10, 0, 0},
                   {"held, no events", {}, 10, 0, 0, 0},
                   {"E pressed over C", {NoteOn(64)}, 10, 10, 0, 4},
                   {"G pressed over E", {NoteOn(67)}, 10, 10, 0, 7},
                   {"G released: C, the lowest held key", {NoteOff(67)}, 10, 10, 0, 0},
                   {"E released: C still sounds", {NoteOff(64)}, 10, 0, 0, 0},
                   {"C released", {NoteOff(60)}, 0, 0, 10, 0},
                   {"release is one block long", {}, 0, 0, 0, 0},
                   {"C then E in one block", {NoteOn(60), NoteOn(64)}, 10, 10, 0, 4},
                   {"E again retriggers", {NoteOn(64)}, 10, 10, 0, 4},
                   {"note-on with velocity 0 is a note-off", {NoteOn(64, 0)}, 10, 10, 0, 0},
                   {"0x8n releases the same way", {NoteOff(60)}, 0, 0, 10, 0},
               });
}

TEST(MonoKeyboard, FallbackNoteKeepsItsOwnVelocity)
{
    MidiPath path;
    // Velocity v gives (v - 64) x 5 / 63 volts, so 127 is 5 V and 1 is -5 V. The two extremes show
    // which key's velocity is on the output.
    path.Run({NoteOn(60, 127), NoteOn(64, 1)});
    EXPECT_FLOAT_EQ(path["outVelocity"], -5.0f);
    path.Run({NoteOff(64)});
    EXPECT_FLOAT_EQ(path["outVelocity"], 5.0f);
    EXPECT_EQ(path["outTrig"], 10.0f);
}

TEST(MonoKeyboard, AllNotesOffClosesTheGateAndForgetsHeldKeys)
{
    for (std::uint8_t controller : {std::uint8_t{123}, std::uint8_t{120}})
    {
        SCOPED_TRACE(static_cast<int>(controller));
        MidiPath path;
        // The last step sends note-offs for keys no longer held: a release pulse there would mean
        // that the allocator still knew them.
        Play(path, {
                       {"C and E held", {NoteOn(60), NoteOn(64)}, 10, 10, 0, 4},
                       {"all notes off", {Controller(controller, 0)}, 0, 0, 10, 4},
                       {"releasing a forgotten key does nothing", {NoteOff(64), NoteOff(60)}, 0, 0, 0, 4},
                   });
    }

    MidiPath pedal;
    // Under the pedal, controller 123 leaves the gate open and gives no release pulse; both
    // changes wait for the pedal to come up.
    Play(pedal, {
                    {"pedal down, C held", {Controller(64, 127), NoteOn(60)}, 10, 10, 0, 0},
                    {"all notes off under the pedal", {Controller(123, 0)}, 10, 0, 0, 0},
                    {"pedal up closes the gate", {Controller(64, 0)}, 0, 0, 10, 0},
                });
}

TEST(MonoKeyboard, PitchIsOneVoltPerOctaveWithMiddleCAtZero)
{
    struct Case
    {
        std::uint8_t note;
        float volts;
    };
    // Volts are (note - 60) / 12: note 69 gives 9 / 12 = 0.75 and note 127 gives 67 / 12 = 5.5833.
    const Case cases[] = {{60, 0.0f}, {69, 0.75f}, {72, 1.0f}, {48, -1.0f}, {0, -5.0f}, {127, 5.5833333f}};
    MidiPath path;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.note));
        // No note is released between cases; last-note priority lets each new one sound over those
        // still held.
        path.Run({NoteOn(c.note)});
        EXPECT_NEAR(path["outNote"], c.volts, 1e-6f);
        EXPECT_EQ(path["outPitch"], path["outNote"]);
    }
    path.Run({NoteOn(60)});
    EXPECT_FLOAT_EQ(nd4::PitchToHz(path["outPitch"]), 261.62558f);
    path.Run({NoteOn(69)});
    EXPECT_NEAR(nd4::PitchToHz(path["outPitch"]), 440.0f, 1e-3f);
}

TEST(MonoKeyboard, VelocityBendAndControllersScale)
{
    MidiPath path;
    struct Velocity
    {
        std::uint8_t value;
        float volts;
    };
    // The same key is struck again without a note-off, so each repeated note-on must take over its
    // own velocity. Velocity 2 gives -62 x 5 / 63 = -4.9206 V.
    for (const Velocity& v : {Velocity{1, -5.0f}, Velocity{2, -4.9206349f}, Velocity{64, 0.0f}, Velocity{127, 5.0f}})
    {
        path.Run({NoteOn(60, v.value)});
        EXPECT_NEAR(path["outVelocity"], v.volts, 1e-6f) << static_cast<int>(v.value);
    }

    struct Bend
    {
        std::uint8_t lsb, msb;
        float volts; // default range: a sixth of an octave
    };
    // The bend value is msb x 128 + lsb, with its centre at 64 x 128 = 8192. There are 8192 steps
    // below and 8191 above, yet both ends must reach the full range.
    for (const Bend& b : {Bend{0, 0, -1.0f / 6.0f}, Bend{0, 64, 0.0f}, Bend{127, 127, 1.0f / 6.0f}})
    {
        path.Run({nd4::MidiEvent::Make(0xE0, b.lsb, b.msb)});
        EXPECT_FLOAT_EQ(path["outPitchBend"], b.volts);
        EXPECT_FLOAT_EQ(path["outPitch"], path["outNote"] + b.volts);
    }

    // Defaults: the modulation wheel drives "MW", channel pressure drives "Press"; other controllers neither.
    path.Run({Controller(1, 127), nd4::MidiEvent::Make(0xD0, 64, 0)});
    EXPECT_FLOAT_EQ(path["outCV1"], 10.0f);
    EXPECT_FLOAT_EQ(path["outCV2"], 64.0f * 10.0f / 127.0f);
    EXPECT_FLOAT_EQ(Led(path.keyboard, "outCV1Led"), 10.0f);
    // Controller 7 is not a selected source, so the wheel's 10 V must remain.
    path.Run({Controller(7, 100)});
    EXPECT_FLOAT_EQ(path["outCV1"], 10.0f);
}

TEST(MonoKeyboard, MidiSettingsChooseBendRangeAndControllerSources)
{
    MidiPath path;
    // Both sources are driven to full first, so that the zeros after the settings change show that
    // the old values were dropped.
    path.Run({Controller(1, 127), nd4::MidiEvent::Make(0xD0, 127, 0)});
    ASSERT_FLOAT_EQ(path["outCV1"], 10.0f);

    // The MPE preset: 4 octaves of bend, pressure on "MW", controller 74 on "Press".
    Voltarium::GlobalMidiSettings mpe;
    mpe.pitchBendRange = 4.0f;
    mpe.mpeEnabled = true;
    // Source 128 stands for channel pressure; the numbers below it are controllers.
    mpe.mod1 = 128;
    mpe.mod2 = 74;
    path.rig.state.SetGlobalMidiSettings(mpe);
    path.Run();
    EXPECT_EQ(path["outCV1"], 0.0f) << "a new source starts from 0";
    EXPECT_EQ(path["outCV2"], 0.0f);
    // The wheel's 0 comes last: if controller 1 still drove `outCV1`, it would pull the 10 V set
    // by pressure back down.
    path.Run({nd4::MidiEvent::Make(0xE0, 127, 127), nd4::MidiEvent::Make(0xD0, 127, 0), Controller(74, 127),
              Controller(1, 0)});
    EXPECT_FLOAT_EQ(path["outPitchBend"], 4.0f);
    EXPECT_FLOAT_EQ(path["outCV1"], 10.0f);
    EXPECT_FLOAT_EQ(path["outCV2"], 10.0f);

    // The sustain controller as a source still acts as the pedal; a source above 128 is none.
    Voltarium::GlobalMidiSettings sustain;
    sustain.mod1 = 64;
    sustain.mod2 = 200;
    path.rig.state.SetGlobalMidiSettings(sustain);
    // Pressure is sent at full as well, to show that source 200 selects nothing.
    path.Run({NoteOn(60), Controller(64, 127), nd4::MidiEvent::Make(0xD0, 127, 0)});
    EXPECT_FLOAT_EQ(path["outCV1"], 10.0f);
    EXPECT_EQ(path["outCV2"], 0.0f);
    path.Run({NoteOff(60)});
    EXPECT_EQ(path["outGate"], 10.0f) << "held by the pedal";
    // One event does two jobs here: it lifts the pedal, which closes the gate, and takes `outCV1`
    // to 0.
    path.Run({Controller(64, 0)});
    EXPECT_EQ(path["outGate"], 0.0f);
    EXPECT_EQ(path["outCV1"], 0.0f);
}

// Hosts and scripts may send data bytes with the top bit set. They are read as their low 7 bits, so no note
// number or controller value can leave the 0..127 range (nor index past a 128-entry table).
TEST(MonoKeyboard, DataBytesWithTheTopBitSetAreReadAsSevenBits)
{
    MidiPath path;
    path.Run({nd4::MidiEvent::Make(0x90, 0x80 | 60, 0x80 | 100)});
    EXPECT_EQ(path["outGate"], 10.0f);
    EXPECT_FLOAT_EQ(path["outNote"], 0.0f);
    EXPECT_NEAR(path["outVelocity"], (100.0f - 64.0f) * 5.0f / 63.0f, 1e-6f);

    // 0xFF is read as 127 for both note and velocity.
    path.Run({nd4::MidiEvent::Make(0x90, 0xFF, 0xFF)}); // note 127 over note 60
    EXPECT_NEAR(path["outNote"], 5.5833333f, 1e-6f);
    // The note-off must be masked in the same way as the note-on, or note 127 would stay held and
    // there would be no return to note 60.
    path.Run({nd4::MidiEvent::Make(0x80, 0xFF, 0xFF)}); // back to the held note 60
    EXPECT_FLOAT_EQ(path["outNote"], 0.0f);
    EXPECT_EQ(path["outGate"], 10.0f);

    path.Run({nd4::MidiEvent::Make(0xE0, 0xFF, 0xFF), Controller(0x81, 0xFF)});
    EXPECT_FLOAT_EQ(path["outPitchBend"], 1.0f / 6.0f) << "bend stays within its range";
    EXPECT_FLOAT_EQ(path["outCV1"], 10.0f) << "controller 1 at 127";

    path.Run({Controller(0x80 | 123, 0)}); // all notes off
    EXPECT_EQ(path["outGate"], 0.0f);
    // -1 means that no note is current.
    EXPECT_EQ(DspOf<nd4::MonoMidiToCV>(path.keyboard).Allocator().CurrentNote(), -1);
}

TEST(MonoKeyboard, ResetReturnsToRestButKeepsTheMidiSettings)
{
    MidiPath path;
    Voltarium::GlobalMidiSettings wide;
    wide.pitchBendRange = 2.0f;
    path.rig.state.SetGlobalMidiSettings(wide);
    // Moves the outputs away from 0 (velocity to 5 V, bend to -2 V, `outCV1` to 10 V), so that the
    // zeros below can only come from the reset.
    path.Run({NoteOn(67, 127), nd4::MidiEvent::Make(0xE0, 0, 0), Controller(1, 127)});
    ASSERT_EQ(path["outGate"], 10.0f);

    path.rig.state.ResetModules();
    path.Run();
    EXPECT_EQ(path["outGate"], 0.0f);
    // The reset drops the gate without a release pulse.
    EXPECT_EQ(path["outRelease"], 0.0f);
    EXPECT_EQ(path["outNote"], 0.0f);
    EXPECT_EQ(path["outVelocity"], 0.0f);
    EXPECT_EQ(path["outPitchBend"], 0.0f);
    EXPECT_EQ(path["outCV1"], 0.0f);

    path.Run({NoteOff(67)});
    EXPECT_EQ(path["outRelease"], 0.0f) << "the held key was forgotten";
    // A full downward bend gives -2 V instead of the default -1/6 V, so the range of 2 octaves
    // outlived the reset.
    path.Run({nd4::MidiEvent::Make(0xE0, 0, 0)});
    EXPECT_FLOAT_EQ(path["outPitchBend"], -2.0f);
}

TEST(MonoKeyboard, OnScreenKeysReachTheMonoKeyboardAfterTheHostsNotes)
{
    MidiPath path;
    // Set before the block runs, so that the key press and the host's note 72 meet in the same
    // block.
    Set(path.onScreen, "inNoteSwitch1", 10.0f); // note 48 at octave 0
    path.Run({NoteOn(72)});
    // Host MIDI comes first in the merged stream, so the keyboard's note is the last one pressed.
    EXPECT_EQ(path["outGate"], 10.0f);
    EXPECT_FLOAT_EQ(path["outNote"], -1.0f);
    EXPECT_FLOAT_EQ(path["outVelocity"], 0.0f) << "the on-screen keys play at velocity 64";

    Set(path.onScreen, "inNoteSwitch1", 0.0f);
    // Note 72 was never released, so it is the only key left to fall back to: (72 - 60) / 12 = 1
    // V.
    path.Run();
    EXPECT_NEAR(path["outNote"], 1.0f, 1e-6f) << "back to the host's held C5";
}
