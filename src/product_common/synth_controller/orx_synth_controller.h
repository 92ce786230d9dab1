#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/host_text.h"
#include "engine_interface/midi_event_list.h"
#include "engine_interface/process_time_info.h"

class OrxDSPInterface;
class OrxGUICommunicationInterface;
class OrxParameterControllerInterface;
class SynthInstance;

/** One plug-in instance's controller: its Lua state, its worker thread and the hand-over of the engine between
    the host's audio thread and the scripts. The plug-in kernel forwards the host's calls here.

    The worker thread runs the idle step every fourth 8 ms pass (or at once after a program change) from
    initialize() until the controller is destroyed. */
class OrxSynthController
{
public:
    OrxSynthController(std::string supportScriptPath, orx::HostText hostText);
    /** Suspends, tells the scripts, stops the worker by its flag and waits for it. A worker that does not end in
        time is reported and its instance left allocated, never freed under it. */
    ~OrxSynthController();

    OrxSynthController(const OrxSynthController&) = delete;
    OrxSynthController& operator=(const OrxSynthController&) = delete;

    /** The instance's Lua state, made and set up on first call. */
    lua_State* EnsureLuaState();
    /** Binds the engine, the parameter controller and the optional GUI message channel (none owned; the channel
        outlives the controller) and starts the worker thread, which delivers the channel's messages to
        callbacks.dispatchGUIMessage. Call with the Lua lock held. */
    void initialize(OrxDSPInterface* engine, OrxParameterControllerInterface* parameters,
                    OrxGUICommunicationInterface* channel = nullptr);

    /** The audio-thread step for one slice; see SynthInstance::Process. */
    std::int64_t process(MidiEventList* midi, void* reserved, float** inputs, float** outputs, std::uint64_t frames,
                         bool realtime, std::uint64_t inputCount, std::uint64_t outputCount,
                         ProcessTimeInfo* timeInfo) noexcept;

    /** Resume at the host's rate; always true. */
    bool samplingRateChanged(float sampleRate);
    void suspend();
    std::uint64_t saveState(void* buffer, std::uint64_t size);
    /** False when there is nothing to restore or the scripts' restore failed. */
    bool restoreState(const void* bytes, std::uint64_t size);
    void idle();

    orx::MutexHandle GetLuaLock() const noexcept;
    SynthInstance& GetInstance() noexcept { return *instance_; }

private:
    static void WorkerThread(void* instance);

    std::unique_ptr<SynthInstance> instance_;
    orx::ThreadHandle worker_ = nullptr;
};
