// AudioEffect, AudioEffectX and AEffEditor in process: the default answers, how requests are decoded, and the
// requests the base classes send to the host.

#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/audio_effect_x.h"
#include "platform/vst2/harness/vst2_plugin_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using kx4::vst2::testing::HostRequest;
using kx4::vst2::testing::Vst2HostState;

// Finds the Vst2HostState through effect->user and lets it record and answer the request. A null
// effect or a null user gets 0 as the answer.
VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* host = effect != nullptr ? static_cast<Vst2HostState*>(effect->user) : nullptr;
    return host != nullptr ? host->answer(opcode, index, value, ptr, opt) : 0;
}

/** What reached the plug-in and its editor; outlives both. */
struct Journal
{
    std::vector<std::string> calls;
    std::vector<VstKeyCode> keys;
    void* openedWith = nullptr;
    VstInt32 knobMode = -1;
    bool chunkWasPreset = false;
    VstInt32 chunkSize = 0;
    // Kept apart from events, because a null event list is a valid arrival and the pointer alone
    // could not tell it from no call.
    bool eventsArrived = false;
    VstEvents* events = nullptr;
};

// The plug-in owns it after setEditor, so the tests follow it through the shared journal, where
// the destructor's entry shows when the owner deleted it.
class RecordingEditor final : public AEffEditor
{
public:
    RecordingEditor(AudioEffect* effect, Journal& journal) : AEffEditor(effect), journal_(journal) {}
    ~RecordingEditor() override { journal_.calls.push_back("editor deleted"); }

    bool getRect(ERect** rect) override
    {
        *rect = &rect_;
        return true;
    }
    bool open(void* ptr) override
    {
        journal_.openedWith = ptr;
        AEffEditor::open(ptr);
        return true;
    }
    void close() override
    {
        journal_.calls.push_back("editor closed");
        AEffEditor::close();
    }
    void idle() override { journal_.calls.push_back("editor idle"); }
    bool onKeyDown(VstKeyCode& key) override
    {
        journal_.keys.push_back(key);
        // The answer depends on the character, so a test can see it travel back as the
        // dispatcher's result: 1 for 'x', 0 for 'y'.
        return key.character == 'x';
    }
    bool onKeyUp(VstKeyCode& key) override
    {
        journal_.keys.push_back(key);
        return false;
    }
    bool setKnobMode(VstInt32 mode) override
    {
        journal_.knobMode = mode;
        return true;
    }

private:
    Journal& journal_;
    // The order is top, left, bottom, right, so this is 300 high and 400 wide.
    ERect rect_{0, 0, 300, 400};
};

/** The defaults, plus a record of what reached the plug-in. */
class BarePlugIn final : public AudioEffectX
{
public:
    explicit BarePlugIn(Journal& journal) : AudioEffectX(recordingHost, 3, 2), journal_(journal) {}
    ~BarePlugIn() override { journal_.calls.push_back("deleted"); }

    void processReplacing(float**, float**, VstInt32) noexcept override {}
    void close() override { journal_.calls.push_back("closed"); }

    // Says yes to one question, and only while receivesMidi is set, which lets the resume test
    // switch the answer without a second plug-in class.
    VstInt32 canDo(char* text) override
    {
        return receivesMidi && std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0;
    }
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        journal_.chunkWasPreset = isPreset;
        *data = chunk_;
        // Three bytes without a terminator: the size is the only limit the caller has. The plug-in
        // keeps the memory, so the pointer is good only while the instance lives.
        return sizeof chunk_;
    }
    VstInt32 setChunk(void*, VstInt32 byteSize, bool isPreset) override
    {
        journal_.chunkWasPreset = isPreset;
        journal_.chunkSize = byteSize;
        return byteSize;
    }
    VstInt32 processEvents(VstEvents* events) override
    {
        journal_.eventsArrived = true;
        journal_.events = events;
        return 1;
    }
    VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) override
    {
        throw std::runtime_error("vendor request failed");
    }

    bool receivesMidi = false;

private:
    Journal& journal_;
    char chunk_[3] = {'a', 'b', 'c'};
};

