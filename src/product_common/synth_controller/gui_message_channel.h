#pragma once

#include <memory>

#include <lua.hpp>

#include "core/base_services.h"
#include "product_common/synth_controller/orx_gui_communication_interface.h"

/** The controller's listener on a GUI message channel: each message goes to callbacks.dispatchGUIMessage(bytes)
    under the instance's Lua lock; a missing callback or a script error drops it. */
class LuaGUIMessageListener final : public OrxGUIMessageListener
{
public:
    LuaGUIMessageListener(lua_State* L, orx::MutexHandle luaLock) : L_(L), luaLock_(luaLock) {}
    void MessageReceived(const void* bytes, std::uint64_t length) override;

private:
    lua_State* L_;
    orx::MutexHandle luaLock_;
};

/** Connects a channel to the scripts: stores it in the registry, makes its listener and registers the library
    orxGUICommunicationInterface (send(message)). Under the Lua lock. The caller keeps the listener until
    UnregisterGUIMessageChannel. */
std::unique_ptr<LuaGUIMessageListener> RegisterGUIMessageChannel(lua_State* L, orx::MutexHandle luaLock,
                                                                 OrxGUICommunicationInterface& channel);

/** Disconnects the channel: clears its listener and the registry entries; `send` then does nothing. Under the Lua
    lock (or once nothing else uses the state). */
void UnregisterGUIMessageChannel(lua_State* L, OrxGUICommunicationInterface& channel);
