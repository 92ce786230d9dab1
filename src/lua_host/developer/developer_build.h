#pragma once

// Whether this build lets developers steer script loading from the environment (ORX_LOAD_FROM_BUILD_DIRECTORY,
// LUA_PATH), and the source tree they then load from. Release packages answer false and run only the installed
// scripts. The answer is fixed when the deliverable is linked: each links one of the two flavours of this unit.

namespace orx::developer
{

bool IsDeveloperBuild();

// The developer source root compiled into the build (empty in a release build).
const char* SourceRoot();

// The build tree's product folder, where the build assembles the data folders the scripts name (empty in a
// release build).
const char* DataRoot();

} // namespace orx::developer
