#pragma once

#include <lua.hpp>

namespace orx
{

// What the product scripts need of the file system to save a patch without losing one, which stock Lua cannot do:
//   orx.fileInfo(path) -> nil when nothing has that name; else
//       { kind = "file", "folder" or "other" (what links lead to; "other" for a link that leads nowhere),
//         id = a text naming the file links lead to, the same for every path to it (nil for a link to nothing),
//         entry = a text naming what the path's last part is itself (a link, not what it leads to),
//         writable = for a file, whether saveFile may replace it: the user's rights allow writing it, and someone
//           may (a privileged user may write any file, yet one nobody may write is kept as its owner marked it) }
//     and nil and why when the system cannot tell. Ids come from the file system's inode numbers, which some file
//     systems do not keep stable: they may tell two names of one file apart, never one file for two.
//   orx.saveFile(path, text) -> the path of the file written and the folders made for it (outermost first), or nil
//     and why not. A link at `path` is followed to the file it leads to, which is written: the link stays a link.
//     The text goes into a new temporary file in that file's folder, under a hidden name of its own (never listed as
//     a patch; made exclusively and never through a link, so a leftover or a second program saving the same patch
//     cannot meet it), which takes the replaced file's permissions and, where the user may set it, its group; it
//     is flushed to the disk through the descriptor that wrote it, then takes the file's name with one rename. On
//     a failure only the temporary file is removed. A file that is not writable (see fileInfo) is not replaced;
//     missing folders are made. The folder's new entry is not flushed yet: see syncToDisk.
//   orx.renameFile(from, to) -> the folders made for `to` (outermost first), or nil and why not. The entry `from`
//     itself (a link stays a link) takes the name `to` with one rename, replacing what has that name; missing
//     folders are made.
//   orx.syncToDisk(path) -> true once what was written to the file or folder is on the disk, or nil and why not.
//     After saveFile or renameFile the caller flushes the folders whose entries changed and the parent of each
//     folder made; one that cannot be flushed (a folder the user may write but not read) leaves the change made.
// All take absolute paths, their bytes as given: a name need not be UTF-8, where io.open and os.rename (sanitising
// their texts) would reach another file. Adds the functions to the global `orx` table.
void AddPatchFileFunctions(lua_State* L);

} // namespace orx
