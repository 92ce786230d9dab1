#pragma once

#include <lua.hpp>

namespace orx
{

// What the product scripts need of the file system to keep patches in folders, which stock Lua cannot do:
//   orx.listFiles(folder, wildcard) -> the names (not paths) of the plain files in the folder that match the
//     wildcard ("*.llon") whatever the case of their letters, sorted as the Save dialog's file list sorts them
//     (compareFileNamesAsListed, file_name_order.h); an empty list for a folder that does not exist.
//   orx.listFolder(folder, wildcard) -> one look into the folder, for browsing a tree of them:
//       { files = { names of the plain files that match, sorted as listFiles sorts, and of the links to nothing
//                   that match (a patch file whose file is gone is a patch a user looks for) },
//         missing = { the names of `files` that are links to nothing },
//         folders = { names of the folders in it, sorted the same way },
//         unreadable = { { name = ..., why = ... } for each entry that could not be looked at (a link to itself),
//                        sorted the same way },
//         id = a text naming the folder itself, the same for every path that leads to it }
//     An empty listing for a folder that does not exist; nil and why not for one that cannot be read. Hidden
//     entries (names starting with a dot) are left out, as listFiles leaves them; links are followed.
//   orx.createFolder(path) -> true, or nil and why not; the folder and any missing parents are made, by the path's
//     bytes (a name need not be UTF-8), as a save makes them (patch_save_transaction.h).
//   orx.readFile(path) -> the file's bytes, or nil and why not (the system's text, without the path; for a link to
//     nothing, that the file it links to is missing, named). The path's bytes go to the system as they are,
//     nothing expanded: a name listFolder gave opens even when it is not UTF-8, which io.open (sanitising its
//     texts) cannot do.
//   orx.displacedFiles(folder) -> { { path = ..., modified = seconds since 1970 } } for each file of the user's
//     named ".replaced-" and twelve letters in the folder and the folders below it (links not followed): what a
//     save put aside that another program had written and could not give its name back (patch_save_transaction.h).
//     Oldest first; nil and why for a path that is not absolute.
//   orx.removeDisplacedFile(path) -> true, or nil and why not: only such a file, never through a link.
//   orx.shownText(text) -> the text as the program shows it, U+FFFD for each byte that is not part of a UTF-8
//     character (shown_text.h).
// The others take absolute paths as given, a leading "~" expanded as juce::File expands it (the home folder, or a named
// user's): nothing is run through a shell. Adds the functions to the global `orx` table, and those of
// patch_file_library.h.
int OpenPatchFolderLibrary(lua_State* L);

} // namespace orx
