// The torture host for VST 3 plug-ins, a plain host on the SDK's interfaces (tests/shells/vst3/host_objects.h): the
// component and its controller, the view attached to a frame of the host's with the Linux run loop served from the
// host's idle (timers and the plug-in's descriptors), parameter changes from both threads, events of every kind the
// host can send, and the processing set up again for a new rate. Each module is entered once and stays loaded, as
// the engine inside stays for the life of the process.
//
// Usage: torture_vst3 --plugin <bundle.vst3> [--plugin ...] [--seed N] [--seeds K] [--steps M] [--seconds T]

// The SDK's headers before Xlib's (through torture_run.h), whose macros would break them.
#include "shells/vst3/host_frame.h"
#include "shells/vst3/host_objects.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include "hosts/torture/torture_run.h"

#include <dlfcn.h>
#include <poll.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Answers every call with success and acts on none. An edit made in the plug-in's editor is
// therefore not queued for Process, and a restart request does not make the host read the
// parameter list again: the ids gathered in Create stay in use.
class QuietHandler final : public vst3_test::Uncounted<IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
};

/** The frame around a view, with the run loop a Linux view asks its host for. */
class Frame final : public vst3_test::RunLoopFrame
{
public:
    // Grants whatever size the view asks for by handing the same rectangle straight back to
    // onSize. The X window around the view is not resized here.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override { return view->onSize(rect); }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // There is no check for duplicates, so one handler may watch several descriptors, each
        // with an entry of its own.
        handlers.push_back({handler, fd});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        // Drops every entry of the handler, whichever descriptor it came with. An unknown handler
        // removes nothing and still gets success.
        std::erase_if(handlers, [handler](const auto& entry) { return entry.first == handler; });
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        // The interval is not kept: a timer fires once for each call of Serve, so its pace is that
        // of the host's idle.
        timers.push_back(handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::erase(timers, handler);
        return kResultOk;
    }

    /** What the host's loop does for the view: each readable descriptor's handler, each timer. */
    void Serve()
    {
        // Indexed, with the size read anew each turn, because a handler may register or unregister
        // from inside its callback, which would invalidate the iterators of a range loop. If a
        // handler removes its own entry, the next one moves into its place and waits until the
        // following Serve.
        for (std::size_t i = 0; i < handlers.size(); ++i)
        {
            // A timeout of 0 makes poll return at once, so a quiet descriptor never holds up the
            // idle.
            pollfd ready{handlers[i].second, POLLIN, 0};
            if (poll(&ready, 1, 0) > 0)
                handlers[i].first->onFDIsSet(handlers[i].second);
        }
        for (std::size_t i = 0; i < timers.size(); ++i)
            timers[i]->onTimer();
    }

    std::vector<std::pair<Linux::IEventHandler*, int>> handlers;
    std::vector<Linux::ITimerHandler*> timers;
};

// A bundle's factory and the id of the class to create from it. A factory that is not null marks
// the bundle as loaded, and Load relies on this to enter each module once.
struct Module
{
    IPluginFactory* factory = nullptr;
    TUID cid{};
};

// One live plug-in with everything the host lends it. The plug-in is given the addresses of frame,
// handler, events, changes and the bus records, so the object has to stay where it is: it is
// allocated on the heap and only its unique_ptr is moved. The interface pointers are plain, so
// deleting an Instance releases none of them.
struct Instance
{
    int kind = 0;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IPlugView* view = nullptr;
    Frame frame;
    QuietHandler handler;
    // Filled in Create and not changed afterwards, which is why Process can read it without a
    // lock.
    std::vector<ParamID> parameters;
    // Those of the ids above that carry the program change flag; ChangeProgram picks from these.
    std::vector<ParamID> programParameters;
    std::vector<std::vector<std::vector<float>>> inputs, outputs; // bus, channel, frames
    // The arrays of channel pointers that the bus records point at. They refer into the buffers
    // above, so both are rebuilt together in Start.
    std::vector<std::vector<float*>> inputPointers, outputPointers;
    std::vector<AudioBusBuffers> inputBuses, outputBuses;
    vst3_test::EventList events;
    vst3_test::ParameterChanges changes;
    std::mutex pendingLock; // the main thread's parameter changes, for the next block
    // Guarded by pendingLock. ChangeProgram and HostParameter append to it, and Process moves its
    // content into changes and empties it.
    std::vector<std::pair<ParamID, ParamValue>> pending;
    // The rate last given to Start, repeated to the plug-in in each block's context.
    double rate = 48000.0;
};

