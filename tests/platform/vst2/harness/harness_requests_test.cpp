// The test synth through the dlopen harness: what the host reads, and the requests JUCE's host never sends.

#include "platform/vst2/harness/harness_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kx4::vst2::testing
{
namespace
{

using HarnessRequests = TestSynthHarness;

TEST_F(HarnessRequests, AEffectDescribesTheInstance)
{
    const AEffect& effect = *synth->effect();
    EXPECT_EQ(effect.magic, kEffectMagic);
    EXPECT_EQ(effect.uniqueID, test::kTestSynthId);
    EXPECT_EQ(effect.version, 1);
    EXPECT_EQ(effect.numPrograms, 1);
    EXPECT_EQ(effect.numParams, test::kTestSynthParameterCount);
    EXPECT_EQ(effect.numInputs, 0);
    EXPECT_EQ(effect.numOutputs, 2);
    // The flags are compared as a whole, so an extra flag fails the test just as a missing one
    // does.
    EXPECT_EQ(effect.flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(effect.user, &synth->host);
}

TEST_F(HarnessRequests, NumberedRequestsGetTheirAnswers)
{
    // Gives the parameter properties request a real buffer, so its answer of 0 is a refusal and
    // not the result of a null pointer.
    VstParameterProperties properties{};
    // The opcodes are written as numbers, so the table checks the values a host sends and not
    // merely the header's names for them. Each row gives the arguments and the exact answer,
    // including 0 for requests that are unsupported or unknown.
    const struct
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        void* ptr;
        VstIntPtr expected;
    } cases[] = {
        {3, 0, 0, nullptr, 0},                              // effGetProgram
        {22, 0, 0, nullptr, CCONST('N', 'v', 'E', 'f')},    // effIdentify
        {26, 1, 0, nullptr, 1},                             // effCanBeAutomated
        {35, 0, 0, nullptr, kPlugCategSynth},               // effGetPlugCategory follows the synth flag
        {44, 0, 1, nullptr, 0},                             // effSetBypass: not supported
        {49, 0, 0, nullptr, test::kTestSynthVendorVersion}, // effGetVendorVersion
        {50, CCONST('?', '?', '?', '?'), 7, nullptr, 0},    // effVendorSpecific, unknown to the plug-in
        {52, 0, 0, nullptr, 0},                             // effGetTailSize
        {56, 0, 0, &properties, 0},                         // effGetParameterProperties: not supported
        {58, 0, 0, nullptr, kVstVersion},                   // effGetVstVersion
        {59, 'a', 0, nullptr, 0},                           // effEditKeyDown: editor not open
        {60, 'a', 0, nullptr, 0},                           // effEditKeyUp
        {61, 0, 1, nullptr, 0},                             // effSetEditKnobMode
        {73, 0, 4096, nullptr, 4096},                       // effSetTotalSampleToProcess echoes the count
        {78, 0, 0, nullptr, 1},                             // effGetNumMidiInputChannels
        {79, 0, 0, nullptr, 0},                             // effGetNumMidiOutputChannels
        {100123, 0, 0, nullptr, 0},                         // a number no version ever used
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(synth->dispatch(c.opcode, c.index, c.value, c.ptr), c.expected) << "opcode " << c.opcode;
    }
}

TEST_F(HarnessRequests, TextRequestsFillTheHostsBuffer)
{
    // No parameter is set beforehand, so the display rows also fix the starting values: gain at
    // "50%" and tune at "+0.0".
    const struct
    {
        VstInt32 opcode;
        VstInt32 index;
        const char* expected;
    } cases[] = {
        {effGetEffectName, 0, test::kTestSynthName},        {effGetVendorString, 0, test::kTestSynthVendor},
        {effGetProductString, 0, test::kTestSynthName},     {effGetProgramName, 0, "Init"},
        {effGetParamName, test::kGainParameter, "Gain"},    {effGetParamName, test::kTuneParameter, "Tune"},
        {effGetParamLabel, test::kTuneParameter, "st"},     {effGetParamDisplay, test::kGainParameter, "50%"},
        {effGetParamDisplay, test::kTuneParameter, "+0.0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(synth->text(c.opcode, c.index), c.expected) << "opcode " << c.opcode << " index " << c.index;
    }
    // A null buffer is refused before it reaches the plug-in.
    EXPECT_EQ(synth->dispatch(effGetEffectName), 0);
}

TEST_F(HarnessRequests, ProgramNameKeepsTwentyFourCharacters)
{
    // A writable array, because the request takes a non-const pointer.
    char name[] = "A program name longer than twenty-four characters";
    synth->dispatch(effSetProgramName, 0, 0, name);
    // The first 24 characters are "A program name longer th"; the rest must be cut off.
    EXPECT_EQ(synth->text(effGetProgramName), std::string(name, 24));
}

TEST_F(HarnessRequests, ParametersGoThroughTheAEffectEntries)
{
    AEffect* effect = synth->effect();
    effect->setParameter(effect, test::kGainParameter, 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, test::kGainParameter), 0.25f);
    // The host works with values from 0 to 1 and the plug-in makes the text, so 0.25 reads as
    // "25%".
    EXPECT_EQ(synth->text(effGetParamDisplay, test::kGainParameter), "25%");
    // No parameter has index 99. The write must be ignored, and the read answers 0 rather than the
    // 1 just written.
    effect->setParameter(effect, 99, 1.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 99), 0.0f);
}

TEST_F(HarnessRequests, CapabilitiesAnswerOnlyWhatThePlugInSupports)
{
    // The whole text has to match: "receiveVstEvents" is supported, while "receiveVstEvent", one
    // letter shorter, is not.
    const struct
    {
        const char* text;
        VstIntPtr expected;
    } cases[] = {
        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstEvent", 0}, {"sendVstMidiEvent", 0}, {"", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(synth->canDo(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(synth->dispatch(effCanDo), 0) << "null text";
}

TEST_F(HarnessRequests, VendorSpecificArgumentsPassThroughUnchanged)
{
    test::EchoRecord echo{};
    // The value is 0x1234567800009A, which needs more than 32 bits, so a cut to a 32-bit integer
    // on the way would show.
    const VstIntPtr wideValue = (VstIntPtr{0x12345678} << 24) | 0x9A;
    EXPECT_EQ(synth->dispatch(effVendorSpecific, test::kEchoRequest, wideValue, &echo, -2.5f), 1);
    EXPECT_EQ(echo.index, test::kEchoRequest);
    EXPECT_EQ(echo.value, wideValue);
    // -2.5 is exact in a float, so plain equality is right here.
    EXPECT_EQ(echo.opt, -2.5f);
}

TEST_F(HarnessRequests, ChunkRoundTripsTheParameters)
{
    AEffect* effect = synth->effect();
    effect->setParameter(effect, test::kGainParameter, 0.8f);
    effect->setParameter(effect, test::kTuneParameter, 0.1f);

    void* data = nullptr;
    // The plug-in writes the address of its own data into `data` and answers the size in bytes.
    const VstIntPtr size = synth->dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, static_cast<VstIntPtr>(sizeof(test::TestSynthState)));
    ASSERT_NE(data, nullptr);
    // Copied before anything else is sent to the plug-in, so the saved bytes do not depend on what
    // it does with its buffer later.
    const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);

    // Both parameters move away from the saved values, otherwise a restore that did nothing would
    // pass.
    effect->setParameter(effect, test::kGainParameter, 0.0f);
    effect->setParameter(effect, test::kTuneParameter, 1.0f);
    std::vector<char> copy = saved;
    // A chunk that is accepted answers its size; a refused one answers 0, as the next test shows.
    EXPECT_EQ(synth->dispatch(effSetChunk, 0, size, copy.data()), size);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, test::kGainParameter), 0.8f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, test::kTuneParameter), 0.1f);
}

