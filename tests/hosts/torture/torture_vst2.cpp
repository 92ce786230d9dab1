// The torture host for VST2 plug-ins, through the interface's own declarations (platform/vst2): each library
// loaded with dlopen when its first instance is made and closed when its last goes, as hosts do.
//
// Usage: torture_vst2 --plugin <library.so> [--plugin ...] [--seed N] [--seeds K] [--steps M] [--seconds T]

#include "hosts/torture/torture_run.h"

#include "platform/vst2/harness/vst2_plugin_harness.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using kx4::vst2::testing::Vst2HostState;
using kx4::vst2::testing::Vst2Instance;
using kx4::vst2::testing::Vst2Library;

// The pointer vectors refer to storage inside the sample buffers, so they hold only until those
// buffers are next assigned; Start rebuilds them each time. The event records live here and not in
// SendEvents' locals, so the pointers sent with effProcessEvents still hold while processReplacing
// runs and until the next block overwrites the records.
struct Instance
{
    int kind = 0;
    std::unique_ptr<Vst2Instance> plugin;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    // One block's events: records and the list that points at them, sized for the most the host sends at once.
    std::array<VstMidiEvent, 16> midi{};
    std::array<VstMidiSysexEvent, 4> sysex{};
    // Shared by the four sysex records; SendEvents adds at most one such message to a block, so
    // two never need it at once.
    std::array<char, 64> sysexBytes{};
    // Backing store for a VstEvents of variable length; elements of VstIntPtr give it the
    // alignment its pointers need.
    std::vector<VstIntPtr> eventList;
};

class Vst2Format : public torture::TortureFormat
{
public:
    // The library count comes from paths_, which is declared first and so already initialized; the
    // parameter has been moved from by then.
    explicit Vst2Format(std::vector<std::string> paths) : paths_(std::move(paths)), libraries_(paths_.size()) {}

    int Kinds() const override { return static_cast<int>(paths_.size()); }

    bool Create(int slot, int kind, double rate, int maxBlock, std::string& why) override
    {
        auto& library = libraries_[static_cast<std::size_t>(kind)];
        if (library == nullptr)
            library = std::make_unique<Vst2Library>(paths_[static_cast<std::size_t>(kind)]);
        // The reason is copied out before the library object goes. Resetting the entry makes the
        // next Create for this kind try the load again.
        if (!library->isLoaded())
        {
            why = library->error();
            library.reset();
            return false;
        }
        Vst2HostState host;
        host.recordRequests = false; // requests come from the audio thread too
        host.timeInfo.sampleRate = rate;
        // Held locally until the effect has proved valid, so a failed Create puts nothing in the
        // slot.
        auto instance = std::make_unique<Instance>();
        instance->kind = kind;
        instance->plugin = std::make_unique<Vst2Instance>(library->entry(), std::move(host));
        AEffect* effect = instance->plugin->effect();
        if (effect == nullptr || effect->magic != kEffectMagic)
        {
            why = "the entry point made no effect";
            // The instance must go before the library is unloaded, since its code lives there. The
            // slot was not filled, so CloseUnused does not count this instance.
            instance.reset();
            CloseUnused(kind);
            return false;
        }
        instance->plugin->dispatch(effOpen);
        // A negative channel count is taken as zero; cast directly to size_t it would become an
        // enormous length.
        instance->inputs.assign(static_cast<std::size_t>(std::max(effect->numInputs, 0)), {});
        instance->outputs.assign(static_cast<std::size_t>(std::max(effect->numOutputs, 0)), {});
        // Start finds the instance through Get(slot), so it must be in its slot first.
        instances_[static_cast<std::size_t>(slot)] = std::move(instance);
        Start(slot, rate, maxBlock);
        return true;
    }

