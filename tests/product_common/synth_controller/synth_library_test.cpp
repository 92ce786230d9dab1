// The scripts' view of the controller, driven from Lua against the fake engine.

#include <gtest/gtest.h>

#include <string>

#include "controller_fixture.h"

using namespace synth_test;

namespace
{

// Drives the synth's Lua interface with short chunks and checks what comes out at the far end: the
// fake engine's parameters and events, the controller's atomic slots, or the chunk's own result.
// Run executes a chunk while the Lua lock is held and hands its first result back as text, which
// is why the checks compare strings. ErrorOf builds on Run for calls that are expected to raise.
// While the controller runs, parameter writes and injected MIDI reach the engine only when Slice
// processes a block, so those tests write, slice and then look.
class SynthLibrary : public ControllerFixture
{
protected:
    void SetUp() override { Start("callbacks = {}"); }

    /** Runs a chunk under the Lua lock; its first result as text (numbers and booleans converted by Lua). */
    std::string Run(const std::string& text)
    {
        // Any raised error fails the test with the chunk's text as the message. A chunk that
        // returns nothing gives an empty string.
        const orx::LuaCallResult result =
            orx::RunLuaChunkLocked(controller->GetInstance().LuaState(), controller->GetLuaLock(), text);
        EXPECT_FALSE(result.failed) << text;
        return result.values.empty() ? std::string() : result.values[0].text;
    }

    /** The message of the error the chunk raises, or "no error". */
    std::string ErrorOf(const std::string& call)
    {
        // pcall keeps the expected error inside the chunk, so Run does not report a failure. A
        // syntax error in the call still fails there, because the whole text is compiled first.
        return Run("local ok, e = pcall(function() " + call + " end) return ok and 'no error' or tostring(e)");
    }
};

} // namespace

TEST_F(SynthLibrary, ParametersCountFromOneAndReachTheEngineAtTheRightTime)
{
    EXPECT_EQ(Run("return tostring(synth.parameterCount)"), "4");
    // 0.2f widened to Lua's double and printed with 14 significant digits.
    EXPECT_EQ(Run("return tostring(synth.getParameter(2))"), "0.20000000298023");
    // Index 0 reads the same parameter as index 1, while 5, one past the last, gives nil.
    EXPECT_EQ(Run("return tostring(synth.getParameter(0) == synth.getParameter(1))"), "true");
    EXPECT_EQ(Run("return tostring(synth.getParameter(5))"), "nil");
    EXPECT_EQ(Run("return tostring(#synth.getAllParameters())"), "4");

    // Script index 2 is engine.parameters[1]. The value 0.75 is exact in a float, so plain
    // equality works.
    Run("synth.setParameter(2, 0.75)");
    EXPECT_EQ(engine.parameters[1], 0.2f); // running: at the next slice
    Slice(nullptr);
    EXPECT_EQ(engine.parameters[1], 0.75f);

    controller->suspend();
    Run("synth.setParameterWithoutAutomation(3, 0.5)");
    EXPECT_EQ(engine.parameters[2], 0.5f); // stopped: at once
    EXPECT_EQ(Run("return tostring(synth.isSynthRunning())"), "false");
    EXPECT_EQ(Run("return tostring(synth.isInSafeContext())"), "true");
}

TEST_F(SynthLibrary, AtomicSlotsIgnoreBadNumbersAndArgumentCounts)
{
    EXPECT_EQ(Run("return tostring(synth.getDSPAtomicSlot(137))"), "120");
    // A number outside the slots or a missing argument reads as 0 without raising an error.
    EXPECT_EQ(Run("return tostring(synth.getDSPAtomicSlot(151))"), "0");
    EXPECT_EQ(Run("return tostring(synth.getDSPAtomicSlot(-1))"), "0");
    EXPECT_EQ(Run("return tostring(synth.getDSPAtomicSlot())"), "0");
    // Only the first call is complete and in range. Slot 6 must still read -1, which tells an
    // ignored call from one that stored a missing value as 0.
    Run("synth.setDSPAtomicSlot(5, 3) synth.setDSPAtomicSlot(6) synth.setDSPAtomicSlot(200, 1)");
    EXPECT_EQ(controller->GetInstance().Slots().Get(5), 3.0f);
    EXPECT_EQ(controller->GetInstance().Slots().Get(6), -1.0f);
    EXPECT_EQ(Run("return tostring(synth.getSamplingRate())"), "48000");
}