TEST_F(HarnessRequests, BadChunksChangeNothing)
{
    AEffect* effect = synth->effect();
    effect->setParameter(effect, test::kGainParameter, 0.3f);
    // Both states carry a gain of 1.0 while the synth is at 0.3, so a chunk accepted by mistake
    // would show in the last check. `wrongMagic` differs from a valid state in its magic number.
    // `good` is sent only with a wrong size or replaced by a null pointer.
    test::TestSynthState wrongMagic;
    wrongMagic.magic = CCONST('N', 'o', 'p', 'e');
    wrongMagic.gain = 1.0f;
    test::TestSynthState good;
    good.gain = 1.0f;

    EXPECT_EQ(synth->dispatch(effSetChunk, 0, sizeof wrongMagic, &wrongMagic), 0);
    EXPECT_EQ(synth->dispatch(effSetChunk, 0, sizeof good - 1, &good), 0) << "short chunk";
    EXPECT_EQ(synth->dispatch(effSetChunk, 0, 0, &good), 0) << "empty chunk";
    EXPECT_EQ(synth->dispatch(effSetChunk, 0, -4, &good), 0) << "negative size";
    EXPECT_EQ(synth->dispatch(effSetChunk, 0, sizeof good, nullptr), 0) << "null data";
    EXPECT_EQ(synth->dispatch(effGetChunk), 0) << "null data pointer";
    EXPECT_FLOAT_EQ(effect->getParameter(effect, test::kGainParameter), 0.3f);
}