    // Takes down in the reverse of Create: processing off, effect closed, instance freed, then the
    // library if no other instance uses it. The kind is copied first because CloseUnused needs it
    // after the instance is gone.
    void Destroy(int slot) override
    {
        auto& instance = instances_[static_cast<std::size_t>(slot)];
        const int kind = instance->kind;
        instance->plugin->dispatch(effMainsChanged, 0, 0);
        instance->plugin->close();
        instance.reset();
        CloseUnused(kind);
    }

    // Keeps the same effect: processing is switched off here, and Start sets the new rate and
    // length and switches it on again.
    bool ChangeRate(int slot, double rate, int maxBlock, std::string&) override
    {
        Get(slot).plugin->dispatch(effMainsChanged, 0, 0);
        Start(slot, rate, maxBlock);
        return true;
    }

    bool OpenEditor(int slot, Window frame, int& width, int& height) override
    {
        Vst2Instance& plugin = *Get(slot).plugin;
        if ((plugin.effect()->flags & effFlagsHasEditor) == 0)
            return false;
        if (!EditorSize(plugin, width, height))
            return false;
        // The X window id itself travels in the pointer argument; it is not the address of a
        // variable.
        if (plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(frame)) == 0)
            return false;
        // Asked again because an editor may settle its size on opening. If no rectangle comes
        // back, the first size stands.
        EditorSize(plugin, width, height);
        return true;
    }

    void CloseEditor(int slot) override { Get(slot).plugin->dispatch(effEditClose); }

    void IdleEditor(int slot) override { Get(slot).plugin->dispatch(effEditIdle); }

    // Takes a chunk from one slot and gives it to another or the same one, using the same index
    // for both calls: in VST2, 0 means the whole bank and 1 the current program.
    void SaveAndRestore(int from, int to, torture::Random& random) override
    {
        // Program or bank, and now and then a chunk the host cut short or scribbled on.
        const VstInt32 bank = static_cast<VstInt32>(random() % 2);
        void* data = nullptr;
        const VstIntPtr size = Get(from).plugin->dispatch(effGetChunk, bank, 0, &data);
        if (data == nullptr || size <= 0)
            return;
        // A copy, because the memory belongs to the plug-in and the bytes may be altered below.
        std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        switch (random() % 6)
        {
        case 0:
            // The new length is always shorter: a chunk of 100 bytes becomes 0 to 99. An emptied
            // chunk is sent below as a null pointer with size 0.
            chunk.resize(random() % chunk.size());
            break;
        case 1:
            for (int i = 0; i < 8; ++i)
                chunk[random() % chunk.size()] = static_cast<char>(random());
            break;
        default:
            break;
        }
        Get(to).plugin->dispatch(effSetChunk, bank, static_cast<VstIntPtr>(chunk.size()),
                                 chunk.empty() ? nullptr : chunk.data());
    }

    void ChangeProgram(int slot, torture::Random& random) override
    {
        Vst2Instance& plugin = *Get(slot).plugin;
        // At least 1, so the modulo below has a valid divisor; a plug-in reporting no programs is
        // sent index 0.
        const VstInt32 programs = std::max(plugin.effect()->numPrograms, 1);
        plugin.dispatch(effSetProgram, 0, static_cast<VstIntPtr>(random() % static_cast<unsigned>(programs)));
        plugin.text(effGetProgramName);
        if (random() % 4 == 0)
        {
            char name[kVstMaxProgNameLen + 1] = "Tortured";
            plugin.dispatch(effSetProgramName, 0, 0, name);
        }
    }

    void HostParameter(int slot, torture::Random& random) override
    {
        Vst2Instance& plugin = *Get(slot).plugin;
        AEffect* effect = plugin.effect();
        if (effect->numParams <= 0)
            return;
        const auto index = static_cast<VstInt32>(random() % static_cast<unsigned>(effect->numParams));
        // Steps of a thousandth with both ends included: 0 gives 0.0, 250 gives 0.25 and 1000
        // gives 1.0.
        effect->setParameter(effect, index, static_cast<float>(random() % 1001) / 1000.0f);
        effect->getParameter(effect, index);
        plugin.text(effGetParamDisplay, index);
        plugin.text(effGetParamName, index);
    }

    // Sets the time information, perhaps changes a parameter, sends the events and only then runs
    // the block, since VST2 expects a block's events before its processReplacing. The buffers have
    // the length given to Start, so frames must not exceed it.
    bool Process(int slot, int frames, const std::vector<torture::MidiEvent>& midi, const torture::Transport& transport,
                 torture::Random& random) override
    {
        Instance& instance = Get(slot);
        AEffect* effect = instance.plugin->effect();
        VstTimeInfo& time = instance.plugin->host.timeInfo;
        time.samplePos = static_cast<double>(transport.frame);
        time.ppqPos = transport.quarters;
        time.tempo = transport.tempo;
        time.barStartPos = std::floor(transport.quarters / 4.0) * 4.0;
        time.timeSigNumerator = transport.numerator;
        time.timeSigDenominator = transport.denominator;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
                     (transport.playing ? kVstTransportPlaying : 0);

        if (effect->numParams > 0 && random() % 8 == 0)
            effect->setParameter(effect, static_cast<VstInt32>(random() % static_cast<unsigned>(effect->numParams)),
                                 static_cast<float>(random() % 1001) / 1000.0f);
        SendEvents(instance, frames, midi, random);
        // Noise from -1.0 to 1.0: a remainder of 500 becomes -0.5, and 2000 becomes 1.0.
        for (auto& input : instance.inputs)
            for (int i = 0; i < frames; ++i)
                input[static_cast<std::size_t>(i)] = static_cast<float>(random() % 2001) / 1000.0f - 1.0f;
        effect->processReplacing(effect, instance.inputPointers.data(), instance.outputPointers.data(), frames);
        // Looks only at the frames just processed; a single NaN or infinity fails the block.
        for (const auto& output : instance.outputs)
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(output[static_cast<std::size_t>(i)]))
                    return false;
        return true;
    }

