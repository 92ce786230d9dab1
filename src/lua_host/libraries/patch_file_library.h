#pragma once

#include <lua.hpp>

namespace orx
{

// What the product scripts need of the file system to save a patch without losing one, which stock Lua cannot do:
//   orx.fileInfo(path) -> nil when nothing has that name; else
//       { id = a text naming the file links lead to, the same for every path to it (nil for a link to nothing) }
//     and nil and why when the system cannot tell. Ids come from the file system's inode numbers, which some file
//     systems do not keep stable: they may tell two names of one file apart, never one file for two.
//   orx.fileIdentity(path) -> what the file that links at `path` lead to is now (device, inode, size and
//     modification time in nanoseconds) as one opaque text; nil when nothing is there (a link to nothing included);
//     nil and why when the system cannot tell. Kept when a patch is opened or saved, and handed back to savePatch.
//   orx.savePatch{ intent = 'save' | 'saveAs' | 'renameAndSave', path = the name the patch is to have (save: its
//       file), from = (renameAndSave) the entry it was opened from or saved to, text = ..., replacing = the user
//       agreed to replace the patch file at `path`, identity = fileIdentity's text when it was opened or last saved,
//       changedAgreed = the user agreed to replace a file another program changed } -> always a table, never an
//     error for trouble with the file system:
//       { saved = true, path = the patch's file now (a link stays named as the link), identity = its identity now,
//         warnings = { terminal lines, printed already }, notices = { sentences for the user: an old file that
//         could not be removed, a second name that keeps the old text } }
//       { saved = false, reason = 'changed' | 'exists' | 'notAFile' | 'readOnly' | 'unreachable' | 'badName' |
//         'failed', message = a sentence for the user, path = the name concerned, asItWas = every name holds what
//         it held (false only where a failed step could not be taken back: the message says what is where) }
//     One transaction (patch_save_transaction.h): a failure leaves every name with its old text and nothing of ours
//     behind; a crash leaves each name with its old or its new text whole.
//   orx.saveFile(path, text) -> the path and an empty list (the folders made are flushed), or nil and why not: the
//     same careful save as savePatch's 'save', of any file, with no identity to compare. A link at `path` is
//     followed to the file it leads to, which is written: the link stays a link; no folder is made for a link's
//     target. A file the user may not write, or that nobody may, is not replaced.
//   orx.syncToDisk(path) -> true once what was written to the file or folder is on the disk, or nil and why not.
// All take absolute paths, their bytes as given: a name need not be UTF-8, where io.open and os.rename (sanitising
// their texts) would reach another file. Adds the functions to the global `orx` table.
void AddPatchFileFunctions(lua_State* L);

} // namespace orx
