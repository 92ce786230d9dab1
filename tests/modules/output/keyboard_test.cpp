// The on-screen keyboard's MIDI: keys, octave buttons and LEDs, through a real graph.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "duredod4/modules/on_screen_small_keyboard.h"
#include "modules/output/output_rig.h"

using namespace OutputTest;

namespace
{

using Events = std::vector<std::pair<int, int>>; // (note, velocity); velocity 0 is a note-off

// A graph with the on-screen keyboard and a host audio output. The members initialise in
// declaration order, so `rig` must stay first and `module` must come before `dsp`, which refers to
// the DSP inside that module.
struct KeyboardRig
{
    Rig rig;
    Voltarium::Module& module = rig.Create("OnScreenSmallKeyboard");
    Voltarium::Module& host = rig.Create("InternalStereoAudioOut");
    nd4::OnScreenSmallKeyboard& dsp = DspOf<nd4::OnScreenSmallKeyboard>(module);

    // Keys count from 1. The voltage stays on the switch until it is set again, and the DSP only
    // sees it in the next `Run`, so several calls before one `Run` land in the same block.
    void Key(int key, float value) { Set(module, ("inNoteSwitch" + std::to_string(key)).c_str(), value); }

    /** One block; the events that the module's MIDI output presents. */
    Events Run()
    {
        EXPECT_TRUE(rig.Run());
        Events events;
        for (const nd4::MidiEvent& event : dsp.outMidi.blockPtr[0])
        {
            // Releases must also arrive with status 0x90, as note-ons of velocity 0, because the
            // pairs collected here no longer carry the status.
            EXPECT_EQ(event.Status(), 0x90);
            EXPECT_EQ(event.extra, 0u);
            events.emplace_back(event.Data1(), event.Data2());
        }
        return events;
    }

    /** A press of a button: one block high, one block low. */
    void Press(const char* button)
    {
        // The low block re-arms the button, so that the next `Press` is a fresh rise. Events from
        // both blocks are discarded.
        Set(module, button, 10.0f);
        Run();
        Set(module, button, 0.0f);
        Run();
    }

    // Number of the lit octave LED, 1 to 7, or 0 when none is at 10 V; a second lit LED fails the
    // test.
    int LitLed()
    {
        int lit = 0;
        for (int led = 1; led <= 7; ++led)
        {
            if (Led(module, ("outOctaveLed" + std::to_string(led)).c_str()) == 10.0f)
            {
                EXPECT_EQ(lit, 0) << "two LEDs lit";
                lit = led;
            }
        }
        return lit;
    }
};

} // namespace

TEST(OnScreenKeyboard, KeysPlayFromOneOctaveBelowMiddleC)
{
    KeyboardRig k;
    EXPECT_EQ(k.Run(), Events{}) << "nothing sounds at the start";
    k.Key(1, 10.0f);
    EXPECT_EQ(k.Run(), (Events{{48, 64}}));
    EXPECT_EQ(k.Run(), Events{}) << "a held key sends nothing more";
    k.Key(1, 0.0f);
    EXPECT_EQ(k.Run(), (Events{{48, 0}}));

    // Two keys in one block come out in ascending note order, whatever the order of the presses.
    k.Key(24, 10.0f);
    // Key n plays note 47 + n at octave 0, so key 3 gives 50 and key 24 gives 71.
    k.Key(3, 10.0f);
    EXPECT_EQ(k.Run(), (Events{{50, 64}, {71, 64}}));
}

TEST(OnScreenKeyboard, AKeyReleasesTheNoteItStartedAcrossAnOctaveChange)
{
    KeyboardRig k;
    k.Key(1, 10.0f);
    EXPECT_EQ(k.Run(), (Events{{48, 64}}));
    k.Press("inOctaveUp");
    // The octave is now 1, where key 1 would mean note 60. The release must still name 48, or that
    // note would hang in the receiver.
    k.Key(1, 0.0f);
    EXPECT_EQ(k.Run(), (Events{{48, 0}}));
    k.Key(1, 10.0f);
    EXPECT_EQ(k.Run(), (Events{{60, 64}}));
}

TEST(OnScreenKeyboard, OnlyARiseThroughTwoVoltsIsAPress)
{
    KeyboardRig k;
    k.Key(5, 1.0f);
    EXPECT_EQ(k.Run(), Events{});
    k.Key(5, 3.0f);
    EXPECT_EQ(k.Run(), (Events{{52, 64}}));
    k.Key(5, 0.0f);
    k.Run();
    // From 0 to exactly 2 V counts as a press, so the threshold itself belongs to the high side.
    k.Key(5, 2.0f);
    EXPECT_EQ(k.Run(), (Events{{52, 64}}));
    k.Key(5, 10.0f);
    EXPECT_EQ(k.Run(), Events{}) << "2 to 10 is no new press";
}

TEST(OnScreenKeyboard, OctaveStaysWithinFourAndOneLedShowsIt)
{
    KeyboardRig k;
    k.Run();
    EXPECT_EQ(k.LitLed(), 4);
    struct Step
    {
        const char* button;
        int octave;
        int led;
    };
    // The LED is octave + 4 limited to 1..7: octave 3 gives 7, and octave 4 would give 8 but stays
    // on 7. The repeated presses at either end check that the octave saturates and that a single
    // press leads back.
    const Step steps[] = {
        {"inOctaveUp", 1, 5},    {"inOctaveUp", 2, 6},    {"inOctaveUp", 3, 7},    {"inOctaveUp", 4, 7},
        {"inOctaveUp", 4, 7},    {"inOctaveDown", 3, 7},  {"inOctaveDown", 2, 6},  {"inOctaveDown", 1, 5},
        {"inOctaveDown", 0, 4},  {"inOctaveDown", -1, 3}, {"inOctaveDown", -2, 2}, {"inOctaveDown", -3, 1},
        {"inOctaveDown", -4, 1}, {"inOctaveDown", -4, 1},
    };
    for (const Step& step : steps)
    {
        k.Press(step.button);
        EXPECT_EQ(k.dsp.GetOctave(), step.octave) << step.button;
        EXPECT_EQ(k.LitLed(), step.led) << step.button << " to " << step.octave;
    }

    // The panel's octave LEDs set the octave directly; the next press plays there.
    k.dsp.SetOctave(1);
    k.Key(1, 10.0f);
    EXPECT_EQ(k.Run(), (Events{{60, 64}}));
    EXPECT_EQ(k.LitLed(), 5);
}

TEST(OnScreenKeyboard, KeysHeldThroughAResetSoundAgain)
{
    KeyboardRig k;
    k.Key(3, 10.0f);
    EXPECT_EQ(k.Run(), (Events{{50, 64}}));
    k.rig.state.ResetModules();
    // The switch is still at 10 V, so the key starts anew. The note-off has to come first, or it
    // would end the note just restarted.
    EXPECT_EQ(k.Run(), (Events{{50, 0}, {50, 64}}));
    EXPECT_EQ(k.Run(), Events{});
}
