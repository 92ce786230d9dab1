/*
 * Hosts a VST2 or VST3 plug-in inside the test process and drives it through one Session
 * interface, without a plug-in framework in between. MakeSession picks the format, and nothing is
 * loaded until Create. From there a test goes through Resume, blocks of audio, the editor and
 * state, then Close and last Unload, because the instance's code lives in the library. What the
 * plug-in reports to its host arrives through the VST2 host callback or the VST3 component
 * handler, and both end in the session's shared atomic counters, which Take reads and clears. The
 * editor sits in an X11 window that the session owns and destroys only after the plug-in has let
 * go of it.
 */
#include "report_sessions.h"

#include "hosted_plug_ins.h"

#include "platform/vst2/harness/vst2_plugin_harness.h"
#include "shells/vst3/host_frame.h"
#include "shells/vst3/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

// After the SDK's headers: X11's macros (None, Bool, Status) would break them.
#include <X11/Xlib.h>

namespace host_safety_test
{

std::string Reports::Text() const
{
    // Three changes within one gesture and no reread give "3/1/1/0".
    return std::to_string(changes) + "/" + std::to_string(begins) + "/" + std::to_string(ends) + "/" +
           std::to_string(rereads);
}

// GoogleTest finds this by argument-dependent lookup when it prints a Reports in a failed
// comparison, so it has to stay in the namespace of Reports.
void PrintTo(const Reports& reports, std::ostream* out)
{
    *out << reports.Text() << " (changes/begins/ends/rereads)";
}

Reports ReportCount::Take()
{
    // Each counter is read and cleared in one atomic step, so a report from another thread lands
    // in this result or the next and is never lost. The four together are no single snapshot: a
    // gesture in progress may have its begin in one result and its end in the next.
    return {changes_.exchange(0), begins_.exchange(0), ends_.exchange(0), rereads_.exchange(0)};
}

void Session::Settle(int milliseconds)
{
    // The steady clock keeps the wait right when the system time is changed. With the 10 ms sleep,
    // the default 250 ms gives at most about 25 rounds, fewer when idling and processing take
    // long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
    {
        Idle();
        if (resumed_)
            ProcessBlock(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Runs once more after the deadline, so that work left by the last block gets its idle, and so
    // that even a wait of 0 ms idles once.
    Idle();
}

void Session::Process()
{
    // Needs Resume first. Only block 0 carries the note; the other seven let it sound on.
    for (int block = 0; block < 8; ++block)
        ProcessBlock(block == 0);
}

namespace
{

/** The host's window for the editor: a top-level window of its own X connection, mapped at the screen's corner. */
class HostWindow
{
public:
    // When no display can be opened the window id stays 0 and the destructor has nothing to undo.
    HostWindow(int width, int height) : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display_, window_);
        // Xlib buffers requests. Waiting for the server here makes the window exist before its id
        // is handed out, since a client on another connection could otherwise name a window the
        // server does not know yet.
        XSync(display_, False);
    }
    ~HostWindow()
    {
        if (display_ == nullptr)
            return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    // A copy would destroy the same window and close the same connection a second time.
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    unsigned long id() const { return window_; }
    void Resize(int width, int height)
    {
        // Needs an open display. The sync returns once the server has handled the resize, so
        // whoever asks for the window's size next sees the new one.
        XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }

private:
    Display* display_;
    ::Window window_ = 0;
};

// ---- VST2 ---------------------------------------------------------------------------------------------------------

class Vst2Session final : public Session
{
public:
    explicit Vst2Session(const char* path) : path_(path) {}
    ~Vst2Session() override { Close(); }

    // Loads the library, calls its entry to make the instance, then sends effOpen, with afterStep
    // told after each. A failure stops at that step, so a caller hears only of the steps that were
    // completed.
    bool Create(const std::function<void(const char*)>& afterStep) override
    {
        library_ = std::make_unique<kx4::vst2::testing::Vst2Library>(path_);
        if (!library_->isLoaded())
        {
            ADD_FAILURE() << library_->error();
            return false;
        }
        if (afterStep)
            afterStep("dlopen");
        kx4::vst2::testing::Vst2HostState host;
        host.recordRequests = false;
        host.productString = "Report Host";
        host.timeInfo.sampleRate = kRate;
        // Set before the instance is made, because a plug-in may call its host from within its
        // entry function. It captures the session and not `host`, so it stays valid when `host` is
        // moved away below. The counters it reaches are atomic, as reports can come from any
        // thread.
        host.heard = [this](VstInt32 opcode) {
            switch (opcode)
            {
            case audioMasterAutomate:
                reports.Change();
                break;
            case audioMasterBeginEdit:
                reports.Begin();
                break;
            case audioMasterEndEdit:
                reports.End();
                break;
            case audioMasterUpdateDisplay:
                reports.Reread();
                break;
            case audioMasterSizeWindow:
                ++sizeRequests;
                break;
            default:
                break;
            }
        };
        instance_ = std::make_unique<kx4::vst2::testing::Vst2Instance>(library_->entry(), std::move(host));
        if (instance_->effect() == nullptr)
            return false;
        if (afterStep)
            afterStep("entry");
        instance_->dispatch(effOpen);
        if (afterStep)
            afterStep("open");
        return true;
    }

    // Calls the entry with a null host callback; a null effect in return is the refusal. It also
    // answers false when no library is loaded, so it belongs between Create and Unload.
    bool RefusedInstance() override { return library_ != nullptr && library_->entry()(nullptr) == nullptr; }

    void Unload() override { library_.reset(); }

    void Resume() override
    {
        // Rate and block size go in while the plug-in is still switched off, because
        // effMainsChanged with 1 is where it prepares for processing with them.
        instance_->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        instance_->dispatch(effSetBlockSize, 0, kBlock);
        instance_->dispatch(effMainsChanged, 0, 1);
        resumed_ = true;
    }

    void ProcessBlock(bool note) override
    {
        AEffect& effect = *instance_->effect();
        if (note)
        {
            kx4::vst2::testing::MidiBlock midi;
            midi.add(0, 0x90, 60, 100);
            instance_->dispatch(effProcessEvents, 0, 0, midi.events());
        }
        // Inputs and outputs get the same number of channels, the larger of the two counts and at
        // least one. An instrument with 0 inputs and 2 outputs gets 2 of each, so every channel
        // index the plug-in declares has a buffer.
        const auto channels = static_cast<std::size_t>(std::max({effect.numInputs, effect.numOutputs, 1}));
        // Filled with zeros anew for each block, so the input is silent even if the plug-in wrote
        // into these buffers during the last one.
        buffers_.assign(channels, std::vector<float>(kBlock, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : buffers_)
            pointers.push_back(channel.data());
        std::vector<std::vector<float>> outputs(channels, std::vector<float>(kBlock, 0.0f));
        std::vector<float*> outputPointers;
        for (auto& channel : outputs)
            outputPointers.push_back(channel.data());
        effect.processReplacing(&effect, pointers.data(), outputPointers.data(), kBlock);
    }

    std::string SaveState() override
    {
        void* data = nullptr;
        // The plug-in sets `data` to memory of its own, so the bytes are copied out at once. The
        // string is built with an explicit size because a chunk is binary and may contain zero
        // bytes. No chunk gives an empty string.
        const VstIntPtr size = instance_->dispatch(effGetChunk, 0, 0, &data);
        return size > 0 && data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                           : std::string();
    }

    bool RestoreState(const std::string& state) override
    {
        // The call takes a pointer to non-const data, so the plug-in gets a copy and the caller's
        // state stays as it was.
        std::string copy = state;
        return instance_->dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data()) != 0;
    }

    void SetEachParameter() override
    {
        AEffect& effect = *instance_->effect();
        // The new value lies on the other side of the middle, so each parameter really moves, by
        // at least 0.25: 0.1 becomes 0.75, while 0.5 and 0.9 become 0.25.
        for (VstInt32 i = 0; i < effect.numParams; ++i)
            effect.setParameter(&effect, i, effect.getParameter(&effect, i) < 0.5f ? 0.75f : 0.25f);
    }

    bool ReportedSize(int& width, int& height) override
    {
        // The plug-in points this at a rectangle of its own, which is read here and not freed. A
        // nonzero answer with a null rectangle still counts as no size.
        ERect* rect = nullptr;
        if (instance_->dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }

    bool OpenEditor() override
    {
        int width = 0, height = 0;
        if (!ReportedSize(width, height))
            return false;
        // The size is asked for first, so the parent window already fits when the editor is put
        // into it.
        window_ = std::make_unique<HostWindow>(width, height);
        if (instance_->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window_->id())) == 0)
        {
            // Idle, CloseEditor and EditorWindow take a non-null window_ to mean an open editor,
            // so a refused editor must not leave one behind.
            window_.reset();
            return false;
        }
        return true;
    }

    void CloseEditor() override
    {
        if (window_ == nullptr)
            return;
        // The editor closes while its parent still exists. Destroying an X window destroys its
        // children too, which would take the editor's window away from under the plug-in.
        instance_->dispatch(effEditClose);
        window_.reset();
    }

    void Close() override
    {
        if (instance_ == nullptr || instance_->effect() == nullptr)
            return;
        // The editor goes first, then processing is switched off, and only then is the instance
        // closed. The switch-off is sent whether or not Resume was called.
        CloseEditor();
        instance_->dispatch(effMainsChanged, 0, 0);
        resumed_ = false;
        instance_->close();
    }

    void Idle() override
    {
        if (window_ != nullptr)
            instance_->dispatch(effEditIdle);
    }

    unsigned long EditorWindow() const override { return window_ != nullptr ? window_->id() : 0; }

    std::pair<int, int> ResizeByHost(int width, int height) override
    {
        // VST2 has no request for it: the host resizes its window, and the editor finds out.
        window_->Resize(width, height);
        return {width, height};
    }

private:
    std::string path_;
    // Declared before instance_ and so destroyed after it, which keeps the plug-in's code loaded
    // while the instance goes.
    std::unique_ptr<kx4::vst2::testing::Vst2Library> library_;
    std::unique_ptr<kx4::vst2::testing::Vst2Instance> instance_;
    std::unique_ptr<HostWindow> window_;
    std::vector<std::vector<float>> buffers_;
};

// ---- VST3 ---------------------------------------------------------------------------------------------------------

using namespace Steinberg;
using namespace Steinberg::Vst;

/** Counts what the plug-in tells the host's component handler. */
class CountingHandler final : public vst3_test::Uncounted<IComponentHandler>
{
public:
    explicit CountingHandler(ReportCount& reports) : reports_(reports) {}

    tresult PLUGIN_API beginEdit(ParamID) override
    {
        reports_.Begin();
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override
    {
        reports_.Change();
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override
    {
        reports_.End();
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        // The flags are a bit mask: kParamValuesChanged together with kLatencyChanged counts as
        // one reread, and kLatencyChanged alone as none. Either way the plug-in is told that the
        // request succeeded.
        if ((flags & kParamValuesChanged) != 0)
            reports_.Reread();
        return kResultOk;
    }

private:
    ReportCount& reports_;
};

/** The host's frame around the view, with the run loop whose timer gives the view its idle. */
class Frame final : public vst3_test::RunLoopFrame
{
public:
    // Counts the request whatever the view answers, then confirms the size through onSize, as a
    // VST3 host must. The session's X window is not resized here.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        ++requests;
        return view->onSize(rect);
    }
    int requests = 0;

    // Accepted but not kept: no file descriptor is watched for the view, which gets its regular
    // calls from the timer alone.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultOk; }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
    // Holds one handler, the latest registered, and ignores the interval: the session's Idle calls
    // it, so Settle sets the pace.
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        timer = handler;
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        // Only the handler in use is cleared. If A registers, then B, unregistering A leaves B
        // running.
        if (timer == handler)
            timer = nullptr;
        return kResultOk;
    }

    Linux::ITimerHandler* timer = nullptr;
};

// Holds raw interface pointers, each with a reference that Close or CloseEditor gives back. A
// non-null component_ marks the session as open.
class Vst3Session final : public Session
{
public:
    explicit Vst3Session(const char* bundle)
    {
        const std::filesystem::path path(bundle);
        // The library inside a bundle carries the bundle's name: "/p/Synth.vst3" gives
        // "/p/Synth.vst3/Contents/x86_64-linux/Synth.so". The path must not end in a slash, as its
        // stem would then be empty.
        path_ = (path / "Contents" / "x86_64-linux" / (path.stem().string() + ".so")).string();
    }
    ~Vst3Session() override { Close(); }

    bool RefusedInstance() override
    {
        const TUID unknown = {};
        FUnknown* instance = nullptr;
        // Needs the factory, so it can only answer true between Create and Close, which clears
        // factory_. An instance handed out after all is released again, so the check itself holds
        // on to nothing.
        const bool refused = factory_ != nullptr &&
                             factory_->createInstance(unknown, IComponent::iid, reinterpret_cast<void**>(&instance)) !=
                                 kResultOk;
        if (instance != nullptr)
            instance->release();
        return refused;
    }

    void Unload() override
    {
        if (library_ == nullptr)
            return;
        // ModuleExit is paired with a ModuleEntry that succeeded, and is not called when Create
        // stopped before that.
        if (entered_)
        {
            if (auto exit = reinterpret_cast<bool (*)()>(dlsym(library_, "ModuleExit")); exit != nullptr)
                exit();
            entered_ = false;
        }
        // Every interface must have been released by now: after dlclose their code may no longer
        // be mapped.
        dlclose(library_);
        library_ = nullptr;
    }

    bool Create(const std::function<void(const char*)>& afterStep) override
    {
        // RTLD_NOW resolves the library's functions at once, so a missing symbol fails here with a
        // message and not in the middle of a session. RTLD_LOCAL keeps its symbols from being used
        // to resolve those of libraries loaded later.
        library_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return false;
        }
        if (afterStep)
            afterStep("dlopen");
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library_, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(library_, "GetPluginFactory"));
        // ModuleEntry gets the library's handle and has to succeed before the factory is asked
        // for.
        if (entry == nullptr || getFactory == nullptr || !entry(library_))
            return false;
        entered_ = true;
        factory_ = getFactory();
        PClassInfo info{};
        // Takes the factory's first class, so the plug-in has to list its audio component at index
        // 0.
        if (factory_ == nullptr || factory_->getClassInfo(0, &info) != kResultOk ||
            factory_->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component_)) != kResultOk)
            return false;
        if (afterStep)
            afterStep("entry");
        if (component_->initialize(&host_) != kResultOk)
            return false;
        if (afterStep)
            afterStep("open");
        // Both interfaces are asked of the component itself, so this session hosts plug-ins whose
        // processor and controller are one object. Each successful query adds a reference, which
        // Close releases.
        component_->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor_));
        component_->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller_));
        if (processor_ == nullptr || controller_ == nullptr)
            return false;
        controller_->setComponentHandler(&handler_);
        return true;
    }

    void Resume() override
    {
        // VST3 fixes this order: the setup is given while the component is inactive, then it is
        // activated, then processing starts. Close goes back the other way.
        ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
        processor_->setupProcessing(setup);
        component_->setActive(true);
        processor_->setProcessing(true);
        resumed_ = true;
    }

    void ProcessBlock(bool note) override
    {
        // A vector of floats starts at zero, so the inputs are silent. All the buffers outlive the
        // process call below, which gets only pointers to them.
        std::vector<float> left(kBlock), right(kBlock), inLeft(kBlock), inRight(kBlock);
        float* outs[2] = {left.data(), right.data()};
        float* ins[2] = {inLeft.data(), inRight.data()};
        AudioBusBuffers output{};
        output.numChannels = 2;
        output.channelBuffers32 = outs;
        AudioBusBuffers input{};
        input.numChannels = 2;
        input.channelBuffers32 = ins;
        vst3_test::EventList events;
        vst3_test::ParameterChanges changes;
        if (note)
            events.noteOn(0, 0, 60, 0.8f);
        // An instrument without an audio input bus gets no input at all, a count of 0 and a null
        // pointer; an effect gets one silent stereo bus.
        const bool effect = component_->getBusCount(kAudio, kInput) > 0;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kBlock;
        data.numOutputs = 1;
        data.outputs = &output;
        data.numInputs = effect ? 1 : 0;
        data.inputs = effect ? &input : nullptr;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        processor_->process(data);
    }

    std::string SaveState() override
    {
        // owned() takes over the reference that `new` created without adding another, so the
        // stream is freed on return. The bytes are copied into the string before that.
        IPtr<MemoryStream> stream = owned(new MemoryStream());
        if (component_->getState(stream) != kResultOk)
            return {};
        return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }

    bool RestoreState(const std::string& state) override
    {
        IPtr<MemoryStream> stream = owned(new MemoryStream());
        int32 written = 0;
        stream->write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), &written);
        // Writing leaves the position at the end of the stream; without going back to the start,
        // setState would find nothing to read.
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        return component_->setState(stream) == kResultOk;
    }

    void SetEachParameter() override
    {
        for (int32 i = 0; i < controller_->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            // Parameters the host may not automate are left alone. The others move across the
            // middle: 0.2 becomes 0.75 and 0.5 becomes 0.25.
            if (controller_->getParameterInfo(i, info) != kResultOk || (info.flags & ParameterInfo::kCanAutomate) == 0)
                continue;
            controller_->setParamNormalized(info.id, controller_->getParamNormalized(info.id) < 0.5 ? 0.75 : 0.25);
        }
    }

    bool OpenEditor() override
    {
        view_ = controller_->createView(ViewType::kEditor);
        if (view_ == nullptr)
            return false;
        // The frame comes before attached(), since a view looks there for the run loop on which it
        // registers its timer.
        view_->setFrame(&frame_);
        int width = 0, height = 0;
        if (!ReportedSize(width, height))
            return false;
        window_ = std::make_unique<HostWindow>(width, height);
        return view_->attached(reinterpret_cast<void*>(window_->id()), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    bool ReportedSize(int& width, int& height) override
    {
        ViewRect rect{};
        if (view_ == nullptr || view_->getSize(&rect) != kResultOk)
            return false;
        width = rect.getWidth();
        height = rect.getHeight();
        return true;
    }

    void CloseEditor() override
    {
        if (view_ == nullptr)
            return;
        // The view leaves the window while that still exists, and lets go of the frame before its
        // last use here; the window goes last.
        view_->removed();
        view_->setFrame(nullptr);
        view_->release();
        view_ = nullptr;
        window_.reset();
    }

    void Close() override
    {
        if (component_ == nullptr)
            return;
        CloseEditor();
        if (resumed_)
        {
            // Undoes Resume in reverse, and only if it ran. The component is terminated before the
            // references are given back, and clearing component_ makes a second Close, such as the
            // destructor's, do nothing.
            processor_->setProcessing(false);
            component_->setActive(false);
            resumed_ = false;
        }
        component_->terminate();
        controller_->release();
        processor_->release();
        component_->release();
        factory_->release();
        factory_ = nullptr;
        component_ = nullptr;
    }

    void Idle() override
    {
        // Copied before the timer runs, so a resize the view asks for within this onTimer shows in
        // sizeRequests after the next Idle.
        sizeRequests = frame_.requests;
        if (frame_.timer != nullptr)
            frame_.timer->onTimer();
        // Any call of the host's delivers what the plug-in queued for this thread.
        if (controller_ != nullptr)
            controller_->getParamNormalized(0);
    }

    unsigned long EditorWindow() const override { return window_ != nullptr ? window_->id() : 0; }

    std::pair<int, int> ResizeByHost(int width, int height) override
    {
        ViewRect rect(0, 0, width, height);
        if (view_->canResize() != kResultTrue)
        {
            ADD_FAILURE() << "the view cannot be resized";
            return {width, height};
        }
        // The view may change the rectangle to a size it accepts. If 1000 by 500 is asked for and
        // it settles on 900 by 500, the window, the view and the result all get 900 by 500.
        EXPECT_EQ(view_->checkSizeConstraint(&rect), kResultTrue);
        window_->Resize(rect.getWidth(), rect.getHeight());
        EXPECT_EQ(view_->onSize(&rect), kResultOk);
        return {rect.getWidth(), rect.getHeight()};
    }

private:
    std::string path_;
    void* library_ = nullptr;
    bool entered_ = false;
    // The plug-in holds pointers to the host, the handler and the frame. The destructor's body
    // calls Close before any member is destroyed, so the three are still there while the plug-in
    // shuts down.
    vst3_test::HostApplication host_{u"Report Host"};
    CountingHandler handler_{reports};
    Frame frame_;
    IPluginFactory* factory_ = nullptr;
    IComponent* component_ = nullptr;
    IAudioProcessor* processor_ = nullptr;
    IEditController* controller_ = nullptr;
    IPlugView* view_ = nullptr;
    std::unique_ptr<HostWindow> window_;
};

} // namespace

std::unique_ptr<Session> MakeSession(const PlugIn& plugIn)
{
    // Set before the session exists, so the plug-in's code finds it from the moment Create loads
    // it. It replaces any earlier value and stays set for the whole process.
    setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1);
    if (plugIn.vst3)
        return std::make_unique<Vst3Session>(plugIn.path);
    return std::make_unique<Vst2Session>(plugIn.path);
}

} // namespace host_safety_test
