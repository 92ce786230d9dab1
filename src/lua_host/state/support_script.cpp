/*
 * Expands the support script's path, picks the file and runs it. RunSupportScript starts a small
 * Lua text that does the expansion and calls back into LoadInstalled, which returns the compiled
 * function for that text to call. ExpandSupportPath repeats only the expansion, so both patterns
 * must stay alike.
 */
#include "lua_host/state/support_script.h"

#include "lua_host/chunks/code_loading.h"

namespace orx
{
namespace
{

// Expands the path in Lua, where os.getenv is the scripts' own, and hands it to the native loader.
constexpr const char* kExpandAndRun = "local path, loadInstalled = ...\n"
                                      "local x = path:gsub('$%b()', function(s) return os.getenv(s:sub(3, -2)) end)\n"
                                      "loadInstalled(x)()\n";

// For "$(NAME)/x.lua" the match is "$(NAME)" and sub(3, -2) cuts out "NAME". The outer parentheses
// drop gsub's second result, the replacement count.
constexpr const char* kExpand = "local path = ...\n"
                                "return (path:gsub('$%b()', function(s) return os.getenv(s:sub(3, -2)) end))\n";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so a replacement containing the pattern is not
    // expanded again. The pattern must not be empty, as it would match at every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// loadInstalled(path): the support script's function, from the ".lbin" beside it or from the path itself.
int LoadInstalled(lua_State* L)
{
    const std::string path = luaL_checkstring(L, 1);
    std::string chosen = PrecompiledSupportPath(path);
    FileContents file = ReadWholeFile(chosen.c_str());
    if (file.failedStep != nullptr)
    {
        // The chosen name is updated too, because the chunk name below is built from it.
        chosen = path;
        file = ReadWholeFile(chosen.c_str());
    }
    if (file.failedStep != nullptr)
        return luaL_error(L, "cannot open %s", path.c_str());

    const auto slash = file.realPath.rfind('/');
    // "/a/b.lua" gives "/a"; a file directly under the root gives "/" instead of an empty string.
    if (slash != std::string::npos)
        SetInstallationFolder(L, slash == 0 ? std::string("/") : file.realPath.substr(0, slash));

    // The leading "@" marks the chunk name as a file name, so Lua's messages show the path.
    const std::string chunkname = "@" + chosen;
    if (LoadInstalledChunk(L, file.bytes.data(), file.bytes.size(), chunkname.c_str()) != 0)
        return lua_error(L);
    return 1;
}

} // namespace

std::string PrecompiledSupportPath(const std::string& supportPath)
{
    return ReplaceAll(supportPath, ".lua", ".lbin");
}

bool RunSupportScript(lua_State* L, const std::string& supportPath)
{
    const int top = lua_gettop(L);
    bool ran = false;
    if (LoadTextChunk(L, kExpandAndRun, std::char_traits<char>::length(kExpandAndRun), "=support loader") == 0)
    {
        lua_pushlstring(L, supportPath.data(), supportPath.size());
        lua_pushcfunction(L, LoadInstalled);
        // One protected call covers expansion, loading and the script's own run, so an error in
        // any of them gives false.
        ran = lua_pcall(L, 2, 0, 0) == 0;
    }
    lua_settop(L, top);
    return ran;
}

std::string ExpandSupportPath(lua_State* L, const std::string& supportPath)
{
    const int top = lua_gettop(L);
    std::string expanded = supportPath;
    if (LoadTextChunk(L, kExpand, std::char_traits<char>::length(kExpand), "=support path") == 0)
    {
        lua_pushlstring(L, supportPath.data(), supportPath.size());
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
            expanded = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return expanded;
}

} // namespace orx