class Vst3Format : public torture::TortureFormat
{
public:
    // bundles_ is declared before modules_ and so is initialised first, which lets the second
    // initialiser read the size after the move. There is one Module for each bundle and the vector
    // never grows, so the pointers Load returns stay valid.
    explicit Vst3Format(std::vector<std::string> bundles) : bundles_(std::move(bundles)), modules_(bundles_.size()) {}

    int Kinds() const override { return static_cast<int>(bundles_.size()); }

    // Makes the component, initialises it, fetches its other interfaces, reads its parameters and
    // starts it. The slot must be 0 to 7 and already emptied by Destroy, since assigning over a
    // live instance would neither stop nor release it.
    bool Create(int slot, int kind, double rate, int maxBlock, std::string& why) override
    {
        Module* module = Load(kind, why);
        if (module == nullptr)
            return false;
        auto instance = std::make_unique<Instance>();
        instance->kind = kind;
        if (module->factory->createInstance(module->cid, IComponent::iid,
                                            reinterpret_cast<void**>(&instance->component)) != kResultOk ||
            instance->component == nullptr)
        {
            why = "the factory made no component";
            return false;
        }
        // The plug-in may keep this host context. host_ is declared before instances_, so it is
        // destroyed after them.
        if (instance->component->initialize(&host_) != kResultOk)
        {
            instance->component->release();
            why = "the component did not initialise";
            return false;
        }
        // The processor and the controller are asked of the component itself, so only plug-ins
        // that implement all three in one object are accepted. Each successful query adds a
        // reference, which Destroy gives back.
        instance->component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&instance->processor));
        instance->component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&instance->controller));
        if (instance->processor == nullptr || instance->controller == nullptr)
        {
            why = "a component without processor or controller in one";
            return false;
        }
        instance->controller->setComponentHandler(&instance->handler);
        for (int32 i = 0; i < instance->controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (instance->controller->getParameterInfo(i, info) != kResultOk)
                continue;
            instance->parameters.push_back(info.id);
            if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
                instance->programParameters.push_back(info.id);
        }
        // Stored before Start is called, because Start finds the instance through its slot.
        instances_[static_cast<std::size_t>(slot)] = std::move(instance);
        Start(slot, rate, maxBlock);
        return true;
    }

    // Takes the plug-in down in the reverse of its setting up: processing stops, the component
    // terminates, then the three references from Create are released, and only then does the
    // Instance with the handler and the buffers go. The view is not touched here, so an open
    // editor has to be closed with CloseEditor first.
    void Destroy(int slot) override
    {
        auto& instance = instances_[static_cast<std::size_t>(slot)];
        Stop(*instance);
        instance->component->terminate();
        instance->controller->release();
        instance->processor->release();
        instance->component->release();
        instance.reset();
    }

    // Keeps the same plug-in object with its state and sets up only the processing. It has to be
    // stopped first, since VST 3 takes a new setup only while the component is inactive, and Start
    // replaces the buffers the plug-in was given.
    bool ChangeRate(int slot, double rate, int maxBlock, std::string&) override
    {
        Stop(Get(slot));
        Start(slot, rate, maxBlock);
        return true;
    }

    bool OpenEditor(int slot, Window frame, int& width, int& height) override
    {
        Instance& instance = Get(slot);
        instance.view = instance.controller->createView(ViewType::kEditor);
        if (instance.view == nullptr)
            return false;
        // The frame is set before attached, because a Linux view looks to it for the run loop and
        // may register its timers and descriptors while it attaches.
        instance.view->setFrame(&instance.frame);
        ViewRect rect{};
        if (instance.view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue ||
            instance.view->getSize(&rect) != kResultOk ||
            instance.view->attached(reinterpret_cast<void*>(frame), kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            CloseEditor(slot);
            return false;
        }
        // Asked again after attaching, since the view may have changed its size while it opened.
        instance.view->getSize(&rect);
        width = rect.getWidth();
        height = rect.getHeight();
        return true;
    }

    // Does nothing when no view is open. The view is removed from its window and loses its frame
    // before the release, and the pointer is cleared so that a second call is harmless.
    void CloseEditor(int slot) override
    {
        Instance& instance = Get(slot);
        if (instance.view == nullptr)
            return;
        instance.view->removed();
        instance.view->setFrame(nullptr);
        instance.view->release();
        instance.view = nullptr;
    }

    void IdleEditor(int slot) override
    {
        Instance& instance = Get(slot);
        instance.frame.Serve();
        instance.controller->getParamNormalized(0); // any call of the host's delivers what was queued for it
    }

    // Hands the state of one instance to another, sometimes damaged on the way. Only the copied
    // bytes are altered, so the source keeps its state, and from and to may be the same slot. If
    // the source gives no state, the target is left as it was.
    void SaveAndRestore(int from, int to, torture::Random& random) override
    {
        IPtr<MemoryStream> saved = owned(new MemoryStream());
        if (Get(from).component->getState(saved) != kResultOk)
            return;
        std::vector<char> state(saved->getData(), saved->getData() + saved->getSize());
        // One time in six the state is cut to a random shorter length: 100 bytes become 0 to 99.
        // Of the remaining cases one in six, 5 in 36 overall, gets eight random bytes written at
        // random places, which may coincide.
        if (!state.empty() && random() % 6 == 0)
            state.resize(random() % state.size());
        else if (!state.empty() && random() % 6 == 0)
            for (int i = 0; i < 8; ++i)
                state[random() % state.size()] = static_cast<char>(random());
        // Builds a fresh stream for each reader, because reading moves a stream's position and the
        // second reader would otherwise begin where the first stopped. The seek is needed for the
        // same reason: writing leaves the position at the end.
        const auto stream = [&state] {
            IPtr<MemoryStream> stream = owned(new MemoryStream());
            int32 written = 0;
            stream->write(state.data(), static_cast<int32>(state.size()), &written);
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            return stream;
        };
        Instance& target = Get(to);
        target.component->setState(stream());
        // The controller gets the same bytes as the component, damage included, so both sides work
        // from one state.
        target.controller->setComponentState(stream());
    }

    void ChangeProgram(int slot, torture::Random& random) override
    {
        Instance& instance = Get(slot);
        if (instance.programParameters.empty())
            return;
        const ParamID id = instance.programParameters[random() % instance.programParameters.size()];
        // The remainder runs from 0 to 1000, so the value covers 0.0 to 1.0 with both ends
        // included, in steps of a thousandth.
        const ParamValue value = static_cast<double>(random() % 1001) / 1000.0;
        // The controller learns of the value at once and the processor with the next block,
        // through pending. The lock is taken only after the plug-in's own code has returned, so
        // that Process never waits on it.
        instance.controller->setParamNormalized(id, value);
        const std::lock_guard<std::mutex> hold(instance.pendingLock);
        instance.pending.emplace_back(id, value);
    }

    void HostParameter(int slot, torture::Random& random) override
    {
        Instance& instance = Get(slot);
        if (instance.parameters.empty())
            return;
        const ParamID id = instance.parameters[random() % instance.parameters.size()];
        const ParamValue value = static_cast<double>(random() % 1001) / 1000.0;
        instance.controller->setParamNormalized(id, value);
        // The text is thrown away; the call is there to exercise the plug-in's formatting of the
        // value.
        String128 text{};
        instance.controller->getParamStringByValue(id, value, text);
        const std::lock_guard<std::mutex> hold(instance.pendingLock);
        instance.pending.emplace_back(id, value);
    }

    // Runs one block: it gathers events and parameter changes, fills the inputs with noise, calls
    // the plug-in and checks what comes out. frames must not exceed the maxBlock last given to
    // Start, which is the length of each channel buffer. It returns false as soon as an output
    // sample is infinite or not a number.
    bool Process(int slot, int frames, const std::vector<torture::MidiEvent>& midi, const torture::Transport& transport,
                 torture::Random& random) override
    {
        Instance& instance = Get(slot);
        // Both lists live in the Instance from block to block, so without clearing them the
        // plug-in would get the previous block's events and changes again.
        instance.events.clear();
        instance.changes.clear();
        for (const torture::MidiEvent& event : midi)
        {
            // The pitch is read from the second byte, so shorter messages are passed over.
            if (event.bytes.size() < 2)
                continue;
            // Notes as VST 3 has them; the host's mistakes too: pitches and channels out of range, velocities
            // past one.
            const auto channel = static_cast<int16>(random() % 8 == 0 ? 40 : event.bytes[0] & 0x0F);
            const auto pitch = static_cast<int16>(random() % 8 == 0 ? 200 : event.bytes[1]);
            // A message with status 0x90 becomes a note-on, even at velocity 0, and whatever else
            // arrives becomes a note-off. Velocity 127 normally gives 1.0, but one time in eight
            // the divisor is 10 and it gives 12.7. A message without a third byte gets 0.5.
            if ((event.bytes[0] & 0xF0) == 0x90)
                instance.events.noteOn(event.frame, channel, pitch,
                                       event.bytes.size() > 2 ? event.bytes[2] / (random() % 8 == 0 ? 10.0f : 127.0f)
                                                              : 0.5f);
            else
                instance.events.noteOff(event.frame, channel, pitch);
        }
        {
            // The scope ends the lock before the plug-in is called, so the main thread can go on
            // queueing during the block. All the waiting changes land on frame 0, in the order
            // they were queued.
            const std::lock_guard<std::mutex> hold(instance.pendingLock);
            for (const auto& [id, value] : instance.pending)
                instance.changes.add(id, 0, value);
            instance.pending.clear();
        }
        if (!instance.parameters.empty() && random() % 8 == 0)
        {
            // From the audio thread: a ramp, a point past the block, an id the plug-in does not have.
            const ParamID id = random() % 16 == 0 ? static_cast<ParamID>(random())
                                                  : instance.parameters[random() % instance.parameters.size()];
            instance.changes.add(id, 0, static_cast<double>(random() % 1001) / 1000.0);
            // The second point falls on frames - 1, frames or frames + 1: in a block of 512 that
            // is 511, the last valid frame, or 512 or 513, which lie past the end.
            instance.changes.add(id, frames + static_cast<int32>(random() % 3) - 1,
                                 static_cast<double>(random() % 1001) / 1000.0);
        }
        ProcessContext context{};
        context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                        ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid |
                        (transport.playing ? ProcessContext::kPlaying : 0);
        context.sampleRate = instance.rate;
        context.projectTimeSamples = transport.frame;
        context.tempo = transport.tempo;
        context.projectTimeMusic = transport.quarters;
        context.barPositionMusic = std::floor(transport.quarters / 4.0) * 4.0;
        context.timeSigNumerator = transport.numerator;
        context.timeSigDenominator = transport.denominator;

        // White noise from -1.0 to 1.0: a remainder of 0 gives -1.0, 1000 gives 0.0 and 2000 gives
        // 1.0.
        for (auto& bus : instance.inputs)
            for (auto& channel : bus)
                for (int i = 0; i < frames; ++i)
                    channel[static_cast<std::size_t>(i)] = static_cast<float>(random() % 2001) / 1000.0f - 1.0f;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = static_cast<int32>(instance.inputBuses.size());
        // A plug-in without buses in a direction gets a null pointer beside the count of 0.
        data.inputs = instance.inputBuses.empty() ? nullptr : instance.inputBuses.data();
        data.numOutputs = static_cast<int32>(instance.outputBuses.size());
        data.outputs = instance.outputBuses.empty() ? nullptr : instance.outputBuses.data();
        data.inputEvents = &instance.events;
        data.inputParameterChanges = &instance.changes;
        data.processContext = &context;
        instance.processor->process(data);
        // Only the first frames samples are checked, since the rest of a longer buffer does not
        // belong to this block.
        for (const auto& bus : instance.outputs)
            for (const auto& channel : bus)
                for (int i = 0; i < frames; ++i)
                    if (!std::isfinite(channel[static_cast<std::size_t>(i)]))
                        return false;
        return true;
    }

private:
    // The slot must hold an instance; an empty one would be dereferenced as null.
    Instance& Get(int slot) { return *instances_[static_cast<std::size_t>(slot)]; }

    // Returns the bundle's Module, opening its library on first use. On failure it returns null
    // with the reason in why, and factory stays null, so a later call tries again.
    Module* Load(int kind, std::string& why)
    {
        Module& module = modules_[static_cast<std::size_t>(kind)];
        if (module.factory != nullptr)
            return &module;
        const std::filesystem::path path(bundles_[static_cast<std::size_t>(kind)]);
        // For /tmp/Foo.vst3 this gives /tmp/Foo.vst3/Contents/x86_64-linux/Foo.so. The library's
        // name comes from the last part of the path, so the bundle has to be given without a
        // trailing slash.
        const std::string library = (path / "Contents" / "x86_64-linux" / (path.stem().string() + ".so")).string();
        // RTLD_NOW makes an unresolved function fail here, where dlerror can explain it, and not
        // in the middle of a run. RTLD_LOCAL keeps one bundle's symbols from resolving those of
        // another.
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            why = dlerror();
            return nullptr;
        }
        const auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        // ModuleEntry is called only when both functions were found, and it has to succeed before
        // the factory is asked for.
        if (entry == nullptr || getFactory == nullptr || !entry(handle))
        {
            why = "no module entry or factory";
            return nullptr;
        }
        module.factory = getFactory();
        // The first class of the factory is the one tested, so a bundle has to list its component
        // there.
        PClassInfo info{};
        if (module.factory == nullptr || module.factory->getClassInfo(0, &info) != kResultOk)
        {
            why = "the factory has no class";
            module.factory = nullptr;
            return nullptr;
        }
        std::memcpy(module.cid, info.cid, sizeof(TUID));
        return &module;
    }

    // Sizes the buses for maxBlock and brings the plug-in from inactive to processing. Create
    // calls it for a new instance, and ChangeRate after Stop.
    void Start(int slot, double rate, int maxBlock)
    {
        Instance& instance = Get(slot);
        instance.rate = rate;
        // Rebuilds one direction's buffers, pointers and records. The outer vectors get their full
        // size first, and a bus's pointer array is complete before its address goes into the
        // record, so no later growth moves what the plug-in is given. A stereo bus with a maxBlock
        // of 512 gets two vectors of 512 zeros and a record with numChannels 2.
        const auto buses = [&](BusDirection direction, auto& buffers, auto& pointers, auto& records) {
            const int32 count = instance.component->getBusCount(kAudio, direction);
            buffers.assign(static_cast<std::size_t>(std::max(count, 0)), {});
            pointers.assign(buffers.size(), {});
            records.assign(buffers.size(), AudioBusBuffers{});
            for (int32 b = 0; b < count; ++b)
            {
                BusInfo info{};
                instance.component->getBusInfo(kAudio, direction, b, info);
                instance.component->activateBus(kAudio, direction, b, true);
                auto& channels = buffers[static_cast<std::size_t>(b)];
                channels.assign(static_cast<std::size_t>(std::max(info.channelCount, 0)),
                                std::vector<float>(static_cast<std::size_t>(maxBlock), 0.0f));
                for (auto& channel : channels)
                    pointers[static_cast<std::size_t>(b)].push_back(channel.data());
                records[static_cast<std::size_t>(b)].numChannels = static_cast<int32>(channels.size());
                records[static_cast<std::size_t>(b)].channelBuffers32 = pointers[static_cast<std::size_t>(b)].data();
            }
        };
        buses(kInput, instance.inputs, instance.inputPointers, instance.inputBuses);
        buses(kOutput, instance.outputs, instance.outputPointers, instance.outputBuses);
        // VST 3 fixes this order: setup while inactive, then activation, then processing. Stop
        // undoes the last two in reverse.
        ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
        instance.processor->setupProcessing(setup);
        instance.component->setActive(true);
        instance.processor->setProcessing(true);
    }

    static void Stop(Instance& instance)
    {
        instance.processor->setProcessing(false);
        instance.component->setActive(false);
    }

    std::vector<std::string> bundles_;
    std::vector<Module> modules_;
    vst3_test::HostApplication host_{u"Torture Host"};
    std::array<std::unique_ptr<Instance>, 8> instances_;
};

} // namespace

// format lives until RunTorture returns, and its result becomes the exit code.
int main(int argc, char** argv)
{
    const torture::TortureOptions options = torture::ParseTortureOptions(argc, argv);
    Vst3Format format(options.plugins);
    return torture::RunTorture(options, format);
}