TEST_F(HarnessRequests, ResumeAsksTheHostForMidi)
{
    synth->dispatch(effMainsChanged, 0, 1);
    // Must come before the loop, which would pass without checking anything if the request had
    // never been sent.
    ASSERT_TRUE(synth->host.received(audioMasterWantMidi));
    for (const auto& request : synth->host.requests)
    {
        if (request.opcode == audioMasterWantMidi)
        {
            EXPECT_EQ(request.value, 1);
        }
    }
}

TEST_F(HarnessRequests, EditorRectangleIsTheViewSize)
{
    // The plug-in sets this pointer to a rectangle of its own. The size is taken from differences,
    // so the test does not depend on where the rectangle starts.
    ERect* rect = nullptr;
    ASSERT_EQ(synth->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, test::kTestSynthEditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, test::kTestSynthEditorHeight);
    EXPECT_EQ(synth->dispatch(effEditGetRect), 0) << "null rectangle pointer";
}

TEST_F(HarnessRequests, NoteRendersASineFromItsFrameOn)
{
    constexpr int kFrames = 1024;
    constexpr int kNoteFrame = 100;
    // The sample rate is set before processing is switched on, so the synth starts with the rate
    // the expected pitch is worked out from.
    synth->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    synth->dispatch(effMainsChanged, 0, 1);

    MidiBlock midi;
    // 0x90 is a note-on for the first channel. Key 81 lies 12 semitones above key 69 at 440 Hz,
    // hence 880 Hz, and 127 is full velocity.
    midi.add(kNoteFrame, 0x90, 81, 127); // A5, 880 Hz
    // Events go in before the block they belong to; the frame offset of 100 then places the note
    // inside that block.
    ASSERT_EQ(synth->dispatch(effProcessEvents, 0, 0, midi.events()), 1);

    // Filled with 1.0, so the silence before the note has to be written by the synth and cannot be
    // left over from the buffer.
    std::vector<float> left(kFrames, 1.0f), right(kFrames, 1.0f);
    float* outputs[] = {left.data(), right.data()};
    // The synth has no inputs, so the input array may be null.
    synth->effect()->processReplacing(synth->effect(), nullptr, outputs, kFrames);

    for (int i = 0; i < kNoteFrame; ++i)
    {
        ASSERT_EQ(left[i], 0.0f) << "frame " << i;
    }
    int crossings = 0;
    float peak = 0.0f;
    // Starts one frame after the note, because each step compares a frame with the one before it.
    for (int i = kNoteFrame + 1; i < kFrames; ++i)
    {
        // Counts a change of sign between neighbouring frames; an exact zero counts as positive.
        crossings += (left[i - 1] < 0.0f) != (left[i] < 0.0f) ? 1 : 0;
        peak = std::max(peak, std::abs(left[i]));
        ASSERT_EQ(left[i], right[i]);
    }
    // 924 frames of 880 Hz at 48 kHz hold 16.9 periods: about 34 sign changes at gain 0.5.
    EXPECT_NEAR(crossings, 34, 2);
    // A period is about 54.5 frames, so some frame lies within half a frame of a peak and sampling
    // loses less than 0.2 percent of the height. The tolerance of 0.01 covers that easily.
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

} // namespace
} // namespace kx4::vst2::testing
