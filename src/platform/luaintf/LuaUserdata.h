#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <lua.hpp>

namespace LuaIntf::detail
{

// A native object that lives inside a Lua userdata and is destroyed by the userdata's __gc.
class UserdataObject
{
public:
    virtual ~UserdataObject() = default;
};

// Allocates a userdata block holding one T, aligned for T, and leaves it on the stack. The block's first word
// points at the object, so code that does not know T can reach it (userdataObject) and destroy it
// (collectUserdataObject). No metatable is set: the caller sets one once T is built, so a constructor that
// throws leaves only inert memory for the collector.
template <class T, class... Args>
T* newUserdataObject(lua_State* L, Args&&... args)
{
    static_assert(std::is_base_of_v<UserdataObject, T>);
    constexpr std::size_t header = sizeof(UserdataObject*);
    constexpr std::size_t size = header + alignof(T) - 1 + sizeof(T);

    void* block = lua_newuserdata(L, size);
    auto** slot = static_cast<UserdataObject**>(block);
    *slot = nullptr;
    void* place = static_cast<char*>(block) + header;
    std::size_t space = size - header;
    place = std::align(alignof(T), sizeof(T), place, space);
    T* object = ::new (place) T(std::forward<Args>(args)...);
    *slot = object;
    return object;
}

// The object inside a block made by newUserdataObject, or null once it has been collected.
inline UserdataObject* userdataObject(void* block) noexcept
{
    return block ? *static_cast<UserdataObject**>(block) : nullptr;
}

// __gc of every such block: destroys the object exactly once.
int collectUserdataObject(lua_State* L);

// Restores the stack height it found (or was given), also when an exception leaves the scope.
class StackRestore
{
public:
    explicit StackRestore(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    // Restores to `top` instead.
    StackRestore(lua_State* L, int top) : L_(L), top_(top) {}
    ~StackRestore() { lua_settop(L_, top_); }
    StackRestore(const StackRestore&) = delete;
    StackRestore& operator=(const StackRestore&) = delete;

    int top() const noexcept { return top_; }

private:
    lua_State* L_;
    int top_;
};

} // namespace LuaIntf::detail
