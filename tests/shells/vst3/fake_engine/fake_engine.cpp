// A stand-in engine library for the VST3 shell's tests: a VST2 plug-in with four parameters that records what the
// shell sends it and writes 0.25 to its left output and 0.75 to its right one.

#include "fake_engine_state.h"

#include "product_common/vst2_adapter/own_shell_protocol.h"

#include <cmath>
#include <cstring>

namespace
{

namespace protocol = orx::vst2_protocol;

// The one state of the library, shared by the callbacks below and by the test through
// FakeEngine(). Creating a second effect replaces the effect and host kept here.
FakeEngineState gState;

// The layout written through the caller's pointer for a pin query. The explicit padding puts the
// name at offset 8.
struct PinRecord
{
    std::int32_t channels;
    std::int32_t padding;
    const char* name;
};

// Answers from gState or records into it. An opcode or vendor call that is not handled returns 0,
// and so does a refused one.
VstIntPtr Dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    FakeEngineState& s = gState;
    switch (opcode)
    {
    case effClose:
        delete effect;
        if (s.effect == effect)
            s.effect = nullptr;
        return 1;
    case effGetProgram:
        return s.currentProgram;
    case effGetProgramName:
        std::strcpy(static_cast<char*>(ptr), s.programs[static_cast<std::size_t>(s.currentProgram)].c_str());
        return 0;
    // With namesEachProgram off, or for an index outside the list, the caller's buffer stays
    // untouched.
    case effGetProgramNameIndexed:
        if (!s.namesEachProgram || index < 0 || index >= static_cast<VstInt32>(s.programs.size()))
            return 0;
        std::strcpy(static_cast<char*>(ptr), s.programs[static_cast<std::size_t>(index)].c_str());
        return 1;
    case effGetParamName:
        // The first parameter's name has multi-byte UTF-8 characters, so its byte count differs
        // from its character count.
        std::strcpy(static_cast<char*>(ptr), index == 0 ? "Gr\xC3\xBC\xC3\x9F" : "Param");
        return 1;
    case effGetParamDisplay:
        // The literal is split because a hex escape takes all hex digits that follow, and both d
        // and B are hex digits. Parameter 1 answers with an empty text.
        std::strcpy(static_cast<char*>(ptr), index == 1 ? "" : "3\xE2\x80\x89" "dB");
        return 1;
    case effSetSampleRate:
        s.sampleRate = opt;
        // Replaces the delay set at creation: 44100 gives 22.05, rounded down to 22 samples. The
        // host is not notified, so a shell has to read the field again after setting the rate.
        effect->initialDelay = static_cast<VstInt32>(std::floor(0.0005 * opt));
        return 1;
    case effMainsChanged:
        s.mains = static_cast<int>(value);
        return 1;
    // Hands out the engine's own storage, not a copy. The pointer holds until the next accepted
    // effSetChunk.
    case effGetChunk:
        *static_cast<void**>(ptr) = s.chunk.data();
        return static_cast<VstIntPtr>(s.chunk.size());
    case effSetChunk:
        // Data that starts with "bad" is refused and the earlier chunk stays. The size is tested
        // first so that memcmp does not read past a shorter block.
        if (value >= 3 && std::memcmp(ptr, "bad", 3) == 0)
            return 0;
        s.chunk.assign(static_cast<const char*>(ptr), static_cast<std::size_t>(value));
        return value;
    case effProcessEvents:
    {
        const auto* events = static_cast<const VstEvents*>(ptr);
        for (int i = 0; i < events->numEvents; ++i)
        {
            // The event's type is not examined, so the sender must pass MIDI events only. The
            // fields are copied because the list belongs to the caller.
            const auto* e = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            s.events.push_back({e->deltaFrames, e->flags, e->noteLength, e->midiData[0], e->midiData[1],
                                e->midiData[2], e->noteOffVelocity});
        }
        return 1;
    }
    case effSetBypass:
        s.bypass = static_cast<int>(value);
        return 1;
    case effCanDo:
    {
        const char* what = static_cast<const char*>(ptr);
        if (std::strcmp(what, "orxIOConfig") == 0)
            return s.answersIoConfig ? 1 : 0;
        return std::strcmp(what, "receiveVstMidiEvent") == 0 || std::strcmp(what, "bypass") == 0 ? 1 : 0;
    }
    case effEditOpen:
        s.editorOpen = true;
        return 1;
    case effEditClose:
        s.editorOpen = false;
        return 1;
    case effVendorSpecific:
        if (index == protocol::kEditorHostSize && ptr != nullptr)
        {
            const auto* size = static_cast<const protocol::EditorSize*>(ptr);
            s.hostSizes.emplace_back(size->width, size->height);
            return 1;
        }
        // While smallestWidth is 0 the engine reports no minimum: the call returns 0 and the
        // caller's size is unchanged.
        if (index == protocol::kEditorMinimumSize && ptr != nullptr && s.smallestWidth > 0)
        {
            *static_cast<protocol::EditorSize*>(ptr) = {s.smallestWidth, s.smallestHeight};
            return 1;
        }
        if (index == protocol::kHostScale)
        {
            s.hostScale = opt;
            return 1;
        }
        // The exact float comparison works because opt arrives as the same float constant the
        // caller passed, with no arithmetic in between.
        if (index == 0x69999 && ptr != nullptr && (opt == 0.898778f || opt == 0.898008f))
        {
            static const PinRecord kInput{2, 0, "Input"};
            static const PinRecord kOutput{2, 0, "Output"};
            const bool inputs = opt == 0.898778f;
            const std::int64_t count = inputs ? s.stereoInputs : 1;
            // The low byte is the command and the bits from 16 up are the pin: 0x10004 is command
            // 4 for pin 1, which is answered for inputs when stereoInputs is at least 2.
            const auto command = value & 0xFF;
            const auto pin = static_cast<std::int64_t>(value >> 16);
            if (command == 1)
            {
                *static_cast<std::int64_t*>(ptr) = count;
                return 1;
            }
            if (command == 4 && pin < count)
            {
                *static_cast<PinRecord*>(ptr) = inputs ? kInput : kOutput;
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}

void ProcessReplacing(AEffect*, float** inputs, float** outputs, VstInt32 frames)
{
    FakeEngineState& s = gState;
    ++s.processCalls;
    s.lastFrames = frames;
    // A null answer from the host leaves the previously recorded time in place.
    if (const auto* time = reinterpret_cast<const VstTimeInfo*>(s.host(s.effect, audioMasterGetTime, 0, 0, nullptr, 0)))
        s.time = *time;
    // Without stereo inputs the effect declares no input channels, so the pointers are not
    // touched. The first frame is read before the outputs are written, which keeps it right when
    // host buffers are shared.
    if (s.stereoInputs > 0)
    {
        s.inputsSeen[0] = inputs[0][0];
        s.inputsSeen[1] = inputs[1][0];
    }
    for (VstInt32 i = 0; i < frames; ++i)
    {
        outputs[0][i] = 0.25f;
        outputs[1][i] = 0.75f;
    }
}

// Indexes outside 0 to 3 are ignored here and read as 0 in GetParameter().
void SetParameter(AEffect*, VstInt32 index, float value)
{
    if (index >= 0 && index < 4)
        gState.parameters[index] = value;
}

float GetParameter(AEffect*, VstInt32 index)
{
    return index >= 0 && index < 4 ? gState.parameters[index] : 0.0f;
}

} // namespace

// gState has internal linkage, so this is the way to it from outside. C linkage keeps the name
// unmangled for a lookup by symbol.
extern "C" __attribute__((visibility("default"))) FakeEngineState* FakeEngine()
{
    return &gState;
}

// The program list, stereoInputs and initialDelay are read here, so a test has to set them
// beforehand. The host is called before this returns, when the caller does not yet have the
// effect's pointer. effClose deletes the effect.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    FakeEngineState& s = gState;
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = &Dispatcher;
    effect->processReplacing = &ProcessReplacing;
    effect->setParameter = &SetParameter;
    effect->getParameter = &GetParameter;
    effect->numParams = 4;
    effect->numPrograms = static_cast<VstInt32>(s.programs.size());
    // Two channels per stereo input: 2 gives 4 channels, and 0 gives none and sets the synth flag
    // below.
    effect->numInputs = 2 * s.stereoInputs;
    effect->numOutputs = 2;
    effect->flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks |
                    (s.stereoInputs == 0 ? effFlagsIsSynth : 0);
    effect->initialDelay = s.initialDelay;
    s.effect = effect;
    s.host = host;

    // As the real engine does while it is being made: before the host can have set resvd1.
    s.sawResvd1DuringCreation = effect->resvd1 != 0;
    s.probeAnswer = host(effect, audioMasterVendorSpecific, static_cast<VstInt32>(0x4F52583F) /* 'ORX?' */, 0, nullptr, 0);
    char type[64] = {};
    s.wrapperTypeAnswer = host(effect, audioMasterVendorSpecific, static_cast<VstInt32>(0x4F525754) /* 'ORWT' */, 0, type, 0);
    s.wrapperType = type;
    char product[256];
    // Filled so that a host that writes nothing leaves 255 x's, which differs from one that
    // answers with an empty string.
    std::memset(product, 'x', sizeof(product));
    host(effect, audioMasterGetProductString, 0, 0, product, 0);
    product[255] = '\0';
    s.productString = product;
    return effect;
}
