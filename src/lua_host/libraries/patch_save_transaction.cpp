/*
 * Saves a patch's text so that a save stopped by a refusal or an error is taken back, as far as
 * that can be done. A Transaction first looks at the names, follows links and refuses what it may
 * not write. It then writes the text to a temporary file in the folder of the final file, looks
 * once more for another program's change, and gives the file its name by a rename, which is the
 * commit. Until that point the step base class records what was made; finish() passes the outcome
 * to end(), which undoes the record or clears up after a success. Flushing folders and removing
 * old entries come after the commit, where trouble turns into warnings or notices.
 */
#include "lua_host/libraries/patch_save_transaction.h"

#include "lua_host/libraries/patch_save_steps.h"
#include "platform/os/os_error_text.h"
#include "platform/os/os_path_parts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace orx::patch_save
{

using kx4::os::ErrorText;
using kx4::os::FolderOf;
using kx4::os::NameOf;

namespace
{

/** Whether the identity is one of this very file (as it may have been before a change). */
bool IdentityNames(const std::string& identity, const struct stat& info)
{
    // IdentityOf() gives device:inode:size:time, and the part up to and including the second colon
    // is compared. For "2049:77:512:1700.000000000" that is "2049:77:", eight characters, so a
    // changed size or time still matches. The colon at the end keeps inode 77 from matching 771.
    // An empty identity matches nothing.
    const std::string file = IdentityOf(info);
    const std::size_t idEnd = file.find(':', file.find(':') + 1) + 1;
    return identity.compare(0, idEnd, file, 0, idEnd) == 0;
}

bool HasControlCharacter(const std::string& name)
{
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there
    // and count as less than 0x20.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

/** The parts of an absolute path, "." left out and ".." taking the part before it (as it does in a path with no
    link in it). */
std::vector<std::string> PartsOf(const std::string& path)
{
    std::vector<std::string> parts;
    // Without a further slash, find() gives npos, which min() turns into the size; start then
    // becomes size + 1 and ends the loop. "/a/../b" gives an empty part, "a", ".." and "b", which
    // leaves just "b".
    for (std::size_t start = 0; start <= path.size();)
    {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..")
        {
            // At the root there is nothing to take back, so "/../a" is the same as "/a".
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

/** A relative link target that leads from the folder to the file, both absolute and free of links. */
std::string RelativeTarget(const std::string& folder, const std::string& file)
{
    const std::vector<std::string> from = PartsOf(folder), to = PartsOf(file);
    std::size_t common = 0;
    // The "common + 1" keeps the file's own name out of the shared part, so the result is not
    // empty even where the folder has the same parts as the file. From /p/b/c to /p/lib/f one part
    // is shared: two "../" for b and c, then "lib/f".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    std::string text;
    for (std::size_t i = common; i < from.size(); ++i)
        text += "../";
    for (std::size_t i = common; i < to.size(); ++i)
        text += to[i] + (i + 1 < to.size() ? "/" : "");
    return text;
}

/** What stands at a name where a patch file should, for a message. */
std::string KindOf(const struct stat& entry, bool leadsSomewhere, const struct stat& target)
{
    // `target` counts only for a link that leads somewhere; for a link to nothing its content is
    // not looked at.
    const bool link = S_ISLNK(entry.st_mode);
    if (link && !leadsSomewhere)
        return "A link to nothing";
    const mode_t mode = link ? target.st_mode : entry.st_mode;
    const std::string what = S_ISDIR(mode)                    ? "folder"
                             : S_ISFIFO(mode)                 ? "named pipe"
                             : S_ISSOCK(mode)                 ? "socket"
                             : S_ISCHR(mode) || S_ISBLK(mode) ? "device"
                                                              : "file of another kind";
    return link ? "A link to a " + what : "A " + what;
}

SaveOutcome Refused(SaveRefusal refusal, std::string message, const std::string& path)
{
    SaveOutcome outcome;
    outcome.refusal = refusal;
    outcome.message = std::move(message);
    outcome.path = path;
    return outcome;
}

SaveOutcome Failed(const std::string& path, int error)
{
    // The message shows the path in its printable form, while the outcome's path keeps the bytes
    // as they came.
    SaveOutcome outcome = Refused(SaveRefusal::failed,
                                  "The patch could not be saved to \"" + Shown(path) + "\": " + ErrorText(error), path);
    outcome.error = error;
    return outcome;
}

SaveOutcome BadName(const std::string& path, bool hidden)
{
    return Refused(SaveRefusal::badName,
                   hidden ? "A name that starts with \".\" makes a hidden file, which Open does not list: choose "
                            "another name."
                          : "A name with a control character (a line break, a tab or another sign that does not "
                            "show) makes a file name that cannot be shown: choose another name.",
                   path);
}

/** One save: its intent's checks and steps in order, and the words for what came of it. */
class Transaction : SaveSteps
{
public:
    // The text and the terms are referred to, not copied, so both must outlive the object. One
    // object serves one save: its lists of flushed and cleared folders are not emptied for a
    // second.
    Transaction(FileSystemCalls& calls, std::string_view text, const SaveTerms& terms)
        : SaveSteps(calls, text), terms_(terms)
    {}

    SaveOutcome saveInPlace(const std::string& path);
    SaveOutcome saveAs(const std::string& path);
    SaveOutcome renameAndSave(const std::string& from, const std::string& path);

private:
    SaveOutcome finish(SaveOutcome outcome);
    /** Whether a change another program made to the patch's file is to be asked about. */
    bool guarding() const
    {
        // True also means that terms_.identity holds a value, which the callers rely on when they
        // dereference it. An empty identity gives nothing to compare with and counts as none.
        return terms_.identity.has_value() && !terms_.identity->empty() && !terms_.changedAgreed;
    }
    // This and makeFoldersFor() answer with the refusal to hand on, or with nothing when the save
    // may go on.
    std::optional<SaveOutcome> refuseName(const std::string& path);
    std::optional<SaveOutcome> makeFoldersFor(const std::string& path);
    // This and the two moves below return from the middle of their steps without undoing them: the
    // caller has to pass the outcome through finish(). `appeared` is the refusal for a file that
    // another program makes or changes during the write: `changed` for a save in place, `exists`
    // for a save under a chosen name.
    SaveOutcome writeFile(const std::string& path, const Resolved& file, bool checkIdentity, SaveRefusal appeared);
    // `replacing` says that something stands at `path` and that the user agreed to lose it;
    // without it, an entry that turns up there stops the move.
    SaveOutcome moveFile(const std::string& from, const struct stat& fromEntry, const std::string& path,
                         bool replacing);
    SaveOutcome moveLink(const std::string& from, const struct stat& fromEntry, const Resolved& fromFile,
                         const std::string& path, bool replacing);

    const SaveTerms& terms_;
};

// The single way out for a save that may have made steps. end() has to run before notUndone() is
// read, since taking the steps back is what fills that list.
SaveOutcome Transaction::finish(SaveOutcome outcome)
{
    outcome.warnings = end(outcome.saved());
    if (outcome.saved())
        outcome.notices.insert(outcome.notices.end(), notices().begin(), notices().end());
    if (outcome.saved() || notUndone().empty())
        return outcome;
    // A save that could not be taken back whole has failed, whatever stopped it: the user hears what is where now.
    outcome.asItWas = false;
    // A refusal such as `changed` would tell the caller that the names hold what they held before,
    // which is no longer so. The error that stopped the save is kept if there was one; else the
    // first error of the undoing stands in.
    outcome.refusal = SaveRefusal::failed;
    if (outcome.error == 0)
        outcome.error = undoError();
    for (const std::string& sentence : notUndone())
        outcome.message += "\n" + sentence;
    return outcome;
}

std::optional<SaveOutcome> Transaction::refuseName(const std::string& path)
{
    // A zero byte is looked for in the whole path, because the system calls would take the path as
    // ending there. Control characters are refused here in the last part alone: folders that are
    // already there may have them, and makeFoldersFor() checks those yet to be made.
    const std::string name = NameOf(path);
    if (path.find('\0') != std::string::npos || HasControlCharacter(name))
        return BadName(path, false);
    if (name.empty() || name[0] == '.')
        return BadName(path, true);
    return std::nullopt;
}

std::optional<SaveOutcome> Transaction::makeFoldersFor(const std::string& path)
{
    // Finding, checking and making are separate passes, so a bad name deep in the path is refused
    // before the first folder is made.
    std::vector<std::string> missing;
    if (const int error = MissingFolders(calls_, FolderOf(path), missing); error != 0)
        return Failed(path, error);
    // A folder made here gets a name the program can show. A hidden one may be on the way to the user's patches.
    for (const std::string& folder : missing)
        if (HasControlCharacter(NameOf(folder)))
            return BadName(path, false);
    // Folders made before a failure are on record in the base class, and the end of the failed
    // save removes them again.
    if (const int error = makeFolders(missing); error != 0)
        return Failed(path, error);
    return std::nullopt;
}

/** Steps 2 to 6 of a save in place, at the file `file` that `path` leads to. */
SaveOutcome Transaction::writeFile(const std::string& path, const Resolved& file, bool checkIdentity,
                                   SaveRefusal appeared)
{
    // No folder is made for a link's target. Where just the file is missing and its folder is
    // there, the save goes on and makes the file the link names.
    if (file.isLink && !file.exists && !file.folderExists)
        return Refused(SaveRefusal::unreachable,
                       "The file the link \"" + Shown(path) + "\" leads to cannot be reached: the folder \"" +
                           Shown(FolderOf(file.file)) + "\" is not there.",
                       path);
    if (file.exists && !S_ISREG(file.info.st_mode))
        return Refused(SaveRefusal::notAFile,
                       KindOf(file.info, true, file.info) + " named \"" + Shown(NameOf(file.file)) +
                           "\" is there: a patch cannot be saved under its name.",
                       path);
    // Decides three things below: the comparison with the identity from opening, the second look
    // after writing, and the commit by placeChecked().
    const bool checked = checkIdentity && guarding();
    // Here the whole identity counts, size and time included. A file that is gone is no change:
    // its text is written anew, as a fresh file.
    if (file.exists && checked && IdentityOf(file.info) != *terms_.identity)
        return Refused(
            SaveRefusal::changed,
            "The patch file \"" + Shown(NameOf(path)) + "\" was changed by another program since it was opened.", path);
    if (file.exists)
    {
        // A rename asks for rights on the folder, not on the file it replaces, so without this
        // check a read-only patch would be replaced without a word.
        if (const int error = mayReplace(file.file, file.info); error == EACCES || error == EPERM || error == EROFS)
            return Refused(SaveRefusal::readOnly,
                           "The patch file \"" + Shown(NameOf(path)) + "\" is read only: Save may not replace it.",
                           path);
        else if (error != 0)
            return Failed(path, error);
    }
    else if (!file.isLink)
    {
        // A link without a file does not come here: its folder is known to be there from the first
        // check.
        if (auto refused = makeFoldersFor(file.file))
            return *refused;
    }

    int error = 0;
    // The folder of the file the links lead to, not of the link: the temporary file must lie
    // beside the file it replaces, as place() renames within one folder.
    Folder* folder = openFolder(FolderOf(file.file), error);
    if (folder == nullptr)
        return Failed(path, error);
    clearLeftovers(*folder);
    Written written;
    // An existing file passes its mode and group on to the new one; without one, the user's file
    // mask decides.
    if ((error = writeTemporary(*folder, file.exists ? &file.info : nullptr, file.file, written)) != 0)
        return Failed(path, error);

    // Looked at again where another program's change is to be asked about, so that one made while the text was
    // written is not replaced unasked either.
    struct stat now{};
    bool there = file.exists;
    if (checked && (error = look(file.file, now, there)) != 0)
        return Failed(path, error);
    // Another program may have removed the file, made one where none was, or written to it: each
    // counts as a change. With 100 bytes at the first look and 120 now, the text just written is
    // given up and the file stays.
    bool changed = checked && (there != file.exists || (there && !Unchanged(file.info, now)));
    // Three ways to commit: a guarded file is exchanged and compared afterwards, an unguarded one
    // is simply replaced, and a name that was free must still be free.
    if (!changed)
        error = checked && file.exists ? placeChecked(*folder, written.name, NameOf(file.file), file.info, changed)
                                       : place(*folder, written.name, NameOf(file.file),
                                               file.exists ? Placing::replacing : Placing::fresh);
    // Tested before `error`, since placeChecked() reports a change with error 0. By then the names
    // are exchanged already, and finish() exchanges them back.
    if (changed)
        return Refused(appeared,
                       "The patch file \"" + Shown(NameOf(path)) +
                           "\" was changed by another program while it was being saved.",
                       path);
    if (error == EEXIST)
        return Refused(appeared, "A patch file \"" + Shown(NameOf(path)) + "\" was made meanwhile.", path);
    if (error != 0)
        return Failed(path, error);
    // The undo record is dropped here, so the lines below must not lead to a refusal: the new text
    // has its name and stays.
    committed();

    // Before the flush, because flush() syncs a folder once per save: the removal of the old text
    // is then covered by the same sync.
    removeReplaced();
    flush(folder->path());
    flushMadeFolders();
    SaveOutcome outcome;
    outcome.path = path;
    // Taken from the temporary file's own descriptor after writing; the rename changes neither
    // inode, size nor modification time. Looking at the name again could take another program's
    // later change for this save's own.
    outcome.identity = IdentityOf(written.info);
    // A new file takes the name, so that no crash leaves it half written: a second name (a hard link) keeps the
    // file that was there. Editors that write such a file in place lose that safety; this save says so instead.
    if (file.exists && file.info.st_nlink > 1)
        outcome.notices.push_back("The patch is saved, but its file \"" + Shown(file.file) + "\" had another name " +
                                  "(a hard link), which keeps the old text: Save writes a new file in its place.");
    return outcome;
}

SaveOutcome Transaction::saveInPlace(const std::string& path)
{
    // A hidden name or one with control characters is accepted here, unlike in saveAs(), so a
    // patch that already has such a name can still be saved. Nothing has been done yet, so there
    // is nothing for finish() to take back.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return Failed(path, EINVAL);
    Resolved file;
    if (const int error = resolve(path, file); error != 0)
        return finish(Failed(path, error));
    return finish(writeFile(path, file, true, SaveRefusal::changed));
}

SaveOutcome Transaction::saveAs(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return Failed(path, EINVAL);
    if (auto refused = refuseName(path))
        return *refused;
    Resolved file;
    if (const int error = resolve(path, file); error != 0)
        return finish(Failed(path, error));
    // A free name: there is no file to compare, and one that turns up before the commit is
    // reported as existing.
    if (!file.isLink && !file.exists)
        return finish(writeFile(path, file, false, SaveRefusal::exists));
    // Past the case above, a missing file means a link to nothing. It is refused here, while
    // saveInPlace() would write the file such a link names.
    if (!file.exists || !S_ISREG(file.info.st_mode))
    {
        // resolve() tells of the end of the links; the message also needs to know whether the name
        // itself is a link. The answer of look() is left aside because it serves the wording
        // alone.
        struct stat entry{};
        bool exists = false;
        look(path, entry, exists);
        return finish(Refused(SaveRefusal::notAFile,
                              KindOf(entry, file.exists, file.info) + " named \"" + Shown(NameOf(path)) +
                                  "\" is there: a patch cannot be saved under its name.",
                              path));
    }
    // Device and inode tell the patch's own file, even after another program wrote to it. Such a
    // file needs no consent to be replaced, but writeFile() then checks it for changes. Another
    // file, once agreed to, is not checked: its identity would differ from the patch's and be
    // refused as changed.
    const bool own = terms_.identity.has_value() && IdentityNames(*terms_.identity, file.info);
    if (!own && !terms_.replacingAgreed)
        return finish(
            Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" already exists.", path));
    return finish(writeFile(path, file, own, SaveRefusal::exists));
}

SaveOutcome Transaction::renameAndSave(const std::string& from, const std::string& path)
{
    if (from.empty() || from[0] != '/' || from.find('\0') != std::string::npos)
        return Failed(from, EINVAL);
    if (path.empty() || path[0] != '/')
        return Failed(path, EINVAL);
    if (auto refused = refuseName(path))
        return *refused;
    // These describe the names themselves, as look() does not follow links by default. The
    // handovers to saveAs() and saveInPlace() below happen before the first step and without
    // finish(), which those methods see to themselves.
    struct stat fromEntry{}, toEntry{};
    bool fromExists = false, toExists = false;
    if (const int error = look(from, fromEntry, fromExists); error != 0)
        return finish(Failed(path, error));
    // The file is gone since: the patch is written anew under its new name.
    if (!fromExists)
        return saveAs(path);
    if (const int error = look(path, toEntry, toExists); error != 0)
        return finish(Failed(path, error));
    // One entry by two names (a folder linked into itself, a letter case the folder does not tell apart).
    if (toExists && SameFile(fromEntry, toEntry))
        return saveInPlace(path);

    // The entry decides how the name is moved, the file at the end of the links is what gets
    // checked and written.
    Resolved fromFile, toFile;
    if (const int error = resolve(from, fromFile); error != 0)
        return finish(Failed(path, error));
    if (toExists)
    {
        if (const int error = resolve(path, toFile); error != 0)
            return finish(Failed(path, error));
        // A name that leads to the patch's own file: saved through it, and the old name stays (it may be what the
        // new one links to).
        if (toFile.exists && fromFile.exists && SameFile(toFile.info, fromFile.info))
            return saveInPlace(path);
        // A link to nothing at the new name is refused too, even where replacing was agreed.
        if (!toFile.exists || !S_ISREG(toFile.info.st_mode))
            return finish(Refused(SaveRefusal::notAFile,
                                  KindOf(toEntry, toFile.exists, toFile.info) + " named \"" + Shown(NameOf(path)) +
                                      "\" is there: a patch cannot be saved under its name.",
                                  path));
        if (!terms_.replacingAgreed)
            return finish(
                Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" already exists.", path));
        // The rights are those of the file the new name leads to. If that name is a link, the
        // later rename takes the place of the link, and the file behind it stays as it is.
        if (const int error = mayReplace(path, toFile.info); error == EACCES || error == EPERM || error == EROFS)
            return finish(Refused(
                SaveRefusal::readOnly,
                "The patch file \"" + Shown(NameOf(path)) + "\" is read only: a patch may not replace it.", path));
        else if (error != 0)
            return finish(Failed(path, error));
    }
    if (fromFile.isLink && !fromFile.exists && !fromFile.folderExists)
        return finish(Refused(SaveRefusal::unreachable,
                              "The file the link \"" + Shown(from) + "\" leads to cannot be reached: the folder \"" +
                                  Shown(FolderOf(fromFile.file)) + "\" is not there.",
                              from));
    // Where there is no file, `from` is a link whose file is gone, and moveLink() makes that file
    // anew.
    if (fromFile.exists)
    {
        if (!S_ISREG(fromFile.info.st_mode))
            return finish(Refused(SaveRefusal::notAFile,
                                  KindOf(fromEntry, true, fromFile.info) + " named \"" + Shown(NameOf(from)) +
                                      "\" is where the patch was: it is not saved over it.",
                                  from));
        if (guarding() && IdentityOf(fromFile.info) != *terms_.identity)
            return finish(Refused(SaveRefusal::changed,
                                  "The patch file \"" + Shown(NameOf(from)) +
                                      "\" was changed by another program since it was opened.",
                                  from));
        // Asked for a plain file as well, though it is removed rather than written: a patch that
        // may not be changed may not be renamed away either.
        if (const int error = mayReplace(fromFile.file, fromFile.info);
            error == EACCES || error == EPERM || error == EROFS)
            return finish(
                Refused(SaveRefusal::readOnly,
                        "The patch file \"" + Shown(NameOf(from)) + "\" is read only: Save may not replace it.", from));
        else if (error != 0)
            return finish(Failed(path, error));
    }
    // Both moves get `toExists` as their consent to replace: a name that was taken without consent
    // has been refused above.
    if (S_ISLNK(fromEntry.st_mode))
        return finish(moveLink(from, fromEntry, fromFile, path, toExists));
    return finish(moveFile(from, fromEntry, path, toExists));
}

/** A plain file under a new name: the new text is written there, then the old file removed. */
SaveOutcome Transaction::moveFile(const std::string& from, const struct stat& fromEntry, const std::string& path,
                                  bool replacing)
{
    if (auto refused = makeFoldersFor(path))
        return *refused;
    int error = 0;
    Folder* folder = openFolder(FolderOf(path), error);
    if (folder == nullptr)
        return Failed(path, error);
    clearLeftovers(*folder);
    Written written;
    // The old file is the model even where another one is replaced at the new name: the patch
    // keeps its own mode and group.
    if ((error = writeTemporary(*folder, &fromEntry, path, written)) != 0)
        return Failed(path, error);
    struct stat now{};
    bool there = false;
    if (guarding() && (error = look(from, now, there)) != 0)
        return Failed(path, error);
    // The old file is removed at the end, so a change made to it since the first look would be
    // lost with it. One that is gone by now is no obstacle: removeOld() then finds nothing to do.
    if (guarding() && there && !Unchanged(fromEntry, now))
        return Refused(SaveRefusal::changed,
                       "The patch file \"" + Shown(NameOf(from)) +
                           "\" was changed by another program while it was being saved.",
                       from);
    error = place(*folder, written.name, NameOf(path), replacing ? Placing::replacing : Placing::fresh);
    if (error == EEXIST)
        return Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" was made meanwhile.", path);
    if (error != 0)
        return Failed(path, error);
    committed();

    // The new name on the disk before the old one goes.
    flush(folder->path());
    flushMadeFolders();
    // Removes the old name only while it still is the entry looked at. If that fails, the save
    // counts as made all the same, and the user gets a notice through finish().
    removeOld(from, fromEntry);
    flush(FolderOf(from));
    SaveOutcome outcome;
    outcome.path = path;
    outcome.identity = IdentityOf(written.info);
    return outcome;
}

/** A link under a new name: the file it leads to is written, and a link that leads there takes the new name. */
SaveOutcome Transaction::moveLink(const std::string& from, const struct stat& fromEntry, const Resolved& fromFile,
                                  const std::string& path, bool replacing)
{
    char buffer[PATH_MAX];
    const ssize_t length = calls_.readLinkAt(AT_FDCWD, from.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return Failed(path, errno);
    // readlink cuts a long target without an error, so a full buffer may hold just its beginning.
    // It also adds no zero byte, which is why the length is passed to the string below.
    if (length == 0 || static_cast<std::size_t>(length) == sizeof buffer)
        return Failed(path, length == 0 ? EINVAL : ENAMETOOLONG);
    const std::string oldTarget(buffer, static_cast<std::size_t>(length));

    if (auto refused = makeFoldersFor(path))
        return *refused;
    // An absolute target holds from wherever the link stands; a relative one has to be worked out
    // anew when the link changes folders.
    std::string target = oldTarget;
    if (target[0] != '/')
    {
        // The new folder must exist for its real path to be found, hence makeFoldersFor() before
        // this.
        std::string oldFolder, newFolder;
        if (calls_.realPath(FolderOf(from).c_str(), oldFolder) != 0 ||
            calls_.realPath(FolderOf(path).c_str(), newFolder) != 0)
            return Failed(path, errno);
        // From the real folder of the entry the target names, as the system finds it: a ".." after a linked folder
        // leaves the folder that link leads to, not the one its name stands in.
        if (oldFolder != newFolder)
        {
            std::string targetFolder;
            if (calls_.realPath(FolderOf(oldFolder + "/" + oldTarget).c_str(), targetFolder) != 0)
                return Failed(path, errno);
            // Only the target's folder is made real, its last name is kept: if that is a link
            // itself, the moved link still leads through it. A link in /p/a to "../lib/f" that
            // moves to /p/b/c becomes "../../lib/f".
            target = RelativeTarget(newFolder, targetFolder + "/" + NameOf(oldTarget));
        }
    }

    int error = 0;
    // The text goes beside the file the links end at, the link into the folder of the new name.
    // For equal paths openFolder() gives the same Folder twice. If the first cannot be opened, the
    // second is not tried and `error` keeps the reason.
    Folder* fileFolder = openFolder(FolderOf(fromFile.file), error);
    Folder* linkFolder = fileFolder == nullptr ? nullptr : openFolder(FolderOf(path), error);
    if (linkFolder == nullptr)
        return Failed(path, error);
    clearLeftovers(*fileFolder);
    clearLeftovers(*linkFolder);
    Written written;
    if ((error = writeTemporary(*fileFolder, fromFile.exists ? &fromFile.info : nullptr, fromFile.file, written)) != 0)
        return Failed(path, error);

    std::string link;
    for (int attempt = 0;; ++attempt)
    {
        // The save's own until it takes the new name; where it is exchanged with what is there, its name comes to
        // hold that, which the user agreed to replace and which goes once the save is done.
        if ((error = attempt == 100 ? EEXIST : newName(link)) != 0)
            return Failed(path, error);
        // Fails where the name is taken, and then another one is drawn, up to 100 times.
        if (calls_.symlinkAt(target.c_str(), linkFolder->fd(), link.c_str()) == 0)
            break;
        if (errno != EEXIST)
            return Failed(path, errno);
    }
    // Put on record once it is made and not before, so that a failed save does not remove an entry
    // that is not its own.
    keep(*linkFolder, link);
    // The new link leads to the file's folder, and there to the file's name.
    Resolved check;
    struct stat reached{}, fileFolderInfo{};
    bool reachedThere = false;
    if ((error = resolve(linkFolder->path() + "/" + link, check)) != 0 ||
        (error = look(FolderOf(check.file), reached, reachedThere, 0)) != 0)
        return Failed(path, error);
    // Compared with the folder held open, which is where the text will be placed, rather than with
    // its path, which can be spelled in several ways.
    if (calls_.fstat(fileFolder->fd(), fileFolderInfo) != 0)
        return Failed(path, errno);
    // The folder and the name are compared instead of the file, because the file may not exist
    // yet. This stands before the first placing, so a refusal has no name to put back.
    if (!reachedThere || !SameFile(reached, fileFolderInfo) || NameOf(check.file) != NameOf(fromFile.file))
        return Refused(SaveRefusal::failed,
                       "The link \"" + Shown(NameOf(from)) + "\" cannot be moved to \"" + Shown(FolderOf(path)) +
                           "\": no link there could lead to the file it leads to, \"" + Shown(fromFile.file) + "\".",
                       path);

    // The link goes first because its placing can be taken back, while a plain replacing of the
    // file's text cannot. What stood at the new name is kept under another name until
    // removeReplaced().
    error = place(*linkFolder, link, NameOf(path), replacing ? Placing::undoably : Placing::fresh);
    if (error == EEXIST)
        return Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" was made meanwhile.", path);
    if (error != 0)
        return Failed(path, error);

    // The link has its new name by now, so a return before committed() relies on finish() to take
    // it away and give back what was there.
    struct stat now{};
    bool there = fromFile.exists;
    if (guarding() && (error = look(fromFile.file, now, there)) != 0)
        return Failed(path, error);
    bool changed = guarding() && (there != fromFile.exists || (there && !Unchanged(fromFile.info, now)));
    if (!changed)
        error = guarding() && fromFile.exists
                    ? placeChecked(*fileFolder, written.name, NameOf(fromFile.file), fromFile.info, changed)
                    : place(*fileFolder, written.name, NameOf(fromFile.file),
                            fromFile.exists ? Placing::replacing : Placing::fresh);
    if (changed)
        return Refused(SaveRefusal::changed,
                       "The patch file \"" + Shown(NameOf(from)) +
                           "\" was changed by another program while it was being saved.",
                       from);
    // Here the name in question is the file's, not the link's: it was missing at the start, and
    // another program has made it since.
    if (error == EEXIST)
        return Refused(SaveRefusal::changed, "The patch file \"" + Shown(NameOf(from)) + "\" was made again meanwhile.",
                       from);
    if (error != 0)
        return Failed(path, error);
    committed();

    flush(fileFolder->path());
    flush(linkFolder->path());
    flushMadeFolders();
    // The entry is the link's own, so the link is removed and not the file it leads to, which
    // holds the new text.
    removeOld(from, fromEntry);
    removeReplaced();
    flush(FolderOf(from));
    SaveOutcome outcome;
    outcome.path = path;
    outcome.identity = IdentityOf(written.info);
    return outcome;
}

} // namespace

SaveOutcome SaveInPlace(FileSystemCalls& calls, const std::string& path, std::string_view text, const SaveTerms& terms)
{
    // The temporary object lives until the outcome is returned, and so do the text and terms it
    // refers to.
    return Transaction(calls, text, terms).saveInPlace(path);
}

SaveOutcome SaveAs(FileSystemCalls& calls, const std::string& path, std::string_view text, const SaveTerms& terms)
{
    return Transaction(calls, text, terms).saveAs(path);
}

SaveOutcome RenameAndSave(FileSystemCalls& calls, const std::string& from, const std::string& path,
                          std::string_view text, const SaveTerms& terms)
{
    return Transaction(calls, text, terms).renameAndSave(from, path);
}

std::optional<std::string> FileIdentity(FileSystemCalls& calls, const std::string& path, int& error)
{
    error = 0;
    struct stat info{};
    // Follows links, so the identity is that of the file itself, the same one a save compares and
    // returns.
    if (calls.fstatAt(AT_FDCWD, path.c_str(), info, 0) == 0)
        return IdentityOf(info);
    // No file gives no identity with `error` 0; other failures set it. A caller has to look at
    // `error` to tell the two apart.
    if (errno != ENOENT && errno != ENOTDIR)
        error = errno;
    return std::nullopt;
}

int MakeFolders(FileSystemCalls& calls, const std::string& folder, std::vector<std::string>& made)
{
    // Works outside a Transaction, so nothing here removes the folders after a failure: `made`
    // lists those that were made before it.
    std::vector<std::string> missing;
    const int error = MissingFolders(calls, folder, missing);
    return error != 0 ? error : MakeMissingFolders(calls, missing, made);
}

} // namespace orx::patch_save
