/*
 * Decides what a Lua state may compile, by looking at the first byte of the data and at the folder
 * the file came from. The loadstring, load, loadfile and dofile replacements end in LoadTextChunk,
 * which rejects the chunk signature; LuaSearchModule can reach LoadPrecompiledChunk, through
 * LoadFileBytes, when IsInInstallationFolder accepts the opened file. SetInstallationFolder must
 * have run before that, as the folder is kept per state in the registry and an unset one matches
 * nothing. The Install functions write over the standard library's entries, so the libraries must
 * be open first.
 */
#include "lua_host/chunks/code_loading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "lua_host/chunks/chunk_text.h"
#include "lua_host/chunks/precompiled_chunk.h"

namespace orx
{
namespace
{

constexpr char kChunkSignature = '\x1b';
constexpr const char* kNoDynamicLibraries = "dynamic libraries not enabled; check your Lua installation";

// Registry key of the installation folder: the address is unique in the process.
const char kInstallationFolderKey = 0;

// A loader's results: the function, or nil and the message.
int LoadResults(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    // The message is already on top, so nil goes on and then moves below it, giving the order nil,
    // message.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// Loads a file's bytes as luaL_loadfile would: a first line starting with '#' is skipped (its line still counts).
int LoadFileBytes(lua_State* L, const std::string& bytes, const char* chunkname, bool allowPrecompiled)
{
    std::string_view body = bytes;
    bool skippedLine = false;
    if (!body.empty() && body.front() == '#')
    {
        // Without a newline the whole file is that first line, and the empty rest compiles to a
        // function that does nothing.
        const auto end = body.find('\n');
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        skippedLine = true;
    }
    if (!body.empty() && body.front() == kChunkSignature)
    {
        // When precompiled code is not allowed, LoadTextChunk still gets the chunk, so the caller
        // receives its refusal message.
        return allowPrecompiled ? LoadPrecompiledChunk(L, body.data(), body.size(), chunkname)
                                : LoadTextChunk(L, body.data(), body.size(), chunkname);
    }
    if (!skippedLine)
        return LoadTextChunk(L, body.data(), body.size(), chunkname);
    const std::string text = "\n" + std::string(body);
    return LoadTextChunk(L, text.data(), text.size(), chunkname);
}

// Pushes the file's function, or a message, and returns the load status; LUA_ERRFILE when it cannot be read.
int LoadFile(lua_State* L, const char* path)
{
    const std::string chunkname = path != nullptr ? std::string("@") + path : std::string("=stdin");
    const FileContents file = ReadWholeFile(path);
    if (file.failedStep != nullptr)
    {
        // The + 1 drops the '@' or '=' mark, so "@a.lua" reads as "cannot open a.lua: ...".
        lua_pushfstring(L, "cannot %s %s: %s", file.failedStep, chunkname.c_str() + 1, std::strerror(file.error));
        return LUA_ERRFILE;
    }
    return LoadFileBytes(L, file.bytes, chunkname.c_str(), false);
}

int LuaLoadString(lua_State* L)
{
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkname = luaL_optstring(L, 2, text);
    return LoadResults(L, LoadTextChunk(L, text, size, chunkname));
}

int LuaLoad(lua_State* L)
{
    const char* chunkname = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    std::string text;
    // All pieces are joined before compiling, so the signature test sees the true first byte
    // however the reader splits its text. Nil or an empty string ends the input.
    for (;;)
    {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
            return luaL_error(L, "reader function must return a string");
        std::size_t size = 0;
        const char* piece = lua_tolstring(L, -1, &size);
        text.append(piece, size);
        lua_pop(L, 1);
        if (size == 0)
            break;
    }
    return LoadResults(L, LoadTextChunk(L, text.data(), text.size(), chunkname));
}

int LuaLoadFile(lua_State* L)
{
    const char* path = luaL_optstring(L, 1, nullptr);
    return LoadResults(L, LoadFile(L, path));
}

int LuaDoFile(lua_State* L)
{
    const char* path = luaL_optstring(L, 1, nullptr);
    // Everything above this height after the call is a result: with one argument and a file
    // returning two values the top goes from 1 to 3, and 2 is returned.
    const int base = lua_gettop(L);
    if (LoadFile(L, path) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int LuaStringDump(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // DumpPrecompiledChunk takes the function from the top of the stack, so extra arguments have
    // to go first.
    lua_settop(L, 1);
    std::string chunk;
    if (DumpPrecompiledChunk(L, chunk::AppendToString, &chunk, false) != 0)
        return luaL_error(L, "unable to dump given function");
    lua_pushlstring(L, chunk.data(), chunk.size());
    return 1;
}

// Loads a found module file, or raises the searcher's error.
int LoadModuleFile(lua_State* L, const char* module, const std::string& path, const FileContents& file)
{
    const std::string chunkname = "@" + path;
    // The permission follows the resolved path of the opened file, while messages keep the path as
    // searched.
    if (LoadFileBytes(L, file.bytes, chunkname.c_str(), IsInInstallationFolder(L, file.realPath)) != 0)
    {
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", module, path.c_str(),
                          lua_tostring(L, -1));
    }
    return 1;
}

// The Lua searcher (package.loaders[2]); upvalue 1 is the package table.
int LuaSearchModule(lua_State* L)
{
    const char* module = luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    const char* pathList = lua_tostring(L, -1);
    if (pathList == nullptr)
        return luaL_error(L, "'package.path' must be a string");

    // Dots become folders: module "a.b" with the template "./?.lua" gives "./a/b.lua", tried after
    // "./a/b.lbin".
    std::string fileName = module;
    for (char& c : fileName)
    {
        if (c == '.')
            c = '/';
    }
    std::string notFound;
    std::string_view templates = pathList;
    while (!templates.empty())
    {
        const auto end = templates.find(';');
        const std::string_view entry = templates.substr(0, end);
        templates = end == std::string_view::npos ? std::string_view() : templates.substr(end + 1);
        if (entry.empty())
            continue;

        std::string path;
        for (const char c : entry)
        {
            if (c == '?')
                path += fileName;
            else
                path += c;
        }
        // The installation may ship a module precompiled beside (or instead of) its text.
        constexpr std::string_view kText = ".lua";
        if (path.size() > kText.size() && path.compare(path.size() - kText.size(), kText.size(), kText) == 0)
        {
            const std::string precompiled = path.substr(0, path.size() - kText.size()) + ".lbin";
            const FileContents file = ReadWholeFile(precompiled.c_str());
            // A ".lbin" that is unreadable or lies outside the folder is passed over without a
            // message, and the text file gets its turn.
            if (file.failedStep == nullptr && IsInInstallationFolder(L, file.realPath))
                return LoadModuleFile(L, module, precompiled, file);
        }
        const FileContents file = ReadWholeFile(path.c_str());
        // The first readable file settles the search; if it fails to compile, an error is raised
        // and later templates are not tried.
        if (file.failedStep == nullptr)
            return LoadModuleFile(L, module, path, file);
        notFound += "\n\tno file '" + path + "'";
    }
    // A searcher that returns a string instead of a function has found nothing; require joins
    // these strings into its final error.
    lua_pushlstring(L, notFound.data(), notFound.size());
    return 1;
}

int LuaSearchNativeModule(lua_State* L)
{
    lua_pushfstring(L, "\n\t%s", kNoDynamicLibraries);
    return 1;
}

int LuaLoadLib(lua_State* L)
{
    lua_pushnil(L);
    lua_pushstring(L, kNoDynamicLibraries);
    lua_pushliteral(L, "absent");
    return 3;
}

// Sets field `name` of the global table `table` (the globals themselves for null) to `function`.
void SetFunction(lua_State* L, const char* table, const char* name, lua_CFunction function)
{
    if (table == nullptr)
    {
        lua_pushcfunction(L, function);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
        return;
    }
    lua_getfield(L, LUA_GLOBALSINDEX, table);
    if (lua_istable(L, -1))
    {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

int LoadTextChunk(lua_State* L, const char* data, std::size_t size, const char* chunkname)
{
    // luaL_loadbuffer accepts source and bytecode alike, so the test has to come before it.
    if (size > 0 && data[0] == kChunkSignature)
    {
        lua_pushfstring(L, "%s: precompiled chunks load only from the installation folder",
                        chunk::MessageName(chunkname));
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkname);
}

int LoadInstalledChunk(lua_State* L, const char* data, std::size_t size, const char* chunkname)
{
    if (size > 0 && data[0] == kChunkSignature)
        return LoadPrecompiledChunk(L, data, size, chunkname);
    return luaL_loadbuffer(L, data, size, chunkname);
}

void SetInstallationFolder(lua_State* L, const std::string& folder)
{
    // The key is an address used as light userdata, which no string key set by other code can
    // equal.
    lua_pushlightuserdata(L, const_cast<char*>(&kInstallationFolderKey));
    lua_pushlstring(L, folder.data(), folder.size());
    lua_rawset(L, LUA_REGISTRYINDEX);
}

std::optional<std::string> GetInstallationFolder(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kInstallationFolderKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::optional<std::string> folder;
    if (lua_type(L, -1) == LUA_TSTRING)
    {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        folder.emplace(text, size);
    }
    lua_pop(L, 1);
    return folder;
}

bool IsInInstallationFolder(lua_State* L, const std::string& realPath)
{
    const auto folder = GetInstallationFolder(L);
    if (!folder || folder->empty() || realPath.empty())
        return false;
    // The root folder already ends in a slash, so the general test below, which expects one after
    // the folder name, would not fit it.
    if (*folder == "/")
        return realPath.front() == '/';
    // The slash test keeps sibling names out: for "/opt/app" the path "/opt/app/x.lua" matches,
    // but "/opt/apple/x.lua" has 'l' at index 8.
    return realPath.size() > folder->size() && realPath.compare(0, folder->size(), *folder) == 0 &&
           realPath[folder->size()] == '/';
}

FileContents ReadWholeFile(const char* path)
{
    FileContents result;
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : stdin;
    if (file == nullptr)
    {
        result.failedStep = "open";
        result.error = errno;
        return result;
    }
    if (path != nullptr)
    {
        // The path of what was opened, not of what was named: a link swapped afterwards changes nothing.
        char link[64];
        std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fileno(file));
        char target[4096];
        // readlink adds no terminating zero, so its length bounds the copy. On failure realPath
        // stays empty, which IsInInstallationFolder rejects.
        const ssize_t length = readlink(link, target, sizeof(target) - 1);
        if (length > 0)
            result.realPath.assign(target, static_cast<std::size_t>(length));
    }
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        result.bytes.append(buffer, got);
    // fread returns 0 at the end and on an error alike; after an error the bytes read so far stay
    // in the result, so callers test failedStep first.
    if (std::ferror(file))
    {
        result.failedStep = "read";
        result.error = errno;
    }
    // Standard input stays open, with its end-of-file mark cleared so that a later read can try
    // again.
    if (path != nullptr)
        std::fclose(file);
    else
        std::clearerr(stdin);
    return result;
}

void InstallTextOnlyLoaders(lua_State* L)
{
    SetFunction(L, nullptr, "loadstring", LuaLoadString);
    SetFunction(L, nullptr, "load", LuaLoad);
    SetFunction(L, nullptr, "loadfile", LuaLoadFile);
    SetFunction(L, nullptr, "dofile", LuaDoFile);
}

void InstallChunkDump(lua_State* L)
{
    SetFunction(L, "string", "dump", LuaStringDump);
}

void InstallModuleSearchers(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, LuaLoadLib);
    lua_setfield(L, -2, "loadlib");

    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, -2);
        lua_pushcclosure(L, LuaSearchModule, 1);
        lua_rawseti(L, -2, 2);
        // One native searcher says it once, for the library and the all-in-one searchers alike.
        lua_pushcfunction(L, LuaSearchNativeModule);
        lua_rawseti(L, -2, 3);
        // require walks the loaders up to the first nil, so clearing slot 4 ends the list after
        // the native searcher.
        lua_pushnil(L);
        lua_rawseti(L, -2, 4);
    }
    lua_pop(L, 2);
}

} // namespace orx
