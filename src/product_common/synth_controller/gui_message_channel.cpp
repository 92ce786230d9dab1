/*
 * Carries byte messages between a GUI channel and Lua scripts in both directions. A script's send
 * finds the channel through the Lua registry, while an incoming message reaches the listener,
 * which calls the script's callback under the Lua lock. Registering stores raw pointers in the
 * registry and the channel, so the returned listener must live until the channel is unregistered.
 */
#include "product_common/synth_controller/gui_message_channel.h"

#include "lua_host/state/lua_calls.h"

namespace
{

constexpr char kInstanceKey[] = "OrxGUICommunicationInterfaceInstance";
constexpr char kChannelKey[] = "OrxGUICommunicationInterface";
constexpr char kListenerKey[] = "OrxGUIMessageListener";

void SetRegistry(lua_State* L, const char* key, void* pointer)
{
    // Setting a registry field to nil removes it, so a later lookup yields a null pointer.
    if (pointer != nullptr)
        lua_pushlightuserdata(L, pointer);
    else
        lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// orxGUICommunicationInterface.send(message): exactly one argument; an empty message is not sent.
int Send(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kChannelKey);
    auto* channel = static_cast<OrxGUICommunicationInterface*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // The looked-up channel is popped first, so the stack count here is the script's own argument
    // count.
    if (channel == nullptr || lua_gettop(L) != 1)
        return 0;
    std::size_t length = 0;
    // The explicit length lets messages hold zero bytes. A number is converted to its text; other
    // non-strings give null.
    const char* bytes = lua_tolstring(L, 1, &length);
    if (bytes != nullptr && length > 0)
        channel->Send(bytes, length);
    return 0;
}

constexpr luaL_Reg kGuiMessageChannelFunctions[] = {{"send", Send}, {nullptr, nullptr}};

} // namespace

void LuaGUIMessageListener::MessageReceived(const void* bytes, std::uint64_t length)
{
    if (bytes == nullptr || length == 0)
        return;
    orx::ScopedMutexLock lock(luaLock_);
    const int top = lua_gettop(L_);
    if (orx::IsLuaFunction(L_, "dispatchGUIMessage", "callbacks"))
    {
        lua_pushlstring(L_, static_cast<const char*>(bytes), length);
        orx::LuaProtectedCall(L_, 1, 0);
    }
    // Restores the stack height whatever the lookup or a failed call left behind.
    lua_settop(L_, top);
}

std::unique_ptr<LuaGUIMessageListener> RegisterGUIMessageChannel(lua_State* L, orx::MutexHandle luaLock,
                                                                 OrxGUICommunicationInterface& channel)
{
    auto listener = std::make_unique<LuaGUIMessageListener>(L, luaLock);
    SetRegistry(L, kInstanceKey, &channel);
    SetRegistry(L, kChannelKey, &channel);
    SetRegistry(L, kListenerKey, listener.get());
    channel.listener = listener.get();
    luaL_register(L, "orxGUICommunicationInterface", kGuiMessageChannelFunctions);
    // luaL_register leaves the library table on the stack.
    lua_pop(L, 1);
    return listener;
}

void UnregisterGUIMessageChannel(lua_State* L, OrxGUICommunicationInterface& channel)
{
    channel.listener = nullptr;
    if (L == nullptr)
        return;
    SetRegistry(L, kChannelKey, nullptr);
    SetRegistry(L, kListenerKey, nullptr);
}
