// Our VST 2.4 structures and numbers against fst, a separate free description of the same interface. fst leaves
// out the reserved tails of several structures and marks some fields as guessed; where the two differ for that
// reason, the tests say so and check everything fst does describe.

#include <cstddef>

// fst is compiled into a namespace of its own so that its names cannot meet ours. (Its #warning notes to its
// own authors are silenced for this file by the build.)
namespace fst
{
#include <pluginterfaces/fst/aeffectx.h>
// Takes the number while fst's own kVstVersion is still in force. A macro knows no namespace, so
// the #undef lines below must clear it before our header is read; this constant keeps the value
// past that point, and the last test compares against it. It has to stay after the include and
// before the #undef.
inline constexpr int kVersion = kVstVersion;
} // namespace fst
#undef kVstVersion
#undef CCONST
#undef VSTCALLBACK

#include "platform/vst2/vst2_abi.h"

#include <gtest/gtest.h>

namespace
{

// Works for fields that carry the same name in both descriptions; a name fst lacks does not
// compile, so such fields are compared by hand with a plain offsetof. The two stringized arguments
// join into one label, so a moved field is reported as, say, "AEffect::magic". EXPECT rather than
// ASSERT lets the later fields be checked too, and the first one reported shows where the layouts
// part.
#define EXPECT_SAME_OFFSET(type, field)                                                                                \
    EXPECT_EQ(offsetof(type, field), offsetof(fst::type, field)) << #type "::" #field

// Host and plug-in share this record through a bare pointer, so each side finds a field by its
// offset alone. Both descriptions are compiled here by the same compiler for the same target,
// which makes the comparison hold for the pointer size of this build. Offsets and sizes are what
// is compared, not the field types or function signatures.
TEST(AbiLayout, AEffectMatchesFieldByField)
{
    EXPECT_SAME_OFFSET(AEffect, magic);
    EXPECT_SAME_OFFSET(AEffect, dispatcher);
    EXPECT_SAME_OFFSET(AEffect, process);
    EXPECT_SAME_OFFSET(AEffect, setParameter);
    EXPECT_SAME_OFFSET(AEffect, getParameter);
    EXPECT_SAME_OFFSET(AEffect, numPrograms);
    EXPECT_SAME_OFFSET(AEffect, numParams);
    EXPECT_SAME_OFFSET(AEffect, numInputs);
    EXPECT_SAME_OFFSET(AEffect, numOutputs);
    EXPECT_SAME_OFFSET(AEffect, flags);
    // The reserved fields are compared as well because they hold the place of what follows: a
    // wrong width here would move initialDelay and the fields after it.
    EXPECT_SAME_OFFSET(AEffect, resvd1);
    EXPECT_SAME_OFFSET(AEffect, resvd2);
    EXPECT_SAME_OFFSET(AEffect, initialDelay);
    EXPECT_SAME_OFFSET(AEffect, object);
    EXPECT_SAME_OFFSET(AEffect, user);
    EXPECT_SAME_OFFSET(AEffect, uniqueID);
    EXPECT_SAME_OFFSET(AEffect, version);
    EXPECT_SAME_OFFSET(AEffect, processReplacing);
    EXPECT_SAME_OFFSET(AEffect, processDoubleReplacing);
    // fst names the two quality fields only as padding, and ioRatio "float1".
    EXPECT_EQ(offsetof(AEffect, realQualities), offsetof(fst::AEffect, _pad2));
    // The line above fixes only where the quality fields begin. This one fixes where they end, so
    // the second quality field, which has no check of its own, must fit exactly between the two.
    EXPECT_EQ(offsetof(AEffect, ioRatio), offsetof(fst::AEffect, float1));
    // fst ends where the reserved tail starts.
    EXPECT_EQ(offsetof(AEffect, future), sizeof(fst::AEffect));
    // With the check above, this measures the tail: it starts where fst's record ends and runs for
    // 56 bytes to the end of ours. Shortening it would change the size of the record without
    // moving any named field, so the offset checks alone would not notice.
    EXPECT_EQ(sizeof(AEffect), sizeof(fst::AEffect) + 56);
}

TEST(AbiLayout, RectangleMatches)
{
    // The order is top, left, bottom, right, not the left-first order of many rectangle types.
    // Exchanging two fields would still compile and keep the size, and only the offsets would show
    // it.
    EXPECT_SAME_OFFSET(ERect, top);
    EXPECT_SAME_OFFSET(ERect, left);
    EXPECT_SAME_OFFSET(ERect, bottom);
    EXPECT_SAME_OFFSET(ERect, right);
    // No later offset bounds the last field, so the total size is what pins the width of `right`
    // and rules out anything after it.
    EXPECT_EQ(sizeof(ERect), sizeof(fst::ERect));
}

TEST(AbiLayout, EventsMatch)
{
    // These four fields are the head that the event kinds have in common. A list holds VstEvent
    // pointers, and MidiBlock in the harness casts its VstMidiEvent records to that type, so a
    // reader must find type and byteSize at the same place before it knows which kind it has.
    EXPECT_SAME_OFFSET(VstEvent, type);
    EXPECT_SAME_OFFSET(VstEvent, byteSize);
    EXPECT_SAME_OFFSET(VstEvent, deltaFrames);
    EXPECT_SAME_OFFSET(VstEvent, flags);
    EXPECT_EQ(offsetof(VstEvent, data), sizeof(fst::VstEvent)) << "fst declares only the common head";

    EXPECT_SAME_OFFSET(VstEvents, numEvents);
    EXPECT_SAME_OFFSET(VstEvents, events);
    // Our array is declared with two slots, while fst's adds nothing to sizeof. With 8-byte
    // pointers the difference is 16 bytes. The declared length is no limit: a longer list is laid
    // over larger storage, as MidiBlock::events does, and numEvents tells how many slots count.
    EXPECT_EQ(sizeof(VstEvents), sizeof(fst::VstEvents) + 2 * sizeof(VstEvent*)) << "fst leaves the array open";

    // fst marks the order and size of the fields between flags and midiData as unknown; their span and the
    // position of midiData agree.
    EXPECT_SAME_OFFSET(VstMidiEvent, type);
    EXPECT_SAME_OFFSET(VstMidiEvent, byteSize);
    EXPECT_SAME_OFFSET(VstMidiEvent, deltaFrames);
    EXPECT_SAME_OFFSET(VstMidiEvent, flags);
    // noteLength is the one field between flags and midiData that can be compared by name; the
    // check on midiData then fixes the combined width of whatever lies between them.
    EXPECT_SAME_OFFSET(VstMidiEvent, noteLength);
    EXPECT_SAME_OFFSET(VstMidiEvent, midiData);
    EXPECT_EQ(sizeof(VstMidiEvent), sizeof(fst::VstMidiEvent));
    // The line above only shows that the two descriptions agree; the literal also ties them to a
    // fixed number. It is the value MidiBlock::add puts into byteSize through sizeof, so a change
    // here would reach the plug-in as data.
    EXPECT_EQ(sizeof(VstMidiEvent), 32u);

    // The common head is not compared again for this kind of event. Its total width is still
    // covered, since a head of another size would move dumpBytes.
    EXPECT_SAME_OFFSET(VstMidiSysexEvent, dumpBytes);
    EXPECT_SAME_OFFSET(VstMidiSysexEvent, resvd1);
    // The dump pointer sits between two reserved fields. Checking all three in turn catches a
    // reserved field of the wrong width, which would make a reader take the pointer from the wrong
    // bytes.
    EXPECT_SAME_OFFSET(VstMidiSysexEvent, sysexDump);
    EXPECT_SAME_OFFSET(VstMidiSysexEvent, resvd2);
    EXPECT_EQ(sizeof(VstMidiSysexEvent), sizeof(fst::VstMidiSysexEvent));
}

TEST(AbiLayout, TimeInfoMatchesWhereFstIsSure)
{
    // The host answers audioMasterGetTime with the address of such a record, and the plug-in reads
    // it in place. The harness also fills its record by position, so the order matters there too:
    // its fifth value, 120.0, must land in tempo.
    EXPECT_SAME_OFFSET(VstTimeInfo, samplePos);
    EXPECT_SAME_OFFSET(VstTimeInfo, sampleRate);
    EXPECT_SAME_OFFSET(VstTimeInfo, nanoSeconds);
    EXPECT_SAME_OFFSET(VstTimeInfo, ppqPos);
    EXPECT_SAME_OFFSET(VstTimeInfo, tempo);
    EXPECT_SAME_OFFSET(VstTimeInfo, barStartPos);
    EXPECT_SAME_OFFSET(VstTimeInfo, cycleStartPos);
    EXPECT_SAME_OFFSET(VstTimeInfo, cycleEndPos);
    EXPECT_SAME_OFFSET(VstTimeInfo, timeSigNumerator);
    EXPECT_SAME_OFFSET(VstTimeInfo, timeSigDenominator);
    EXPECT_SAME_OFFSET(VstTimeInfo, samplesToNextClock);
    EXPECT_SAME_OFFSET(VstTimeInfo, flags);
    // fst fills the two SMPTE slots with fields it calls made up and appends its guesses for the SMPTE fields
    // after flags; everything before those appended fields is our structure.
    EXPECT_EQ(offsetof(VstTimeInfo, smpteOffset), offsetof(fst::VstTimeInfo, currentBar));
    // `magic` is only fst's name for the slot here and has nothing to do with the magic field of
    // AEffect; its position is what counts.
    EXPECT_EQ(offsetof(VstTimeInfo, smpteFrameRate), offsetof(fst::VstTimeInfo, magic));
    // fst uses the name smpteFrameRate for a field it appends after flags, so the same name means
    // two different places and EXPECT_SAME_OFFSET cannot be used for it. The start of that
    // appended field is where our record must end, which leaves no room for anything after flags.
    EXPECT_EQ(sizeof(VstTimeInfo), offsetof(fst::VstTimeInfo, smpteFrameRate));
}

TEST(AbiLayout, PinPropertiesMatch)
{
    EXPECT_SAME_OFFSET(VstPinProperties, label);
    // Besides its own position, this offset pins the length of the label text before it: a longer
    // or shorter label array would move flags.
    EXPECT_SAME_OFFSET(VstPinProperties, flags);
    EXPECT_SAME_OFFSET(VstPinProperties, arrangementType);
    EXPECT_SAME_OFFSET(VstPinProperties, shortLabel);
    // Where the tail starts also fixes the length of shortLabel, the last field fst describes. The
    // length of the tail itself is not compared, as fst has nothing to hold it against.
    EXPECT_EQ(offsetof(VstPinProperties, future), sizeof(fst::VstPinProperties)) << "fst leaves out the tail";
}

TEST(AbiLayout, NumbersFstKnowsAgree)
{
    // Unqualified names are ours and fst:: names are theirs. A row can be added only for a number
    // that both headers define, otherwise the table does not compile. CCONST is held against fst's
    // kEffectMagic because fst's own macro is gone by now; the row shows that our macro packs the
    // four characters into the same number.
    const struct
    {
        // Repeats the constant's name as text, since the loop below would otherwise report two
        // bare numbers with no hint of the row they came from.
        const char* name;
        // Both columns are long so that constants from different enums, macros and integer types
        // are compared as plain numbers of one type.
        long ours;
        long theirs;
    } cases[] = {
        {"kEffectMagic", kEffectMagic, fst::kEffectMagic},
        {"CCONST", CCONST('V', 's', 't', 'P'), fst::kEffectMagic},
        {"kVstVersion", kVstVersion, fst::kVersion},
        {"effOpen", effOpen, fst::effOpen},
        {"effClose", effClose, fst::effClose},
        {"effSetProgram", effSetProgram, fst::effSetProgram},
        {"effGetProgram", effGetProgram, fst::effGetProgram},
        {"effSetProgramName", effSetProgramName, fst::effSetProgramName},
        {"effGetProgramName", effGetProgramName, fst::effGetProgramName},
        {"effGetParamLabel", effGetParamLabel, fst::effGetParamLabel},
        {"effGetParamDisplay", effGetParamDisplay, fst::effGetParamDisplay},
        {"effGetParamName", effGetParamName, fst::effGetParamName},
        {"effSetSampleRate", effSetSampleRate, fst::effSetSampleRate},
        {"effSetBlockSize", effSetBlockSize, fst::effSetBlockSize},
        {"effMainsChanged", effMainsChanged, fst::effMainsChanged},
        {"effEditGetRect", effEditGetRect, fst::effEditGetRect},
        {"effEditOpen", effEditOpen, fst::effEditOpen},
        {"effEditClose", effEditClose, fst::effEditClose},
        {"effEditIdle", effEditIdle, fst::effEditIdle},
        {"effIdentify", effIdentify, fst::effIdentify},
        {"effGetChunk", effGetChunk, fst::effGetChunk},
        {"effSetChunk", effSetChunk, fst::effSetChunk},
        {"effProcessEvents", effProcessEvents, fst::effProcessEvents},
        {"effCanBeAutomated", effCanBeAutomated, fst::effCanBeAutomated},
        {"effString2Parameter", effString2Parameter, fst::effString2Parameter},
        {"effGetProgramNameIndexed", effGetProgramNameIndexed, fst::effGetProgramNameIndexed},
        {"effGetInputProperties", effGetInputProperties, fst::effGetInputProperties},
        {"effGetOutputProperties", effGetOutputProperties, fst::effGetOutputProperties},
        {"effGetPlugCategory", effGetPlugCategory, fst::effGetPlugCategory},
        {"effSetSpeakerArrangement", effSetSpeakerArrangement, fst::effSetSpeakerArrangement},
        {"effGetEffectName", effGetEffectName, fst::effGetEffectName},
        {"effGetVendorString", effGetVendorString, fst::effGetVendorString},
        {"effGetProductString", effGetProductString, fst::effGetProductString},
        {"effGetVendorVersion", effGetVendorVersion, fst::effGetVendorVersion},
        {"effVendorSpecific", effVendorSpecific, fst::effVendorSpecific},
        {"effCanDo", effCanDo, fst::effCanDo},
        {"effGetVstVersion", effGetVstVersion, fst::effGetVstVersion},
        {"effGetCurrentMidiProgram", effGetCurrentMidiProgram, fst::effGetCurrentMidiProgram},
        {"effGetSpeakerArrangement", effGetSpeakerArrangement, fst::effGetSpeakerArrangement},
        {"effShellGetNextPlugin", effShellGetNextPlugin, fst::effShellGetNextPlugin},
        {"effStartProcess", effStartProcess, fst::effStartProcess},
        {"effStopProcess", effStopProcess, fst::effStopProcess},
        {"effSetTotalSampleToProcess", effSetTotalSampleToProcess, fst::effSetTotalSampleToProcess},
        {"effSetProcessPrecision", effSetProcessPrecision, fst::effSetProcessPrecision},
        {"audioMasterAutomate", audioMasterAutomate, fst::audioMasterAutomate},
        {"audioMasterVersion", audioMasterVersion, fst::audioMasterVersion},
        {"audioMasterCurrentId", audioMasterCurrentId, fst::audioMasterCurrentId},
        {"audioMasterWantMidi", audioMasterWantMidi, fst::audioMasterWantMidi},
        {"audioMasterGetTime", audioMasterGetTime, fst::audioMasterGetTime},
        {"audioMasterProcessEvents", audioMasterProcessEvents, fst::audioMasterProcessEvents},
        {"audioMasterTempoAt", audioMasterTempoAt, fst::audioMasterTempoAt},
        {"audioMasterSizeWindow", audioMasterSizeWindow, fst::audioMasterSizeWindow},
        {"audioMasterGetSampleRate", audioMasterGetSampleRate, fst::audioMasterGetSampleRate},
        {"audioMasterGetBlockSize", audioMasterGetBlockSize, fst::audioMasterGetBlockSize},
        {"audioMasterGetCurrentProcessLevel", audioMasterGetCurrentProcessLevel,
         fst::audioMasterGetCurrentProcessLevel},
        {"audioMasterGetVendorString", audioMasterGetVendorString, fst::audioMasterGetVendorString},
        {"audioMasterGetProductString", audioMasterGetProductString, fst::audioMasterGetProductString},
        {"audioMasterGetVendorVersion", audioMasterGetVendorVersion, fst::audioMasterGetVendorVersion},
        {"audioMasterCanDo", audioMasterCanDo, fst::audioMasterCanDo},
        {"audioMasterBeginEdit", audioMasterBeginEdit, fst::audioMasterBeginEdit},
        {"audioMasterEndEdit", audioMasterEndEdit, fst::audioMasterEndEdit},
        {"effFlagsHasEditor", effFlagsHasEditor, fst::effFlagsHasEditor},
        {"effFlagsCanReplacing", effFlagsCanReplacing, fst::effFlagsCanReplacing},
        {"effFlagsProgramChunks", effFlagsProgramChunks, fst::effFlagsProgramChunks},
        {"effFlagsIsSynth", effFlagsIsSynth, fst::effFlagsIsSynth},
        {"effFlagsNoSoundInStop", effFlagsNoSoundInStop, fst::effFlagsNoSoundInStop},
        {"effFlagsCanDoubleReplacing", effFlagsCanDoubleReplacing, fst::effFlagsCanDoubleReplacing},
        {"kPlugCategUnknown", kPlugCategUnknown, fst::kPlugCategUnknown},
        {"kPlugCategEffect", kPlugCategEffect, fst::kPlugCategEffect},
        {"kPlugCategSynth", kPlugCategSynth, fst::kPlugCategSynth},
        {"kPlugCategAnalysis", kPlugCategAnalysis, fst::kPlugCategAnalysis},
        {"kPlugCategMastering", kPlugCategMastering, fst::kPlugCategMastering},
        {"kPlugCategSpacializer", kPlugCategSpacializer, fst::kPlugCategSpacializer},
        {"kPlugCategRoomFx", kPlugCategRoomFx, fst::kPlugCategRoomFx},
        {"kPlugSurroundFx", kPlugSurroundFx, fst::kPlugSurroundFx},
        {"kPlugCategRestoration", kPlugCategRestoration, fst::kPlugCategRestoration},
        {"kPlugCategOfflineProcess", kPlugCategOfflineProcess, fst::kPlugCategOfflineProcess},
        {"kPlugCategShell", kPlugCategShell, fst::kPlugCategShell},
        {"kPlugCategGenerator", kPlugCategGenerator, fst::kPlugCategGenerator},
        {"kPlugCategMaxCount", kPlugCategMaxCount, fst::kPlugCategMaxCount},
        {"kVstTransportChanged", kVstTransportChanged, fst::kVstTransportChanged},
        {"kVstTransportPlaying", kVstTransportPlaying, fst::kVstTransportPlaying},
        {"kVstTransportCycleActive", kVstTransportCycleActive, fst::kVstTransportCycleActive},
        {"kVstTransportRecording", kVstTransportRecording, fst::kVstTransportRecording},
        {"kVstNanosValid", kVstNanosValid, fst::kVstNanosValid},
        {"kVstPpqPosValid", kVstPpqPosValid, fst::kVstPpqPosValid},
        {"kVstTempoValid", kVstTempoValid, fst::kVstTempoValid},
        {"kVstBarsValid", kVstBarsValid, fst::kVstBarsValid},
        {"kVstCyclePosValid", kVstCyclePosValid, fst::kVstCyclePosValid},
        {"kVstTimeSigValid", kVstTimeSigValid, fst::kVstTimeSigValid},
        {"kVstSmpteValid", kVstSmpteValid, fst::kVstSmpteValid},
        {"kVstClockValid", kVstClockValid, fst::kVstClockValid},
        {"kVstMidiType", kVstMidiType, fst::kVstMidiType},
        {"kVstSysExType", kVstSysExType, fst::kVstSysExType},
        {"kVstProcessLevelUnknown", kVstProcessLevelUnknown, fst::kVstProcessLevelUnknown},
        {"kVstProcessLevelRealtime", kVstProcessLevelRealtime, fst::kVstProcessLevelRealtime},
        {"kVstProcessLevelOffline", kVstProcessLevelOffline, fst::kVstProcessLevelOffline},
        {"kVstProcessPrecision32", kVstProcessPrecision32, fst::kVstProcessPrecision32},
        {"kVstProcessPrecision64", kVstProcessPrecision64, fst::kVstProcessPrecision64},
        {"kVstMaxParamStrLen", kVstMaxParamStrLen, fst::kVstMaxParamStrLen},
        {"kSpeakerArrUserDefined", kSpeakerArrUserDefined, fst::kSpeakerArrUserDefined},
        {"kSpeakerArrEmpty", kSpeakerArrEmpty, fst::kSpeakerArrEmpty},
        {"kSpeakerArrMono", kSpeakerArrMono, fst::kSpeakerArrMono},
        {"kSpeakerArrStereo", kSpeakerArrStereo, fst::kSpeakerArrStereo},
    };
    for (const auto& c : cases)
    {
        // A mismatch does not end the loop, so a single run lists each number that differs.
        EXPECT_EQ(c.ours, c.theirs) << c.name;
    }
}

} // namespace
