#pragma once

// What the program says when its engine could not be built. The usual cause is a program started where it finds
// no scripts, straight from the build folder for instance: it then says where it looked and how it is meant to run.

#include <optional>
#include <string>

namespace orx
{

/** Where the program takes its scripts from at this moment. */
struct ScriptPlaces
{
    /** A developer build asked by the environment (ORX_LOAD_FROM_BUILD_DIRECTORY, as scripts/run sets it) to
        take its scripts from the source tree. */
    bool fromSourceTree = false;
    /** Whether the build honours that request at all: release builds run only the installed scripts. */
    bool sourceTreeAllowed = false;
    /** The installed support script, its folder expanded as the scripting host expands it. */
    std::string supportScript;
    /** Whether the support script is there, as itself or precompiled. */
    bool supportScriptFound = false;
};

/** Looks where the engine looks for its scripts. */
ScriptPlaces findScriptPlaces();

/** What the program says when it cannot start: the window's text, and the one line the terminal gets. */
struct StartFailure
{
    std::string message;
    std::string line;
};

/** Without the installed support script, and not asked to take the scripts from the source tree, the program
    cannot start: it says that its scripts were not found, the folder it looked in and the ways to run it. None
    while the scripts are there. */
std::optional<StartFailure> describeMissingScripts(const ScriptPlaces& places);

/** The reason the window gives when the engine could not be started: describeMissingScripts' message when the
    scripts are missing, otherwise that the engine could not be started. */
std::string describeEngineStartFailure(const ScriptPlaces& places);

} // namespace orx