// Each test gets a new plug-in, journal and host. The plug-in is held by a raw pointer because
// effClose makes it delete itself; a test that sends effClose must set effect to null, or TearDown
// would call into freed memory.
class BaseClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugIn = new BarePlugIn(journal);
        effect = plugIn->getAeffect();
        // Must come before the first dispatch, since recordingHost can record nothing without it.
        effect->user = &host;
    }

    void TearDown() override
    {
        if (effect != nullptr)
        {
            dispatch(effClose);
        }
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    Journal journal;
    Vst2HostState host;
    BarePlugIn* plugIn = nullptr;
    AEffect* effect = nullptr;
};

TEST_F(BaseClasses, FreshInstanceHasTheDefaults)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->object, static_cast<AudioEffect*>(plugIn));
    EXPECT_EQ(effect->numPrograms, 3);
    EXPECT_EQ(effect->numParams, 2);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->flags, 0);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->uniqueID, CCONST('N', 'o', 'E', 'f'));
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(plugIn->getSampleRate(), 44100.0f);
    EXPECT_EQ(plugIn->getBlockSize(), 1024);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown);
    EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(dispatch(effCanBeAutomated, 1), 1);
    EXPECT_EQ(dispatch(effGetNumMidiOutputChannels), 0);

    // The sample rate travels in opt, the block size in value.
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, 256);
    EXPECT_EQ(plugIn->getSampleRate(), 48000.0f);
    EXPECT_EQ(plugIn->getBlockSize(), 256);
}

TEST_F(BaseClasses, SetUpCallsShowInTheAEffect)
{
    plugIn->setUniqueID(CCONST('T', 'e', 's', 't'));
    plugIn->setNumInputs(4);
    plugIn->setNumOutputs(6);
    plugIn->setInitialDelay(64);
    plugIn->canProcessReplacing();
    plugIn->canDoubleReplacing();
    plugIn->programsAreChunks();
    plugIn->isSynth();
    plugIn->noTail();
    EXPECT_EQ(effect->uniqueID, CCONST('T', 'e', 's', 't'));
    EXPECT_EQ(effect->numInputs, 4);
    EXPECT_EQ(effect->numOutputs, 6);
    EXPECT_EQ(effect->initialDelay, 64);
    // Compared as a whole, so a flag that no call asked for fails the test too.
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks |
                                 effFlagsIsSynth | effFlagsNoSoundInStop);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);

    plugIn->isSynth(false);
    plugIn->canDoubleReplacing(false);
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsNoSoundInStop);
}

TEST_F(BaseClasses, ProgramNumbersOutsideTheRangeAreIgnored)
{
    dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(dispatch(effGetProgram), 2);
    // Three programs make 0 to 2 the valid range, so 3 is the first number past it. The smallest
    // VstIntPtr has 32 zero low bits; cut to 32 bits before the range check it would pass as
    // program 0, and the current program would no longer be 2.
    for (VstIntPtr outside : {VstIntPtr{-1}, VstIntPtr{3}, std::numeric_limits<VstIntPtr>::min()})
    {
        dispatch(effSetProgram, 0, outside);
        EXPECT_EQ(dispatch(effGetProgram), 2) << "program " << outside;
    }
}

TEST_F(BaseClasses, ResumeAsksForMidiOnlyFromSynthsAndMidiReceivers)
{
    const struct
    {
        bool synth;
        bool receivesMidi;
        // Either reason is enough: being a synth, or answering yes to receiveVstMidiEvent. The row
        // with both false shows that an effect without MIDI does not ask.
        bool asks;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        // Otherwise the request from one row would still count in the next.
        host.requests.clear();
        plugIn->isSynth(c.synth);
        plugIn->receivesMidi = c.receivesMidi;
        dispatch(effMainsChanged, 0, 1);
        EXPECT_EQ(host.received(audioMasterWantMidi), c.asks) << "synth " << c.synth << " midi " << c.receivesMidi;
    }
    host.requests.clear();
    dispatch(effMainsChanged, 0, 0);
    EXPECT_TRUE(host.requests.empty()) << "suspend asks nothing";
}

