#pragma once

#include <string>

#include <lua.hpp>

// The developer source root chunk: points package.path at a source tree's product and shared scripts instead of
// the installed ones, so that a developer build runs the scripts being edited. Only developer builds run it.

namespace orx::developer
{

// Runs the chunk for the source tree at `devRoot` (passed to it as a value). True when it ran without error and
// its first result was true: the scripts then load from the tree and the support script is skipped.
bool RunDeveloperSourceRootChunk(lua_State* L, const std::string& devRoot);

} // namespace orx::developer
