#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/state/host_text.h"
#include "parameters/multi_parameter_storage_private.h"

class MultiParameterStorage;
class OrxDSPInterface;
class OrxMultiParameterController;
class OrxSynthController;

namespace orx
{
class PlugInKernel;
}

/** Drops the caller's reference; the last one deletes the kernel. Null does nothing. Only the host adapter holds a
    reference, so its release deletes the kernel. */
void ReleasePlugInKernel(orx::PlugInKernel* kernel);

namespace orx
{

/** The host-independent core of one plug-in instance: it owns the engine, the synth controller with the instance's
    Lua state, and the parameter controller, and registers the host's Lua library. A host adapter creates one per
    instance, calls Initialize and then SetUpParameters on its main thread, and releases it at close.

    Subclasses fill the hooks; each runs on the host's main thread during Initialize or SetUpParameters. */
class PlugInKernel
{
public:
    PlugInKernel();
    /** Closes the instance (suspend, the scripts' close callback, the worker stopped, the Lua state closed, the
        engine terminated), then deletes the engine and the parameter controller. */
    virtual ~PlugInKernel();

    PlugInKernel(const PlugInKernel&) = delete;
    PlugInKernel& operator=(const PlugInKernel&) = delete;

    /** Creates the engine, the synth controller and the Lua state, hands the state to the engine, stores
        `hostInstance` as the light userdata "HostInstance" in the state's registry and registers `hostLibrary`
        (may be null) as the global table "host".

        The scripts' host text is the build prelude followed by `hostInitText`'s prelude; the named texts of
        `hostInitText` (the host's product name and the like) reach the scripts as string values only.
        `hostStorage` holds the parameters the host sees; it is not owned and must outlive the kernel.

        Throws std::runtime_error when the scripts cannot be loaded (the state has no `callbacks` table after the
        synth controller script) and whatever the post-create hook throws; the kernel is then only fit for
        deletion. */
    void Initialize(const luaL_Reg* hostLibrary, void* hostInstance, const HostText& hostInitText,
                    MultiParameterStorage* hostStorage);

    /** Sizes the storages to the engine's parameters, builds the parameter controller over them and starts the
        synth controller (the scripts' initialize callback runs, the worker thread starts). Call after
        Initialize. */
    void SetUpParameters();

    /** The engine's latency in frames, 0 without an engine. */
    std::uint64_t GetLatency() const;

    OrxDSPInterface* GetEngine() const noexcept { return engine_; }
    OrxSynthController* GetSynthController() const noexcept { return synthController_.get(); }
    OrxMultiParameterController* GetParameterController() const noexcept { return parameters_.get(); }
    lua_State* GetLuaState() const noexcept { return luaState_; }
    MutexHandle GetLuaLock() const noexcept { return luaLock_; }
    const std::string& GetSupportScriptPath() const noexcept { return supportScriptPath_; }
    /** The host text the scripts were set up with (build prelude included); the editor side sets up its state
        with the same text. */
    const HostText& GetHostText() const noexcept { return hostText_; }

    /** Where Initialize finds the support script. Set before Initialize; defaults to the product's installed
        support script. */
    void SetSupportScriptPath(std::string path) { pendingSupportScriptPath_ = std::move(path); }

protected:
    /** Right after the engine exists. */
    virtual void PostCreateDSP() {}
    /** Under the Lua lock, once the synth controller, the Lua state and the "host" library exist. */
    virtual void PostCreateSynthController() {}
    /** At the end of SetUpParameters. */
    virtual void PostInitializeSynthController() {}

private:
    friend void ::ReleasePlugInKernel(PlugInKernel* kernel);

    OrxDSPInterface* engine_ = nullptr;
    std::unique_ptr<OrxSynthController> synthController_;
    std::unique_ptr<OrxMultiParameterController> parameters_;
    lua_State* luaState_ = nullptr;
    MutexHandle luaLock_ = nullptr;
    MultiParameterStorage* hostStorage_ = nullptr;
    MultiParameterStoragePrivate privateStorage_;
    std::atomic<std::int32_t> references_{1};
    std::string pendingSupportScriptPath_;
    std::string supportScriptPath_;
    HostText hostText_;
};

/** The installed product's support script, with the program-files folder left as a token the scripting host
    expands. */
const char* DefaultSupportScriptPath();

} // namespace orx

/** A new engine, driven only through its interface. */
OrxDSPInterface* CreateEngine();
void DeleteEngine(OrxDSPInterface* engine);
