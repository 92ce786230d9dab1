/*
 * Finds out whether the program's support script is where it should be and puts the answer into
 * words. findScriptPlaces gathers the facts into one record, and the describing functions choose
 * their words from that record, so the window's text and the terminal's line agree on the folder.
 */
#include "standalone/start_failure.h"

#include "lua_host/developer/developer_build.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/support_script.h"
#include "product_common/kernel/plug_in_kernel.h"

#include <filesystem>
#include <system_error>

namespace orx
{
namespace
{

// Has the signature lua_cpcall asks for; the 0 says that it leaves no results.
int OpenLibraries(lua_State* L)
{
    OpenLuaLibraries(L);
    return 0;
}

/** The support script's path as the engine's scripting host expands it: in a state of the same libraries, so
    that the folder named is the one really searched. */
std::string ExpandedSupportScript()
{
    const std::string path = DefaultSupportScriptPath();
    lua_State* L = luaL_newstate();
    // Without memory for a Lua state the path is used unexpanded, so there is still a folder to
    // name.
    if (L == nullptr)
        return path;
    std::string expanded = path;
    // The protected call turns a Lua error while the libraries open into a non-zero result instead
    // of a panic that ends the program; the path then stays unexpanded.
    if (lua_cpcall(L, OpenLibraries, nullptr) == 0)
        expanded = ExpandSupportPath(L, path);
    lua_close(L);
    return expanded;
}

bool IsFile(const std::string& path)
{
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // file.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

ScriptPlaces findScriptPlaces()
{
    ScriptPlaces places;
    places.sourceTreeAllowed = developer::IsDeveloperBuild();
    places.fromSourceTree = developer::SourceTreeRequested();
    places.supportScript = ExpandedSupportScript();
    // Either form is enough, the precompiled one being looked for first.
    places.supportScriptFound = IsFile(PrecompiledSupportPath(places.supportScript)) || IsFile(places.supportScript);
    return places;
}

std::optional<StartFailure> describeMissingScripts(const ScriptPlaces& places)
{
    // When the source tree was asked for, a missing installed script is no failure.
    if (places.fromSourceTree || places.supportScriptFound)
        return std::nullopt;
    const std::filesystem::path script(places.supportScript);
    const std::string folder = script.parent_path().string();
    StartFailure failure;
    failure.message = "The program could not start: its scripts were not found.\n\n"
                      "It looked for " +
                      script.filename().string() + " in the folder " + folder +
                      ", where an installed copy keeps them.\n\n";
    const std::string install = "cmake --install puts the program and its scripts in place; then start the "
                                "installed program.";
    failure.line = "The program could not start: its scripts were not found in " + folder + ".";
    // A build that does not honour the source tree is offered installation only, and naming
    // scripts/run would mislead its user.
    if (!places.sourceTreeAllowed)
    {
        failure.message += "Install it: " + install;
        failure.line += " Install it with cmake --install.";
        return failure;
    }
    const std::string run = std::string(developer::SourceRoot()) + "/scripts/run";
    failure.message += "Run it in one of two ways:\nfrom its source tree with " + run +
                       ", which builds it and starts it with the scripts of that tree,\nor installed: " + install;
    failure.line += " Start it with " + run + ", or install it with cmake --install.";
    return failure;
}

std::string describeEngineStartFailure(const ScriptPlaces& places)
{
    // Scripts that are there but fail to load have been reported on the terminal by the engine.
    if (const auto missing = describeMissingScripts(places))
        return missing->message;
    return "The synthesizer engine could not be started.";
}

} // namespace orx
