#include "lua_host/state/lua_libraries.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/standalone_flag.h"
#include "lua_host/chunks/code_loading.h"
#include "lua_host/developer/developer_build.h"
#include "lua_host/libraries/crypto/crypto_library.h"
#include "lua_host/libraries/orx_library.h"
#include "lua_host/libraries/patch_folder_library.h"
#include "lua_host/libraries/utf8/utf8_library.h"
#include "lua_host/libraries/uuid_library.h"
#include "lua_host/libraries/zlib/zlib_library.h"
#include "lua_host/state/lua_calls.h"
#include "lua_host/state/utility_globals.h"

// Entry points of LuaSocket's static cores (C linkage).
extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace
{

// Calls `opener` through Lua with `name` as its one argument, keeping no result.
void CallOpener(lua_State* L, lua_CFunction opener, const char* name)
{
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// package.path as stock Lua sets it, except that the environment's LUA_PATH counts only in developer builds.
std::string PackagePath()
{
    const char* fromEnvironment = orx::developer::IsDeveloperBuild() ? std::getenv("LUA_PATH") : nullptr;
    if (fromEnvironment == nullptr)
        return orx::kDefaultPackagePath;
    // ";;" stands for the default, as in stock Lua.
    std::string path = fromEnvironment;
    for (std::size_t at = path.find(";;"); at != std::string::npos; at = path.find(";;", at))
    {
        const std::string replacement = std::string(";") + orx::kDefaultPackagePath + ";";
        path.replace(at, 2, replacement);
        at += replacement.size();
    }
    return path;
}

int OpenBase(lua_State* L)
{
    CallOpener(L, luaopen_base, "");
    lua_pushcfunction(L, orx::LuaFlushingPrint);
    lua_setfield(L, LUA_GLOBALSINDEX, "print");
    orx::InstallTextOnlyLoaders(L);
    return 0;
}

int OpenPackage(lua_State* L)
{
    CallOpener(L, luaopen_package, LUA_LOADLIBNAME);
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);
    const std::string path = PackagePath();
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
    orx::InstallModuleSearchers(L);
    return 0;
}

int PopenNotSupported(lua_State* L)
{
    return luaL_error(L, "'popen' not supported");
}

// Opens the standard library `name` with `replacement` in place of its function `field`.
void OpenReplacing(lua_State* L, lua_CFunction opener, const char* name, const char* field,
                   lua_CFunction replacement)
{
    CallOpener(L, opener, name);
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    lua_pushcfunction(L, replacement);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

int OpenIo(lua_State* L)
{
    OpenReplacing(L, luaopen_io, LUA_IOLIBNAME, "popen", PopenNotSupported);
    return 0;
}

int OpenString(lua_State* L)
{
    CallOpener(L, luaopen_string, LUA_STRLIBNAME);
    orx::InstallChunkDump(L);
    return 0;
}

// os.setlocale without the process: Lua here works in the "C" locale whatever the host's, so a query and the names
// of that locale ("" asks for the environment's choice, which for this Lua is "C" too) answer "C", and any other
// locale is one that cannot be set, which stock Lua answers with nil.
int SetLocaleWithoutProcess(lua_State* L)
{
    static const char* const categories[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
    const char* name = luaL_optstring(L, 1, nullptr);
    luaL_checkoption(L, 2, "all", categories);
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || name[0] == '\0')
        lua_pushliteral(L, "C");
    else
        lua_pushnil(L);
    return 1;
}

// os.exit ends the whole process: in a plug-in, its host's.
int ExitInTheStandaloneOnly(lua_State* L)
{
    if (!Voltarium::IsStandaloneFlagSet())
        return luaL_error(L, "os.exit: a plug-in does not end its host's process");
    std::exit(luaL_optint(L, 1, EXIT_SUCCESS));
}

int OpenOs(lua_State* L)
{
    OpenReplacing(L, luaopen_os, LUA_OSLIBNAME, "setlocale", SetLocaleWithoutProcess);
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
    lua_pushcfunction(L, ExitInTheStandaloneOnly);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);
    return 0;
}

// Opens a library whose opener leaves its table on the stack, and makes that table the global `name`.
void OpenAsGlobal(lua_State* L, lua_CFunction opener, const char* name)
{
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

} // namespace

int luaopen_liborx_mime_core(lua_State* L)
{
    return luaopen_mime_core(L);
}

void OpenLuaLibraries(lua_State* L)
{
    CallOpener(L, OpenBase, "");
    CallOpener(L, OpenPackage, LUA_LOADLIBNAME);
    CallOpener(L, luaopen_table, LUA_TABLIBNAME);
    CallOpener(L, OpenIo, LUA_IOLIBNAME);
    CallOpener(L, OpenOs, LUA_OSLIBNAME);
    CallOpener(L, OpenString, LUA_STRLIBNAME);
    CallOpener(L, luaopen_math, LUA_MATHLIBNAME);
    CallOpener(L, luaopen_debug, LUA_DBLIBNAME);
    CallOpener(L, InitLuaEnvironment, "liborx");
}

int InitLuaEnvironment(lua_State* L)
{
    orx::RegisterUtilityGlobals(L);

    CallOpener(L, orx::OpenUtf8Library, "utf8");
    orx::RunLuaString(L, "utf8.replaceBuiltIns()");

    CallOpener(L, orx::OpenCryptoLibrary, "crypto");
    CallOpener(L, orx::OpenZlibLibrary, "zlib");
    CallOpener(L, orx::OpenOrxLibrary, "orx");
    CallOpener(L, orx::OpenPatchFolderLibrary, "orx");
    CallOpener(L, orx::OpenUuidLibrary, "uuid");
    orx::RunLuaString(L, "function uuid.generateHex() local u = uuid.generate():gsub('%-', ''); return u; end");

    OpenAsGlobal(L, luaopen_socket_core, "socket");
    OpenAsGlobal(L, luaopen_liborx_mime_core, "mime");

    orx::RegisterDebugPrint(L);
    orx::RegisterBuildGlobals(L);

    orx::RunLuaString(
        L, "liborx = { utf8 = utf8, crypto = crypto, zlib = zlib, uuid = uuid, socket = socket, mime = mime }");
    orx::RunLuaString(L, "package.loaded['liborx.utf8'] = utf8\n"
                         "package.loaded['liborx.crypto'] = crypto\n"
                         "package.loaded['liborx.zlib'] = zlib\n"
                         "package.loaded['liborx.uuid'] = uuid\n"
                         "package.loaded['liborx.socket.core'] = socket\n"
                         "package.loaded['liborx.mime.core'] = mime\n"
                         "package.loaded.socket = nil\n"
                         "package.loaded.mime = nil\n");
    return 0;
}
