#include "lua_host/gui/component/lua_component.h"

#include "lua_host/gui/component/component_sets.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/lua_gui_registry.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/lua_state.h"
#include "platform/os/os_log.h"

// The end of a component: the scripts are told, the registry forgets it, a state of its own is closed. Also the
// deferred release that keeps a component alive while its state's scripts run a nested loop.

namespace orx
{
namespace
{

using lua_component_detail::PushCallback;

bool RegistryNames(lua_State* L, const char* key, const void* component)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    const bool names = lua_islightuserdata(L, -1) && lua_touserdata(L, -1) == component;
    lua_pop(L, 1);
    return names;
}

void ClearRegistryEntry(lua_State* L, const char* key)
{
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

} // namespace

LuaComponent::~LuaComponent()
{
    const MutexHandle lock = luaLock_;
    MutexLock(lock);

    lua_State* L = luaState_;
    bool isMain = false;
    if (L != nullptr)
    {
        isMain = RegistryNames(L, lua_gui_registry::kMainComponent, this);
        const int top = lua_gettop(L);
        if (PushCallback(L, "onComponentDeleted"))
        {
            lua_pushlightuserdata(L, this);
            lua_pcall(L, 1, 0, 0);
        }
        lua_settop(L, top);
    }

    stopTimer();

    if (ownsState_)
    {
        if (singleLineField_.field != nullptr && singleLineField_.stopEditing)
            singleLineField_.stopEditing();
        if (!pendingRelease_)
        {
            const auto saved = lua_component_detail::SavedCurrentComponent::Read(L);
            lua_component_detail::SetCurrentComponent(L, this);
            const int top = lua_gettop(L);
            if (PushCallback(L, "willClose") && lua_pcall(L, 0, 0, 0) != 0)
                kx4::os::LogTextToOutput("Error calling callbacks.willClose: %s",
                                               lua_component_detail::ErrorText(L));
            lua_settop(L, top);
            saved.Restore(L);
        }
    }

    if (L != nullptr)
    {
        const auto saved = lua_component_detail::SavedCurrentComponent::Read(L);
        if (isMain)
        {
            ClearRegistryEntry(L, lua_gui_registry::kMainComponent);
            lua_component_detail::SetCurrentComponent(L, this);
            CallLuaFunction(L, "kx4CloseModalWindows", "callbacks");
            if (!ownsState_)
                CallLuaFunction(L, "willCloseGUI", "callbacks");
            CallLuaFunction(L, "kx4CloseModalWindows", "callbacks");
            saved.Restore(L);
        }
        // Whatever way the current component came to name this one, it must not outlive it.
        if (RegistryNames(L, lua_gui_registry::kCurrentComponent, this))
            ClearRegistryEntry(L, lua_gui_registry::kCurrentComponent);
    }

    // After the scripts have let go of them, while the state their raw components report to is still open.
    scriptMade_.DeleteAll();

    if (ownsState_)
    {
        CloseLuaState(L);
        luaState_ = nullptr;
    }
    lua_component_sets::MarkDeleted(this);

    MutexUnlock(lock);
    if (ownsState_)
        MutexDelete(lock);
    luaLock_ = nullptr;
}

bool LuaComponent::IsStateInScriptCall() const
{
    if (luaState_ == nullptr)
        return scriptCallDepth_ > 0;
    for (const auto* component : lua_component_sets::LiveComponents())
        if (component->luaState_ == luaState_ && component->scriptCallDepth_ > 0)
            return true;
    return false;
}

void LuaComponent::SetPendingRelease(PendingRelease release)
{
    pendingRelease_ = release;
    if (pendingRelease_ && !pendingReleasePosted_ && !IsStateInScriptCall())
        PostPendingRelease();
}

void LuaComponent::EndOfScriptCall()
{
    // The last script call of the state has unwound: releases that waited for it may go now.
    if (IsStateInScriptCall())
        return;
    for (auto* component : lua_component_sets::LiveComponents())
        if (component->luaState_ == luaState_ && component->pendingRelease_ && !component->pendingReleasePosted_)
            component->PostPendingRelease();
}

void LuaComponent::PostPendingRelease()
{
    pendingReleasePosted_ = true;
    const void* address = this;
    juce::MessageManager::callAsync([address] {
        if (!lua_component_sets::IsLive(address))
            return;
        auto* component = static_cast<LuaComponent*>(const_cast<void*>(address));
        component->pendingReleasePosted_ = false;
        // A loop that started after the post keeps the release waiting for its own unwinding.
        if (!component->pendingRelease_ || component->IsStateInScriptCall())
            return;
        // The release stays set while it runs, so that the destruction it causes knows it was deferred.
        const auto release = component->pendingRelease_;
        release.function(release.argument);
        if (lua_component_sets::IsLive(address))
            component->pendingRelease_ = {};
    });
}

} // namespace orx
