#pragma once

// The host's own scripting: a state of the Lua 5.3 that the test program carries and exports from its executable,
// as a DAW scripted in Lua 5.3 does. Plug-ins loaded into this process see those lua_* names in its global scope.

#include <string>

struct lua_State;

namespace own_lua_test
{

class HostScript
{
public:
    HostScript();
    ~HostScript();
    HostScript(const HostScript&) = delete;
    HostScript& operator=(const HostScript&) = delete;

    /** Runs a chunk that only Lua 5.3 answers as RunAnswer() says, in the same state each time; its answer, or the
        error it raised. */
    std::string Run();

    /** What the n-th Run() answers. */
    static std::string RunAnswer(int n);

private:
    lua_State* state_;
};

/** Whether lua_rawset, as the dynamic linker finds it for a library without one of its own, is this executable's. */
bool ExecutableExportsLua();

} // namespace own_lua_test
