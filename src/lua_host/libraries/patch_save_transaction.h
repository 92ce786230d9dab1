#pragma once

#include "lua_host/libraries/file_system_calls.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Saving a patch file as one transaction: whatever fails, and wherever a crash stops it, no name loses its text.
// The new text is written and flushed first, under a hidden temporary name (".saving-" and twelve letters) in the
// folder of the file it becomes, made private (0600), exclusively and never through a link; then it takes its mode
// and group, and only then do names change. Each name holds its old text, or its new text whole.
//
// Save in place (P, the patch's file; F, the file P's links lead to, P itself when it is no link; D, F's folder):
//   1. F is looked at: a patch file, as it was when opened (the identity), writable. Nothing is changed.
//   2. Leftovers of ours in D older than a day are removed.
//   3. The temporary file T is written in D and flushed. A failure removes T: every name as it was.
//   4. Where a change by another program is to be asked about (an identity given, no change agreed), F is looked
//      at again: a change since step 1 removes T and answers 'changed'.
//   5. T takes F's name (without replacing anything when F was not there). The commit: a failure removes T, every
//      name as it was; after it, F holds the new text. Where a change is to be asked about, T is exchanged with F,
//      and what T's name holds then must be F as step 1 saw it: a file another program wrote meanwhile (in place or
//      by a rename) is first renamed to a ".replaced-" name K, then given its name back, and the answer is
//      'changed'. What was displaced is removed. (A file system that cannot exchange names has F looked at once more
//      and T replace it.)
//   6. D is flushed. A failure is a terminal line: the patch is saved.
// Save as (P a new name): P is looked at (nothing, a patch file or a link to one when agreed, anything else refused);
//   the missing folders on P's way are made (a failure later removes them again); then steps 2 to 6 at the file P
//   leads to, a link staying a link; where nothing was at P, T takes the name without replacing, so a file that
//   appears there meanwhile is kept and the answer is 'exists'. The folders made are flushed in their parents.
// Rename and save (A, the entry the patch was opened from; P, its new name in folder DP):
//   a file A:  1. A and P are looked at.  2. Folders for P made.  3. T written in DP with A's mode and group.
//              4. A looked at again (as F in step 4 above).  5. T takes P's name, replacing only what the user
//              agreed to replace (the commit: before it every name as it was, folders made removed).  6. A is
//              removed; a failure is a terminal line and leaves A with its old text beside the saved P.
//              7. Folders flushed. A is never renamed, so a P on another device needs nothing of its own.
//   a link A:  1. A and P are looked at; A's target is rewritten for DP when it is relative, from the real folder
//              of what it names (a ".." after a linked folder leaves the folder that link leads to, as the system
//              takes it), or the rename is refused in words.  2. Folders for P made.  3. T written in F's folder.
//              4. A new link L to F under a temporary name in DP, checked to lead to F.  5. L takes P's name, by
//              exchanging the two where something agreed is at P, which keeps that under L's name.  6. F looked at
//              again; T takes F's name as in step 5 above: the commit; a failure puts P back as it was.  7. A, and what was at P, are removed; a failure is a
//              terminal line.  8. Folders flushed. No folder is made for a link's target ('unreachable').
//   A P that leads to the patch's own file (a link to it, a second name of it) is a save in place through P.
//   Where the user agreed to replace something at P, L's name then holds that until the save is done.
// A crash at any step leaves each name with its old or its new text whole. What else it leaves lies under a
// ".saving-" name: the save's own, or what a name held that holds its new text now (the text the user replaced),
// which a later save into its folder removes once it is a day old; or under a ".replaced-" name, a file another
// program wrote that the save displaced, which no save removes. A save that fails and cannot take a step
// back (a disk gone bad) says in its message what is where.

namespace orx::patch_save
{

/** Why a patch was not saved; `none` when it was. */
enum class SaveRefusal
{
    none,
    changed,     // another program changed the file since it was opened; nothing written
    exists,      // a patch file other than the patch's own is at the new name, and replacing was not agreed
    notAFile,    // a folder, a link to nothing, a FIFO, a socket or a device is at the new name
    readOnly,    // the user may not replace the file (or nobody may)
    unreachable, // a link leads into a folder that does not exist
    badName,     // a name written would hold a control character, or be hidden
    failed,      // a system call failed; every name holds what it held, unless the outcome says otherwise
};

/** What the user agreed to, and what the patch's file was when it was opened or last saved. */
struct SaveTerms
{
    bool replacingAgreed = false;        // to replace the patch file at the new name
    bool changedAgreed = false;          // to replace a file that another program changed
    std::optional<std::string> identity; // FileIdentity's text then; none for a patch that has no file yet
};

struct SaveOutcome
{
    SaveRefusal refusal = SaveRefusal::none;
    int error = 0;                     // failed: the system's error number
    std::string message;               // for the user, naming the file as the program shows it; empty when saved
    std::string path;                  // saved: the patch's file now (a link stays named as the link); else the
                                       // name concerned
    std::string identity;              // saved: the saved file's identity
    std::vector<std::string> warnings; // terminal lines: what did not hold and does not undo the save
    std::vector<std::string> notices;  // saved: sentences for the user about what the save left otherwise than asked
                                       // (an old file that could not be removed, a second name with the old text)
    bool asItWas = true; // not saved: every name holds what it held; else the message says what does not, and where
                         // a file it displaced lies

    bool saved() const { return refusal == SaveRefusal::none; }
};

/** Writes the patch's own file `path` (through its links); a file that is gone since is written anew.
    `terms.replacingAgreed` has no use here: the patch's own file is always replaced. */
SaveOutcome SaveInPlace(FileSystemCalls& calls, const std::string& path, std::string_view text, const SaveTerms& terms);

/** Writes the patch under the name `path` the user chose. */
SaveOutcome SaveAs(FileSystemCalls& calls, const std::string& path, std::string_view text, const SaveTerms& terms);

/** Gives the patch opened from the entry `from` the name `path`, with the new text: `from` is gone afterwards (a
    link leaves a link at `path` that leads to the file `from` led to), unless `path` leads to the same file. */
SaveOutcome RenameAndSave(FileSystemCalls& calls, const std::string& from, const std::string& path,
                          std::string_view text, const SaveTerms& terms);

/** What the file that links at `path` lead to is now, as an opaque text (device, inode, size and modification time
    in nanoseconds); none when nothing is there (a link to nothing included). `error` is set, and none answered,
    when the system cannot tell. */
std::optional<std::string> FileIdentity(FileSystemCalls& calls, const std::string& path, int& error);

/** Makes the folder and its missing parents, by the path's bytes; `made` gets those made, outermost first. 0, or the
    error number. */
int MakeFolders(FileSystemCalls& calls, const std::string& folder, std::vector<std::string>& made);

} // namespace orx::patch_save
