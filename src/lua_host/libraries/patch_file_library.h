#pragma once

#include <lua.hpp>

namespace orx
{

// What the product scripts need of the file system to save a patch without losing one, which stock Lua cannot do:
//   orx.fileInfo(path) -> nil when nothing has that name; else
//       { kind = "file", "folder" or "other" (what links lead to; "other" for a link that leads nowhere),
//         id = a text naming the file links lead to, the same for every path to it (nil for a link to nothing),
//         entry = a text naming what the path's last part is itself (a link, not what it leads to) }
//     and nil and why when the system cannot tell.
//   orx.syncToDisk(path) -> true once what was written to the file or folder is on the disk, or nil and why not.
//   orx.writeFile(path, text) -> true once the file holds the text (made, or emptied first), or nil and why not.
//   orx.renameFile(from, to) -> true, or nil and why not; a file at `to` is replaced.
//   orx.removeFile(path) -> true, or nil and why not.
// All take absolute paths, their bytes as given: a name need not be UTF-8, where io.open, os.rename and os.remove
// (sanitising their texts) would reach another file. Adds the functions to the global `orx` table.
void AddPatchFileFunctions(lua_State* L);

} // namespace orx
