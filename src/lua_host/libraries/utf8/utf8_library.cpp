/*
 * Builds the utf8 table for Lua and holds the argument, result and failure helpers that its native
 * functions share. Text is sanitised on the way in by CheckText and on the way out by PushText, so
 * natives work on well-formed UTF-8 without zero bytes. OpenUtf8Library registers the plain
 * functions first, then the two that need a handle environment, and last runs a Lua chunk that
 * builds on both.
 */
#include "lua_host/libraries/utf8/utf8_library.h"

#include <cerrno>
#include <cstring>

#include "lua_host/libraries/utf8/utf8_functions.h"
#include "lua_host/libraries/utf8/utf8_text.h"
#include "lua_host/state/lua_calls.h"

namespace orx
{
namespace utf8
{

std::string CheckText(lua_State* L, int index)
{
    // The size is passed along so that Sanitize decides where the text ends. The result is a copy
    // and stays valid whatever happens to the Lua value.
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, index, &size);
    return Sanitize(std::string_view(text, size));
}

std::string OptionalText(lua_State* L, int index, const char* fallback)
{
    // An explicit nil counts as absent, but a value of a wrong type still raises an error. The
    // fallback is not sanitised.
    return lua_isnoneornil(L, index) ? std::string(fallback) : CheckText(L, index);
}

void PushText(lua_State* L, std::string_view text)
{
    const std::string clean = Sanitize(text);
    lua_pushlstring(L, clean.data(), clean.size());
}

// The count of 3 is meant to be returned straight to Lua: "a.txt" with ENOENT gives nil, "a.txt:
// No such file or directory" and the number.
int PushFailure(lua_State* L, const std::string& subject, int error)
{
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", subject.c_str(), std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

int CloseHandle(lua_State* L, int (*close)(std::FILE*))
{
    auto** slot = static_cast<std::FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    const bool ok = close(*slot) != -1; // fclose gives EOF, pclose -1 on failure
    // errno is saved before later calls can change it. The slot is then emptied even after a
    // failure, because the stream is gone either way and collection must not close it again. A
    // command's non-zero exit status from pclose still counts as success.
    const int error = errno;
    *slot = nullptr;
    if (ok)
    {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

int Less(lua_State* L)
{
    const std::string a = CheckText(L, 1);
    const std::string b = CheckText(L, 2);
    lua_pushboolean(L, NaturalLess(a, b));
    return 1;
}

int Upper(lua_State* L)
{
    // The result can skip PushText: the input is already sanitised, and changing ASCII letters
    // cannot break a UTF-8 sequence.
    const std::string text = ToUpper(CheckText(L, 1));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int Lower(lua_State* L)
{
    const std::string text = ToLower(CheckText(L, 1));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

} // namespace utf8

namespace
{

// Nothing built in changes until a script calls utf8.replaceBuiltIns. The chunk reaches the
// library through the global `utf8`, so that must exist before it runs.
constexpr const char* kLuaMembers = "utf8.loadfile = function(fn)\n"
                                    "  local f, e = utf8.open(fn, 'r')\n"
                                    "  if not f then return f, e end\n"
                                    "  return loadstring(f:read('*a'))\n"
                                    "end\n"
                                    "utf8.sort = function(t) return table.sort(t, utf8.less) end\n"
                                    "utf8.replaceBuiltIns = function()\n"
                                    "  io.open = utf8.open\n"
                                    "  io.popen = utf8.popen\n"
                                    "  os.getenv = utf8.getenv\n"
                                    "  os.execute = utf8.execute\n"
                                    "  os.remove = utf8.remove\n"
                                    "  os.rename = utf8.rename\n"
                                    "  loadfile = utf8.loadfile\n"
                                    "  string.upper = utf8.upper\n"
                                    "  string.lower = utf8.lower\n"
                                    "end\n";

// Pushes `function` as a closure over a new handle environment whose __close is `close`.
void PushWithHandleEnvironment(lua_State* L, lua_CFunction function, lua_CFunction close)
{
    // Each call makes its own table, which keeps fclose for opened files apart from pclose for
    // pipes. The closure takes the table off the stack as upvalue 1, where PushFileHandle reads
    // it.
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, close);
    lua_setfield(L, -2, "__close");
    lua_pushcclosure(L, function, 1);
}

} // namespace

int OpenUtf8Library(lua_State* L)
{
    const luaL_Reg functions[] = {
        {"less", utf8::Less},     {"upper", utf8::Upper},   {"lower", utf8::Lower},
        {"dir", utf8::Dir},       {"getenv", utf8::Getenv}, {"execute", utf8::Execute},
        {"remove", utf8::Remove}, {"rename", utf8::Rename}, {"stat", utf8::Stat},
        {"chdir", utf8::Chdir},   {"pwd", utf8::Pwd},       {"launch", utf8::Launch},
        {"reveal", utf8::Reveal}, {"mkdir", utf8::Mkdir},   {"getuserdatapath", utf8::GetUserDataPath},
        {nullptr, nullptr},
    };
    // luaL_register leaves the library table on top of the stack, so each closure pushed below
    // finds it at -2.
    luaL_register(L, "utf8", functions);
    PushWithHandleEnvironment(L, utf8::Open, utf8::CloseFile);
    lua_setfield(L, -2, "open");
    PushWithHandleEnvironment(L, utf8::Popen, utf8::ClosePipe);
    lua_setfield(L, -2, "popen");

    RunLuaString(L, kLuaMembers);
    return 1;
}

} // namespace orx
