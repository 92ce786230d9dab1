#include "lua_host/libraries/utf8/utf8_functions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/standalone_flag.h"
#include "lua_host/libraries/utf8/command_line.h"
#include "lua_host/libraries/utf8/process_spawn.h"
#include "platform/os/os_log.h"

namespace orx::utf8
{
namespace
{

// A plug-in shares its host's process: a command it ran would be a child of the host's, started on whatever thread
// the script runs on. Only the standalone program runs commands.
bool RunsCommands()
{
    return Voltarium::IsStandaloneFlagSet();
}

constexpr const char* kNoCommandsInAHost = "a plug-in starts no process in its host";

} // namespace

int Popen(lua_State* L)
{
    // The one function that runs a shell, as its callers expect: they pass pipelines and redirections.
    const std::string command = CheckText(L, 1);
    const std::string mode = OptionalText(L, 2, "r");
    if (!RunsCommands())
    {
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", command.c_str(), kNoCommandsInAHost);
        lua_pushinteger(L, EPERM);
        return 3;
    }
    std::FILE** slot = PushFileHandle(L);
    if (mode != "r" && mode != "w")
        return PushFailure(L, command, EINVAL);
    *slot = ::popen(command.c_str(), mode.c_str());
    if (*slot == nullptr)
        return PushFailure(L, command, errno);
    return 1;
}

int ClosePipe(lua_State* L)
{
    return CloseHandle(L, [](std::FILE* file) { return ::pclose(file); });
}

int Execute(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
        return 0;
    const std::string commandLine = CheckText(L, 1);
    if (!RunsCommands())
    {
        kx4::os::LogText("utf8.execute: %s.\n%s\n", kNoCommandsInAHost, commandLine.c_str());
        lua_pushnil(L);
        lua_pushinteger(L, EPERM);
        return 2;
    }
    // The hidden flag has no meaning without console windows.
    pid_t child = 0;
    if (const int error = SpawnProgram(SplitCommandLine(commandLine), child); error != 0)
    {
        kx4::os::LogText("CreateProcessW failed.\n%s\n", commandLine.c_str());
        lua_pushnil(L);
        lua_pushinteger(L, error);
        return 2;
    }
    const int code = WaitForExitCode(child);
    if (code < 0)
        lua_pushnil(L);
    else
        lua_pushinteger(L, code);
    return 1;
}

} // namespace orx::utf8
