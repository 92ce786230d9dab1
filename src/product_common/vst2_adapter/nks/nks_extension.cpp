/*
 * Switches an instance's note extension on when the host offers it, starting its timer before
 * telling the scripts.
 */
#include "product_common/vst2_adapter/nks/nks_extension.h"

#include "lua_host/state/lua_calls.h"
#include "product_common/synth_controller/orx_synth_controller.h"

namespace orx::nks
{

void NksExtension::Enable(OrxSynthController* controller)
{
    if (IsEnabled() || !sender_.HostOffersExtension())
    {
        return;
    }
    // Set before the callback runs, so that enableNKS can already send records.
    enabled_.store(true, std::memory_order_release);
    if (controller == nullptr)
    {
        return;
    }
    // Done before the Lua lock is taken: a tick locks the timer table first and Lua second, and
    // the reverse order could deadlock.
    StartNksTimer(record_, *controller);
    lua_State* L = controller->EnsureLuaState();
    const ScopedMutexLock lock(controller->GetLuaLock());
    orx::CallLuaFunction(L, "enableNKS", "callbacks");
}

} // namespace orx::nks
