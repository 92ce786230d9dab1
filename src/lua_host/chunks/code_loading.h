#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <lua.hpp>

// Which code a state may load, and from where. Source text loads from anywhere a script asks; precompiled chunks
// load only from the installation's own folder (the folder of the support script and everything below it),
// through the support-script loader and the module searcher. Every other way in (loadstring, load, loadfile,
// dofile, the host's own texts) refuses a chunk header, so data that reaches a loader can never smuggle in
// bytecode, which Lua does not verify thoroughly.

namespace orx
{

// Loads source text and pushes the compiled function, as luaL_loadbuffer does. Text that starts with a chunk
// header is refused: LUA_ERRSYNTAX with "<name>: precompiled chunks load only from the installation folder".
int LoadTextChunk(lua_State* L, const char* data, std::size_t size, const char* chunkname);

// Loads source text or a precompiled chunk in the system's format. Only for code read from the installation folder.
int LoadInstalledChunk(lua_State* L, const char* data, std::size_t size, const char* chunkname);

// The state's installation folder: canonical path, no trailing slash. Set by the support-script loader.
void SetInstallationFolder(lua_State* L, const std::string& folder);
std::optional<std::string> GetInstallationFolder(lua_State* L);

// A file read whole, with the path of the file that was actually opened (links resolved, empty for standard
// input), or the step that failed ("open" or "read") and its errno.
struct FileContents
{
    std::string bytes;
    std::string realPath;
    const char* failedStep = nullptr;
    int error = 0;
};

// Reads the file at `path` (standard input for null).
FileContents ReadWholeFile(const char* path);

// True when `realPath` (a canonical path) lies inside the state's installation folder.
bool IsInInstallationFolder(lua_State* L, const std::string& realPath);

// Replaces the base library's loadstring, load, loadfile and dofile with text-only forms.
void InstallTextOnlyLoaders(lua_State* L);

// Replaces string.dump with the writer of the system's chunk format. Needs the string library open.
void InstallChunkDump(lua_State* L);

// Replaces package.loaders: the preload searcher stays; the Lua searcher becomes ours (a ".lbin" beside a ".lua"
// in the installation folder first, precompiled chunks only from there); the two C searchers and
// package.loadlib report "dynamic libraries not enabled; check your Lua installation". Needs the package library.
void InstallModuleSearchers(lua_State* L);

} // namespace orx
