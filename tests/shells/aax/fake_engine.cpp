/*
 * Plays a VST2 engine whose instances a test can inspect while a host drives them. VSTPluginMain
 * allocates an engine, points its effect's callbacks here, stores the engine's address in `object`
 * and lists it; the callbacks find their engine again through that field. What the host sends is
 * kept in the engine, and queued MIDI events move into the record of the next processed block.
 * effClose ends the engine and, with it, the effect embedded in it, so the host must not use
 * either afterwards.
 */
#include "fake_engine.h"

#include <cstdio>
#include <cstring>

namespace aax_fake_engine
{
namespace
{

std::vector<FakeEngine*>& Instances()
{
    static std::vector<FakeEngine*> instances;
    return instances;
}

bool& Refusing()
{
    static bool refusing = false;
    return refusing;
}

FakeEngine& Of(AEffect* effect)
{
    return *static_cast<FakeEngine*>(effect->object);
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    FakeEngine& engine = Of(effect);
    switch (opcode)
    {
    case effClose:
        // Unlisted before the delete, so the shared list never holds a pointer to a freed engine.
        std::erase(Instances(), &engine);
        delete &engine;
        return 1;
    // Hands out the engine's own buffer, not a copy: it holds until `chunk` changes or the engine
    // closes.
    case effGetChunk:
        *static_cast<void**>(ptr) = engine.chunk.data();
        return static_cast<VstIntPtr>(engine.chunk.size());
    case effSetChunk:
        // Takes the length from `value`, so zero bytes inside the state survive.
        engine.setChunk.assign(static_cast<const char*>(ptr), static_cast<std::size_t>(value));
        return value;
    case effProcessEvents: {
        auto* events = static_cast<VstEvents*>(ptr);
        for (int i = 0; i < events->numEvents; ++i)
            engine.pending.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
        return 1;
    }
    case effGetParamName:
        std::snprintf(static_cast<char*>(ptr), 16, "Param %d", index);
        return 0;
    case effEditOpen:
        engine.editorParent = ptr;
        engine.received.push_back("editOpen");
        return 1;
    case effEditClose:
        engine.received.push_back("editClose");
        return 0;
    case effEditGetRect: {
        // Static because the caller receives its address and reads it after this call returns.
        static ERect rect{0, 0, 300, 400};
        *static_cast<ERect**>(ptr) = &rect;
        return 1;
    }
    case effMainsChanged:
        engine.received.push_back(value != 0 ? "resume" : "suspend");
        return 0;
    default:
        return 0;
    }
}

void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    FakeEngine& engine = Of(effect);
    SeenBlock block;
    block.frames = frames;
    block.inputsNull = inputs == nullptr;
    block.inputsShared = inputs != nullptr && inputs[0] == inputs[1];
    // Swapping with the new block's empty list also clears the queue: two events sent before a
    // block show up in that block, none in the next.
    block.events.swap(engine.pending);
    // On a null answer the block's time stays zeroed.
    if (auto* time = reinterpret_cast<VstTimeInfo*>(engine.host(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f)))
        block.time = *time;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        outputs[0][i] = engine.left;
        outputs[1][i] = engine.right;
    }
    engine.blocks.push_back(std::move(block));
}

void SetParameter(AEffect* effect, VstInt32 index, float value)
{
    // Indices 0 to 7 are stored; 8 or -1 is ignored, and GetParameter returns 0 for them.
    if (index >= 0 && index < 8)
        Of(effect).parameters[index] = value;
}

float GetParameter(AEffect* effect, VstInt32 index)
{
    return index >= 0 && index < 8 ? Of(effect).parameters[index] : 0.0f;
}

} // namespace
} // namespace aax_fake_engine

using namespace aax_fake_engine;

extern "C" __attribute__((visibility("default"))) std::vector<FakeEngine*>* FakeEngineInstances()
{
    return &Instances();
}

/** While set, VSTPluginMain creates nothing, as an engine whose start fails. */
extern "C" __attribute__((visibility("default"))) void FakeEngineRefuse(bool refuse)
{
    Refusing() = refuse;
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (Refusing())
        return nullptr;
    auto* engine = new FakeEngine;
    engine->host = host;
    AEffect& effect = engine->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = &Dispatch;
    effect.setParameter = &SetParameter;
    effect.getParameter = &GetParameter;
    effect.processReplacing = &ProcessReplacing;
    effect.numParams = 8;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsHasEditor | effFlagsCanReplacing;
    effect.uniqueID = CCONST('F', 'A', 'K', 'E');
    effect.initialDelay = 7;
    // Set before the host is first called below, as any callback the host makes into the effect
    // needs it.
    effect.object = engine;
    char product[80] = {};
    host(&effect, audioMasterGetProductString, 0, 0, product, 0.0f);
    engine->productStringAtConstruction = product;
    // Kept as a number: 0 means the host answered null, unlike the initial -1.
    engine->timeAtConstruction = host(&effect, audioMasterGetTime, 0, 0, nullptr, 0.0f);
    Instances().push_back(engine);
    return &effect;
}