TEST_F(BaseClasses, RequestsToTheHostCarryTheirArguments)
{
    VstInt32 vendorIndex = 0;
    VstIntPtr vendorValue = 0;
    float vendorOpt = 0.0f;
    host.vendorSpecific = [&](VstInt32 index, VstIntPtr value, void*, float opt) -> VstIntPtr {
        vendorIndex = index;
        vendorValue = value;
        vendorOpt = opt;
        return CCONST('Y', 'e', 's', '!');
    };

    // The filter flags travel in value; together they make the 0x602 expected below.
    EXPECT_EQ(plugIn->getTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying), &host.timeInfo);
    plugIn->beginEdit(1);
    plugIn->setParameterAutomated(1, 0.25f);
    plugIn->sizeWindow(800, 600);
    EXPECT_EQ(plugIn->hostVendorSpecific(CCONST('O', 'R', 'X', '?'), 5, nullptr, 1.5f), CCONST('Y', 'e', 's', '!'));
    EXPECT_EQ(vendorIndex, CCONST('O', 'R', 'X', '?'));
    EXPECT_EQ(vendorValue, 5);
    EXPECT_EQ(vendorOpt, 1.5f);

    // Listed in the order of the calls above. The queries at the end of the test come after the
    // comparison, so that whatever they send does not change the count.
    const std::vector<HostRequest> expected = {
        {audioMasterGetTime, 0, 0x602, 0.0f},
        {audioMasterBeginEdit, 1, 0, 0.0f},
        {audioMasterAutomate, 1, 0, 0.25f},
        {audioMasterSizeWindow, 800, 600, 0.0f},
        {audioMasterVendorSpecific, CCONST('O', 'R', 'X', '?'), 5, 1.5f},
    };
    // A fatal check, because the loop indexes host.requests by the expected size and would read
    // past a shorter list.
    ASSERT_EQ(host.requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(host.requests[i].opcode, expected[i].opcode) << "request " << i;
        EXPECT_EQ(host.requests[i].index, expected[i].index) << "request " << i;
        EXPECT_EQ(host.requests[i].value, expected[i].value) << "request " << i;
        EXPECT_EQ(host.requests[i].opt, expected[i].opt) << "request " << i;
    }

    char sizeWindow[] = "sizeWindow";
    char teleport[] = "teleport";
    EXPECT_EQ(plugIn->canHostDo(sizeWindow), 1);
    EXPECT_EQ(plugIn->canHostDo(teleport), 0);
    EXPECT_EQ(plugIn->getMasterVersion(), kVstVersion);
}

TEST_F(BaseClasses, HostNamesAreCutToTheCallersBuffer)
{
    host.productString = std::string(100, 'p');
    host.vendorString = "";
    char product[kVstMaxProductStrLen];
    char vendor[kVstMaxVendorStrLen] = "stale";
    // Filled with a non-zero character, so that a zero left in the buffer by chance cannot stand
    // in for the terminator the call has to write.
    std::memset(product, 'x', sizeof product);

    EXPECT_TRUE(plugIn->getHostProductString(product));
    // The 100 characters do not fit: all but one place of the buffer hold text and the last holds
    // the terminator.
    EXPECT_EQ(std::string(product), std::string(kVstMaxProductStrLen - 1, 'p'));
    // An empty name counts as no answer, yet the buffer must still be emptied, or the caller would
    // show the old text.
    EXPECT_FALSE(plugIn->getHostVendorString(vendor));
    EXPECT_STREQ(vendor, "");
}

TEST_F(BaseClasses, KeyRequestsBecomeKeyCodes)
{
    EXPECT_EQ(dispatch(effEditKeyDown, 'x', VKEY_RETURN, nullptr, 9.0f), 0) << "no editor yet";
    plugIn->setEditor(new RecordingEditor(plugIn, journal));

    // The dispatcher's index is the character, value the virtual key and opt the modifier. In the
    // second row 0x100 is dropped and only the low byte remains. The modifier comes as a float:
    // 9.0 becomes 9, while 300.0 and NaN become 0, because converting a float that the target type
    // cannot hold is undefined in C++.
    const struct
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
        VstIntPtr result;
        VstKeyCode key;
    } cases[] = {
        {effEditKeyDown, 'x', VKEY_RETURN, 9.0f, 1, {'x', VKEY_RETURN, 9}},
        {effEditKeyDown, 'y', 0x100 | VKEY_TAB, 1.0f, 0, {'y', VKEY_TAB, 1}}, // the virtual key is 8 bits
        {effEditKeyDown, -5, 0, 300.0f, 0, {-5, 0, 0}},                       // no modifier outside a byte
        {effEditKeyDown, 0, 0, std::nanf(""), 0, {0, 0, 0}},
        {effEditKeyUp, 'x', VKEY_SHIFT, 1.0f, 0, {'x', VKEY_SHIFT, MODIFIER_SHIFT}},
    };
    for (const auto& c : cases)
    {
        journal.keys.clear();
        EXPECT_EQ(dispatch(c.opcode, c.index, c.value, nullptr, c.opt), c.result) << "character " << c.index;
        ASSERT_EQ(journal.keys.size(), 1u);
        EXPECT_EQ(journal.keys[0].character, c.key.character);
        EXPECT_EQ(journal.keys[0].virt, c.key.virt) << "character " << c.index;
        EXPECT_EQ(journal.keys[0].modifier, c.key.modifier) << "character " << c.index;
    }
}

