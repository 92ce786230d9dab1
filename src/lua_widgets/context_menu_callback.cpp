/*
 * Carries a menu's result back into Lua when the menu closes, and releases the script's function
 * under the Lua lock whether or not it was called. The destructor covers a menu that never
 * reported a result.
 */
#include "lua_widgets/context_menu_callback.h"

#include <cstdio>
#include <utility>

#include "lua_host/gui/component/lua_component.h"
#include "lua_widgets/optional_lua_lock.h"
#include "platform/os/os_log.h"

namespace orx::ui
{

// The flag is read from the callback member, so that member must stay declared before it.
ContextMenuCallback::ContextMenuCallback(LuaComponent& component_, LuaIntf::LuaRef callback_,
                                         std::shared_ptr<ContextMenuLook> look_)
    : component(&component_), luaLock(component_.GetLuaLock()), callback(std::move(callback_)),
      callbackIsFunction(callback.isFunction()), look(std::move(look_))
{}

ContextMenuCallback::~ContextMenuCallback()
{
    ReleaseCallback();
}

void ContextMenuCallback::ReleaseCallback()
{
    // A closed state has nothing to release, and its lock may be gone with it.
    if (!callback.isValid())
        return;
    const OptionalLuaLock lock(luaLock);
    callback = LuaIntf::LuaRef();
}

void ContextMenuCallback::modalStateFinished(int result)
{
    if (!callbackIsFunction || !callback.isValid())
        return;
    {
        const OptionalLuaLock lock(luaLock);
        // Checked under the lock, just before the call.
        if (component != nullptr && callback.isFunction())
        {
            try
            {
                callback.call(result);
            }
            catch (const LuaIntf::LuaException& error)
            {
                kx4::os::LogText("Error in menu callback:\n%s\n", error.what());
            }
        }
        // Runs after a failed or skipped call too, while the lock is still held.
        callback = LuaIntf::LuaRef();
    }
}

} // namespace orx::ui
