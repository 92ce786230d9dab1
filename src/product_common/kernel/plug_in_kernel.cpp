/*
 * Builds one plug-in instance in two steps and takes it down again. Initialize makes the engine,
 * then the synth controller and its Lua state, checks that the scripts loaded and gives the state
 * to the engine. SetUpParameters then lays a parameter controller over the host's storage, plus a
 * private one for what the host does not see, and connects engine and scripts through it. Subclass
 * hooks run between these steps, so what a hook may use depends on its place in the order.
 */
#include "product_common/kernel/plug_in_kernel.h"

#include <stdexcept>

#include "core/build_variant.h"
#include "engine/synth.h"
#include "lua_host/state/build_prelude.h"
#include "lua_host/state/support_script.h"
#include "parameters/multi_parameter_storage.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "product_common/synth_controller/orx_synth_controller.h"

namespace orx
{
namespace
{

constexpr char kHostInstanceKey[] = "HostInstance";

// The scripts' host text: the build prelude, then the adapter's own prelude on the next line. Named texts stay
// values.
HostText WithBuildPrelude(const HostText& hostInitText)
{
    HostText text = hostInitText;
    text.prelude = std::string(BuildPrelude(Voltarium::GetBuildKind())) + "\n" + hostInitText.prelude;
    return text;
}

// The synth controller script defines the callbacks table; without it the scripts did not load.
bool ScriptsLoaded(lua_State* L)
{
    lua_getglobal(L, "callbacks");
    const bool loaded = lua_istable(L, -1);
    lua_pop(L, 1);
    return loaded;
}

// Why the synth controller script does not load, as Lua tells it.
std::string LoadError(lua_State* L)
{
    // Stays the answer when require succeeds, as it does when the script ran but left no callbacks
    // table, or when the error value is not text.
    std::string why = "the synth controller script defines no callbacks";
    lua_getglobal(L, "require");
    lua_pushliteral(L, "synth_controller");
    if (lua_pcall(L, 1, 0, 0) != 0)
    {
        if (const char* message = lua_tostring(L, -1))
            why = message;
        lua_pop(L, 1);
    }
    return why;
}

// Runs under lua_cpcall, which passes the library as light userdata in argument 1, so an error
// raised while registering is caught there.
int RegisterHostLibrary(lua_State* L)
{
    const auto* library = static_cast<const luaL_Reg*>(lua_touserdata(L, 1));
    luaL_register(L, "host", library);
    return 0;
}

} // namespace

PlugInKernel::PlugInKernel() : pendingSupportScriptPath_(DefaultSupportScriptPath()) {}

PlugInKernel::~PlugInKernel()
{
    // The synth controller was given raw pointers to the engine and the parameter controller, so
    // it has to go before both.
    synthController_.reset();
    DeleteEngine(engine_);
    engine_ = nullptr;
    parameters_.reset();
}

void PlugInKernel::Initialize(const luaL_Reg* hostLibrary, void* hostInstance, const HostText& hostInitText,
                              MultiParameterStorage* hostStorage)
{
    hostStorage_ = hostStorage;

    engine_ = CreateEngine();
    // The Lua state and its lock do not exist yet, so their getters still return null in this
    // hook.
    PostCreateDSP();

    HostText hostText = WithBuildPrelude(hostInitText);
    synthController_ = std::make_unique<OrxSynthController>(pendingSupportScriptPath_, hostText);
    luaLock_ = synthController_->GetLuaLock();
    {
        // Held until the post-create hook has returned, so the state is checked, filled and
        // extended without another holder of the lock getting in between.
        ScopedMutexLock lock(luaLock_);
        luaState_ = synthController_->EnsureLuaState();
        if (luaState_ == nullptr)
            throw std::runtime_error("No Lua state could be made for the plug-in.");
        if (!ScriptsLoaded(luaState_))
            throw std::runtime_error("The product scripts could not be loaded (support script " +
                                     ExpandSupportPath(luaState_, pendingSupportScriptPath_) +
                                     "): " + LoadError(luaState_));
        engine_->SpecialRequest(OrxDSPInterface::kRequestLuaState, luaState_, nullptr);

        lua_pushlightuserdata(luaState_, hostInstance);
        lua_setfield(luaState_, LUA_REGISTRYINDEX, kHostInstanceKey);
        // On failure lua_cpcall leaves one error value on the stack, which is popped; set-up then
        // carries on.
        if (hostLibrary != nullptr && lua_cpcall(luaState_, RegisterHostLibrary, const_cast<luaL_Reg*>(hostLibrary)))
            lua_pop(luaState_, 1);
        lua_settop(luaState_, 0);

        PostCreateSynthController();
    }

    // Published only after everything above succeeded. During a first Initialize, the hooks still
    // see an empty path and host text through the getters.
    supportScriptPath_ = pendingSupportScriptPath_;
    hostText_ = std::move(hostText);
}

void PlugInKernel::SetUpParameters()
{
    if (engine_ == nullptr || synthController_ == nullptr || hostStorage_ == nullptr)
        throw std::logic_error("PlugInKernel::SetUpParameters called before Initialize.");

    ScopedMutexLock lock(luaLock_);
    // With 300 parameters of which 256 are automated, the host's storage is sized to 256 and the
    // private one to 44; the controller's index 256 is then the private storage's index 0.
    const std::uint64_t all = engine_->GetNumParameters();
    const std::uint64_t automated = engine_->GetNumAutomatedParameters();
    // Both storages are sized before the controller is built, because its constructor counts their
    // parameters once and sizes its caches to that.
    hostStorage_->Resize(automated);
    // Also keeps the unsigned subtraction below from wrapping round when the engine gives a total
    // smaller than its automated count.
    if (all <= automated)
    {
        parameters_ = std::make_unique<OrxMultiParameterController>(*hostStorage_, false);
    }
    else
    {
        privateStorage_.Resize(all - automated);
        parameters_ = std::make_unique<OrxMultiParameterController>(*hostStorage_, &privateStorage_, false);
    }
    synthController_->initialize(engine_, parameters_.get());
    PostInitializeSynthController();
}

std::uint64_t PlugInKernel::GetLatency() const
{
    return engine_ != nullptr ? engine_->GetLatency() : 0;
}

const char* DefaultSupportScriptPath()
{
    return "$(PROGRAMFILES)/Orrexa/Voltarium KX-4/support.lua";
}

} // namespace orx

void ReleasePlugInKernel(orx::PlugInKernel* kernel)
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference.
    if (kernel != nullptr && kernel->references_.fetch_sub(1) == 1)
        delete kernel;
}

OrxDSPInterface* CreateEngine()
{
    return new Voltarium::Synth;
}

void DeleteEngine(OrxDSPInterface* engine)
{
    delete engine;
}