TEST_F(BaseClasses, EditorRequestsReachTheEditor)
{
    // The address of the journal is just a recognisable non-null window pointer; the editor only
    // passes it on and records it.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &journal), 0) << "no editor yet";
    plugIn->setEditor(new RecordingEditor(plugIn, journal));
    EXPECT_EQ(effect->flags & effFlagsHasEditor, effFlagsHasEditor);

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 400);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &journal), 1);
    EXPECT_EQ(journal.openedWith, &journal);
    EXPECT_TRUE(plugIn->getEditor()->isOpen());
    dispatch(effEditIdle);
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(journal.knobMode, 2);
    dispatch(effEditClose);
    EXPECT_FALSE(plugIn->getEditor()->isOpen());

    // Setting null deletes the current editor at once and takes the editor flag away.
    plugIn->setEditor(nullptr);
    EXPECT_EQ(effect->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"editor idle", "editor closed", "editor deleted"}));
}

TEST_F(BaseClasses, CloseDeletesTheInstanceAndItsEditor)
{
    plugIn->setEditor(new RecordingEditor(plugIn, journal));
    EXPECT_EQ(dispatch(effClose), 1);
    effect = nullptr;
    // The plug-in's own destructor body runs before that of the AudioEffect base, which deletes
    // the editor; hence the editor goes last.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"closed", "deleted", "editor deleted"}));
}

TEST_F(BaseClasses, ChunkRequestsPassThePresetFlagAndSize)
{
    void* data = nullptr;
    // An index of 1 asks for a preset and 0 for the whole bank; the answer is the byte count, and
    // the address comes back through ptr.
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 3);
    EXPECT_TRUE(journal.chunkWasPreset);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);

    char bytes[5] = {};
    EXPECT_EQ(dispatch(effSetChunk, 0, 5, bytes), 5);
    EXPECT_FALSE(journal.chunkWasPreset);
    EXPECT_EQ(journal.chunkSize, 5);

    // A size that does not fit the interface's 32-bit count never reaches the plug-in.
    journal.chunkSize = 0;
    EXPECT_EQ(dispatch(effSetChunk, 0, VstIntPtr{1} << 32, bytes), 0);
    EXPECT_EQ(journal.chunkSize, 0);
}

TEST_F(BaseClasses, NullRecordPointersNeverReachTheInstance)
{
    // The default operations write through these pointers; reaching them with null would crash.
    const VstInt32 opcodes[] = {effSetProgramName,
                                effGetProgramName,
                                effGetParamLabel,
                                effGetParamDisplay,
                                effGetParamName,
                                effGetEffectName,
                                effGetVendorString,
                                effGetProductString,
                                effCanDo,
                                effGetInputProperties,
                                effGetOutputProperties,
                                effGetParameterProperties,
                                effGetProgramNameIndexed,
                                effGetChunk,
                                effSetChunk};
    for (VstInt32 opcode : opcodes)
    {
        // The value 1 gives effSetChunk a size other than zero, so its refusal comes from the null
        // pointer; if let through, this plug-in would answer 1.
        EXPECT_EQ(dispatch(opcode, 0, 1), 0) << "opcode " << opcode;
    }
    // An event list may be null; the plug-in decides what that means.
    EXPECT_EQ(dispatch(effProcessEvents), 1);
    EXPECT_TRUE(journal.eventsArrived);
    EXPECT_EQ(journal.events, nullptr);
}

// vendorSpecific throws in this plug-in. The dispatcher has to catch that and answer 0, since a
// host calling through a plain function pointer does not expect a C++ exception.
TEST_F(BaseClasses, ExceptionsStopAtTheEntryPoint)
{
    EXPECT_EQ(dispatch(effVendorSpecific, 1, 2), 0);
    EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion) << "the instance still answers";
}

} // namespace