private:
    // The slot must hold an instance.
    Instance& Get(int slot) { return *instances_[static_cast<std::size_t>(slot)]; }

    // False when the plug-in gives no rectangle, leaving width and height untouched, or when
    // either extent is not positive.
    static bool EditorSize(Vst2Instance& plugin, int& width, int& height)
    {
        ERect* rect = nullptr;
        plugin.dispatch(effEditGetRect, 0, 0, &rect);
        if (rect == nullptr)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return width > 0 && height > 0;
    }

    // Expects processing to be off, as after effOpen or effMainsChanged 0. Rate and block size are
    // set before processing goes on, so the plug-in can prepare for them when it resumes.
    void Start(int slot, double rate, int maxBlock)
    {
        Instance& instance = Get(slot);
        instance.plugin->host.timeInfo.sampleRate = rate;
        for (auto& buffer : instance.inputs)
            buffer.assign(static_cast<std::size_t>(maxBlock), 0.0f);
        for (auto& buffer : instance.outputs)
            buffer.assign(static_cast<std::size_t>(maxBlock), 0.0f);
        // Assigning a longer length can move a buffer's storage, so the old pointers are dropped
        // and taken anew.
        instance.inputPointers.clear();
        instance.outputPointers.clear();
        for (auto& buffer : instance.inputs)
            instance.inputPointers.push_back(buffer.data());
        for (auto& buffer : instance.outputs)
            instance.outputPointers.push_back(buffer.data());
        instance.plugin->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        instance.plugin->dispatch(effSetBlockSize, 0, maxBlock);
        instance.plugin->dispatch(effMainsChanged, 0, 1);
    }

    /** The block's MIDI as VST2 events: bytes as given (a short message padded with zeros), and now and then a
        system-exclusive message of a random length, or a record whose size or type is wrong. */
    static void SendEvents(Instance& instance, int frames, const std::vector<torture::MidiEvent>& midi,
                           torture::Random& random)
    {
        std::vector<VstEvent*> events;
        for (const torture::MidiEvent& event : midi)
        {
            // Events beyond the sixteen records are left out of the block. Only MIDI records are
            // in the list so far, so its size is also the index of the next free record.
            if (events.size() >= instance.midi.size())
                break;
            VstMidiEvent& record = instance.midi[events.size()];
            record = VstMidiEvent{};
            record.type = kVstMidiType;
            // About one record in sixteen claims a size from 0 to 63 instead of its real one.
            record.byteSize = random() % 16 == 0 ? static_cast<VstInt32>(random() % 64) : sizeof(VstMidiEvent);
            record.deltaFrames = event.frame;
            // Takes at most three bytes; the rest of a longer message is dropped.
            for (std::size_t i = 0; i < event.bytes.size() && i < 3; ++i)
                record.midiData[i] = event.bytes[i];
            events.push_back(reinterpret_cast<VstEvent*>(&record));
        }
        if (random() % 8 == 0)
        {
            VstMidiSysexEvent& record = instance.sysex[random() % instance.sysex.size()];
            record = VstMidiSysexEvent{};
            record.type = kVstSysExType;
            record.byteSize = sizeof(VstMidiSysexEvent);
            // Drawn independently of the MIDI events and appended after them, so the list need not
            // be in frame order.
            record.deltaFrames = frames > 0 ? static_cast<VstInt32>(random() % static_cast<unsigned>(frames)) : 0;
            for (char& byte : instance.sysexBytes)
                byte = static_cast<char>(random() % 128);
            // Written after the fill, whose values stay below 128, so the start byte is not
            // overwritten.
            instance.sysexBytes[0] = static_cast<char>(0xF0);
            // From 0 to 64 bytes; a length of 0 goes with a null pointer.
            record.dumpBytes = static_cast<VstInt32>(random() % (instance.sysexBytes.size() + 1));
            record.sysexDump = record.dumpBytes > 0 ? instance.sysexBytes.data() : nullptr;
            events.push_back(reinterpret_cast<VstEvent*>(&record));
        }
        if (events.empty())
            return;
        // Rounds up to whole words and leaves some spare. With a 32-byte VstEvents, 8-byte words
        // and three events: (32 + 24) / 8 + 1 = 8 words.
        const std::size_t words = (sizeof(VstEvents) + events.size() * sizeof(VstEvent*)) / sizeof(VstIntPtr) + 1;
        if (instance.eventList.size() < words)
            instance.eventList.resize(words);
        auto* list = reinterpret_cast<VstEvents*>(instance.eventList.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        list->reserved = 0;
        for (std::size_t i = 0; i < events.size(); ++i)
            list->events[i] = events[i];
        instance.plugin->dispatch(effProcessEvents, 0, 0, list);
    }

    // Unloads the library once no slot holds an instance of this kind, so the departing instance
    // must already be out of its slot. The next Create of the kind loads it afresh.
    void CloseUnused(int kind)
    {
        for (const auto& instance : instances_)
            if (instance != nullptr && instance->kind == kind)
                return;
        libraries_[static_cast<std::size_t>(kind)].reset();
    }

    std::vector<std::string> paths_;
    // Indexed by kind, null while not loaded. Declared before instances_, so that on destruction
    // the instances go first, while their libraries are still loaded.
    std::vector<std::unique_ptr<Vst2Library>> libraries_;
    // Indexed by slot, so slots run from 0 to 7; null means the slot is free.
    std::array<std::unique_ptr<Instance>, 8> instances_;
};

} // namespace

// The order of the --plugin arguments fixes each plug-in's kind number, and the result of
// RunTorture becomes the exit status.
int main(int argc, char** argv)
{
    const torture::TortureOptions options = torture::ParseTortureOptions(argc, argv);
    Vst2Format format(options.plugins);
    return torture::RunTorture(options, format);
}
