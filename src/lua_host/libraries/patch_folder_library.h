#pragma once

#include <lua.hpp>

namespace orx
{

// What the product scripts need of the file system to keep patches in folders, which stock Lua cannot do:
//   orx.listFiles(folder, wildcard) -> the names (not paths) of the plain files in the folder that match the
//     wildcard ("*.llon"), sorted case-blind; an empty list for a folder that does not exist.
//   orx.createFolder(path) -> true, or nil and why not; the folder and any missing parents are made.
// Both take paths as given: nothing is run through a shell. Adds the functions to the global `orx` table.
int OpenPatchFolderLibrary(lua_State* L);

} // namespace orx
