#pragma once

// Whether this build lets developers steer script loading from the environment (ORX_LOAD_FROM_BUILD_DIRECTORY,
// LUA_PATH), and the source tree they then load from. Release packages answer false and run only the installed
// scripts. The answer is fixed when the deliverable is linked: each links one of the two flavours of this unit.

namespace orx::developer
{

bool IsDeveloperBuild();

// The developer source root compiled into the build (empty in a release build).
const char* SourceRoot();

// Whether this is a developer build whose environment asks for the scripts of the source tree
// (ORX_LOAD_FROM_BUILD_DIRECTORY set and not empty, as scripts/run sets it).
bool SourceTreeRequested();

// The build tree's product folder, where the build assembles the data folders the scripts name (empty in a
// release build).
const char* DataRoot();

} // namespace orx::developer