TEST_F(SynthLibrary, InjectedMidiPlaysInGroupsOfFourAndSkipCancelsWhatIsPending)
{
    // A group is status, two data bytes and a time. The trailing 0x80, 60 is half a group and is
    // dropped, so note 60 stays held. A time one second in the past makes the note due in the next
    // slice.
    Run("local t = synth.timestamp() synth.injectMIDI(0x90, 60, 100, t - 1, 0x80, 60)");
    Slice(nullptr);
    ASSERT_EQ(engine.eventCount, 1u);
    EXPECT_EQ(engine.events[0].status, 0x90);
    EXPECT_EQ(engine.events[0].data2, 100);

    Run("local t = synth.timestamp() synth.injectMIDI(0x91, 62, 90, t - 1, 0x81, 62, 0, t + 10)");
    Slice(nullptr);
    ASSERT_EQ(engine.eventCount, 1u); // the note-off waits ten seconds ahead
    // The mask matches 24 notes to a slot: 60 = 2 * 24 + 12 and 62 = 2 * 24 + 14, hence slot 2
    // with bits 12 and 14. Notes from both channels share it.
    EXPECT_EQ(controller->GetInstance().Slots().Get(DspAtomicSlots::kHeldNotes + 2),
              static_cast<float>((1 << 12) | (1 << 14)));

    // Skipping drops the waiting note-off. The next slice carries one All Notes Off controller
    // (123) instead, and the held notes are cleared.
    Run("synth.skipInjectedMIDI()");
    Slice(nullptr);
    ASSERT_EQ(engine.eventCount, 1u);
    EXPECT_EQ(engine.events[0].status, 0xB0);
    EXPECT_EQ(engine.events[0].data1, 123);
    EXPECT_EQ(controller->GetInstance().Slots().Get(DspAtomicSlots::kHeldNotes + 2), 0.0f);
}

TEST_F(SynthLibrary, MidiMapObjectAddsLinksAndRejectsBadArguments)
{
    Run("synth.enableMIDILinks()");
    Run("synth.midiMapController:Add(7, nil, 1, {0, 1})");
    MidiEventList events;
    // 0xB3 is a controller on channel 4, which the link accepts because its channel is nil. Value
    // 100 lies in the upper half of 0 to 127 and picks the second of the two list entries, exactly
    // 1.
    events.Insert(0, 0xB3, 7, 100, 0, 0.0f);
    Slice(&events);
    EXPECT_EQ(engine.parameters[0], 1.0f);

    const std::string m = "synth.midiMapController:";
    EXPECT_NE(ErrorOf(m + "Add(128, nil, 1, {0})").find("Expected a CC number between 0 and 127"), std::string::npos);
    EXPECT_NE(ErrorOf(m + "Add('Mod Wheel', nil, 1, {0})").find("invalid option"), std::string::npos);
    for (const char* channel : {"17", "0"})
        EXPECT_NE(ErrorOf(m + "Add(1, " + channel + ", 1, {0})").find("Expected a MIDI channel between 1 and 16"),
                  std::string::npos);
    EXPECT_NE(ErrorOf("local t = {} for i = 1, 129 do t[i] = 0 end " + m + "Add(1, nil, 1, t)")
                  .find("Expected list of 1 to 128 values"),
              std::string::npos);
    EXPECT_NE(ErrorOf(m + "Add(1, nil, 1, {0, 'x'})").find("Expected number at index 2 of value list"),
              std::string::npos);
    // Called with a dot, the method gets a plain table as self and refuses it by type.
    EXPECT_NE(ErrorOf("synth.midiMapController.Add({}, 1, nil, 1, {0})").find("__ORX_LUA_MIDI_MAP_TYPE__"),
              std::string::npos);

    EXPECT_EQ(Run("return " + m + "CheckControlId(129)"), "Pitch Bend");
    EXPECT_EQ(Run("return " + m + "CheckControlId('Channel Pressure')"), "Channel Pressure");
    EXPECT_EQ(Run("return tostring(" + m + "CheckControlId(5))"), "5");
    EXPECT_EQ(Run("return tostring(" + m + "ControlIdFromString('Pitch Bend'))"), "129");

    // With the link still present, controller value 0 would pick the list's first entry and set
    // the parameter to 0. Staying at 1 proves the removal.
    Run(m + "RemoveByParameter(1) " + m + "Compact()");
    events.Clear();
    events.Insert(0, 0xB3, 7, 0, 0, 0.0f);
    Slice(&events);
    EXPECT_EQ(engine.parameters[0], 1.0f);
}

