/*
 * Keeps one Lua state open and runs the same chunk in it each time; the chunk's global counter
 * makes every answer depend on the earlier runs. A separate check asks the dynamic linker whose
 * lua_rawset it finds.
 */
#include "host_script.h"

#include <lua5.3/lua.hpp>

#include <dlfcn.h>

namespace own_lua_test
{

namespace
{

// Integer division, bitwise operators, math.type and string.pack are 5.3's; the global counts the runs.
constexpr const char* kChunk = R"(
runs = (runs or 0) + 1
return string.format("%s %d %d %s %d %d", _VERSION, 7 // 2, 0xF0 | 0x0F, math.type(3), #string.pack("i4", 1), runs)
)";

} // namespace

HostScript::HostScript() : state_(luaL_newstate())
{
    luaL_openlibs(state_);
}

HostScript::~HostScript()
{
    lua_close(state_);
}

std::string HostScript::Run()
{
    const int status = luaL_dostring(state_, kChunk);
    // Copied before the stack is cleared, since Lua may collect the string once it is popped.
    std::string answer = lua_tostring(state_, -1) != nullptr ? lua_tostring(state_, -1) : "(no text)";
    lua_settop(state_, 0);
    return status == LUA_OK ? answer : "error: " + answer;
}

std::string HostScript::RunAnswer(int n)
{
    return "Lua 5.3 3 255 integer 4 " + std::to_string(n);
}

bool ExecutableExportsLua()
{
    // Equal load addresses show that the symbol's definer is the module holding this function.
    void* found = dlsym(RTLD_DEFAULT, "lua_rawset");
    Dl_info definer{};
    Dl_info program{};
    return found == reinterpret_cast<void*>(&lua_rawset) && dladdr(found, &definer) != 0 &&
           dladdr(reinterpret_cast<void*>(&ExecutableExportsLua), &program) != 0 &&
           definer.dli_fbase == program.dli_fbase;
}

} // namespace own_lua_test
