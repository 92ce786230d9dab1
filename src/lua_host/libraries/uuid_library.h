#pragma once

#include <array>
#include <string>

#include <lua.hpp>

namespace orx
{

// The uuid library: uuid.generate() gives a random (version 4) UUID in lower-case canonical form. Registers the
// global `uuid` and package.loaded.uuid; returns the table. (uuid.generateHex is defined in Lua at set-up.)
int OpenUuidLibrary(lua_State* L);

// A new version-4 UUID from the system's secure random source, e.g. "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b".
std::string GenerateUuidText();

} // namespace orx