TEST_F(SynthLibrary, RequestsAndOutputValuesRefuseWhatIsNotTheirs)
{
    EXPECT_NE(ErrorOf("synth.specialRequest(11)").find("not available to scripts"), std::string::npos);
    EXPECT_EQ(ErrorOf("synth.specialRequest(2500, nil, 3)"), "no error");
    // Run keeps only the first result, so the chunk joins both: an empty text and 0.
    EXPECT_EQ(Run("local text, result = synth.specialRequestReturningString(2300) return text .. '|' .. result"), "|0");
    // The range from 1 to 0 is empty, so even index 1 is refused.
    EXPECT_NE(ErrorOf("synth.getSynthOutputFloat(1)").find("Bad synth state index: 1, should be between 1 and 0"),
              std::string::npos);
    EXPECT_EQ(Run("return tostring(synth.outputFloatsChanged())"), "false");
}

TEST_F(SynthLibrary, ATableReachesTheEngineByReferenceDuringTheRequest)
{
    // Counts the registry's entries, where a reference left behind would show up as one more.
    const std::string references = "local n = 0 for _ in pairs(debug.getregistry()) do n = n + 1 end return n";
    const std::string before = Run(references);
    EXPECT_EQ(Run("return tostring(synth.specialRequest(2500, { level = 42 }))"), "7");
    EXPECT_EQ(engine.tableLevel, 42.0);
    EXPECT_EQ(Run(references), before); // the reference is dropped after the call
}

TEST_F(SynthLibrary, LegacyMeterReportsMeanSquaresAndThePeak)
{
    engine.level = 0.5f;
    for (int i = 0; i < 20; ++i)
        Slice(nullptr, 512);
    DspAtomicSlots& slots = controller->GetInstance().Slots();
    EXPECT_GT(slots.Get(DspAtomicSlots::kLevelLeft), -10.0f); // the default meter reads decibels
    EXPECT_EQ(slots.Get(DspAtomicSlots::kSlowLevelLeft), 0.0f);

    Run("synth.setUseLegacyMeter()");
    // The legacy meter keeps the largest peak, so the slot is zeroed before its run.
    slots.Set(DspAtomicSlots::kClipLeft, 0.0f);
    for (int i = 0; i < 20; ++i)
        Slice(nullptr, 512);
    // 10 240 frames at 48 kHz: the fast (0.01 s) detector has settled on 0.25, the slow (4 s) one has barely moved.
    EXPECT_NEAR(slots.Get(DspAtomicSlots::kLevelLeft), 0.25f, 1e-4f);
    EXPECT_NEAR(slots.Get(DspAtomicSlots::kLevelRight), 0.25f, 1e-4f);
    EXPECT_GT(slots.Get(DspAtomicSlots::kSlowLevelLeft), 0.0f);
    // The run lasts about 0.21 s, roughly a twentieth of 4 s, so the slow value must be far below
    // half of 0.25.
    EXPECT_LT(slots.Get(DspAtomicSlots::kSlowLevelLeft), 0.25f * 0.5f);
    EXPECT_EQ(slots.Get(DspAtomicSlots::kClipLeft), 0.5f); // the largest block peak

    // The legacy meter keeps only the larger peak; a script resets it.
    engine.level = 0.25f;
    Slice(nullptr, 512);
    EXPECT_EQ(slots.Get(DspAtomicSlots::kClipLeft), 0.5f);
}
