#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/luaintf/LuaClassInfo.h"
#include "platform/luaintf/LuaUserdata.h"

namespace LuaIntf::detail
{

// The kit's own data for one Lua state, kept in a userdata in the state's registry and destroyed when the state
// closes: the bound classes, the state's main thread, the metatable shared by bound callables, and a token that
// tells references held by native code whether the state is still open.
class StateData final : public UserdataObject
{
public:
    // The state's data, made on first use. Throws LuaException while the state is being closed.
    static StateData& of(lua_State* L);

    StateData() = default;
    ~StateData() override;

    ClassInfo* findClass(const std::type_info& type) const;
    ClassInfo& addClass(const std::type_info& type, const char* name);
    // The bound class of `type`, or a LuaException naming the type.
    ClassInfo& requireClass(const std::type_info& type) const;

    // The main thread once seen, else null. References are kept on the main thread, which outlives coroutines.
    lua_State* mainThread() const noexcept { return main_; }

    // True while the state is open.
    std::shared_ptr<const bool> aliveToken() const { return alive_; }

    // Registry reference of the metatable (with __gc) of bound callables.
    int functorMetatable() const noexcept { return functorMetatable_; }

private:
    static StateData& create(lua_State* L);

    std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> classes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    lua_State* main_ = nullptr;
    int functorMetatable_ = -1;
};

// Readable C++ name of a type, for messages.
std::string readableTypeName(const std::type_info& type);

} // namespace LuaIntf::detail
