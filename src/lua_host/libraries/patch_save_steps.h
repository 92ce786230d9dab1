#pragma once

#include "lua_host/libraries/file_system_calls.h"

#include <fcntl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The moves a patch-file save is made of, which patch_save_transaction.h puts in order: looking at names, writing
// the text to a private temporary file, giving an entry a name with or without replacing, flushing folders. The
// steps keep what they changed, so that a save that fails before its commit puts every name back at its end, and
// says what it could not put back.
//
// A save's own entries have names of two kinds. ".saving-" and twelve letters: what the save wrote (its text, a
// link), or after an exchange what a name held that the save replaces as the user asked, which the clean-up of a
// later save removes once a day old. ".replaced-" and twelve letters: a file another program wrote that a save
// displaced, kept until the save gives it its name back; no clean-up removes these.

namespace orx::patch_save
{

/** A name as the program shows it: each byte that is no part of a UTF-8 character as U+FFFD. */
std::string Shown(const std::string& path);

/** Device, inode, size and modification time in nanoseconds, as one text. */
std::string IdentityOf(const struct stat& info);
bool SameFile(const struct stat& a, const struct stat& b);
/** The same file, with the same size and modification time. */
bool Unchanged(const struct stat& then, const struct stat& now);

/** The folders on the way to `folder` (itself included) that are not there, innermost first. */
int MissingFolders(FileSystemCalls& calls, const std::string& folder, std::vector<std::string>& missing);
/** Makes the missing folders, outermost first; `made` gets those made. */
int MakeMissingFolders(FileSystemCalls& calls, const std::vector<std::string>& missing, std::vector<std::string>& made);

/** Where links at a path lead. */
struct Resolved
{
    std::string file;    // the path links lead to: the path itself when it is no link
    bool isLink = false; // the path itself is a link
    bool exists = false; // something is at `file`
    struct stat info{};                       // what, when it exists
    bool folderExists = true; // `file`'s folder is there
};

/** A folder held open for the names in it: a folder the user may write but not read still takes new entries. */
class Folder
{
public:
    Folder(FileSystemCalls& calls, std::string path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int open();
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    FileSystemCalls& calls_;
    std::string path_;
    int fd_ = -1;
};

/** The text flushed to the disk under a temporary name. */
struct Written
{
    std::string name;
    struct stat info{};
};

enum class Placing
{
    fresh,     // nothing may be there: what is there stays, and the answer is EEXIST
    replacing, // the commit: what is there is replaced
    undoably,  // what is there is replaced, and kept until the save is done
};

class SaveSteps
{
public:
    SaveSteps(FileSystemCalls& calls, std::string_view text);
    ~SaveSteps();
    SaveSteps(const SaveSteps&) = delete;
    SaveSteps& operator=(const SaveSteps&) = delete;

    /** 0 with `exists`, or the error; nothing there (ENOENT, ENOTDIR) is no error. */
    int look(const std::string& path, struct stat& info, bool& exists, int flags = AT_SYMLINK_NOFOLLOW);
    int resolve(const std::string& path, Resolved& resolved);
    /** 0 when a save may replace the file: the user's rights allow writing it, and it is not one nobody may write
        (which a privileged user's rights would allow). Else why not. */
    int mayReplace(const std::string& path, const struct stat& info);
    /** Makes the folders, outermost first; a failure of the save removes them again. */
    int makeFolders(const std::vector<std::string>& missing);
    Folder* openFolder(const std::string& path, int& error);
    /** Removes the temporary files a save that was stopped (a crash, a power cut) left in the folder: ".saving-"
        ones only. */
    void clearLeftovers(Folder& folder);
    /** A new ".saving-" name; with `displacing`, a ".replaced-" one for an entry that is to be exchanged. */
    int newName(std::string& name, bool displacing = false);
    /** The text in a new private file in the folder, with the mode and group of `model` (none: a new file's), flushed
        and closed. `forPath` names it in a terminal line. */
    int writeTemporary(Folder& folder, const struct stat* model, const std::string& forPath, Written& written);
    /** A temporary entry made otherwise, removed where the save fails. */
    void keep(Folder& folder, const std::string& temporary);
    /** The temporary entry takes the name in its folder. */
    int place(Folder& folder, const std::string& temporary, const std::string& name, Placing how);
    /** The commit over a file that another program may change: the temporary file is exchanged with the one at the
        name, so that nothing written there meanwhile is lost, and what it displaced is compared with `checked`. One
        that is not the file as it was checked sets `changed`; the end of the save puts it back. A file system that
        cannot exchange names replaces what is there. */
    int placeChecked(Folder& folder, const std::string& temporary, const std::string& name, const struct stat& checked,
                     bool& changed);
    /** The save is made: nothing is taken back from here on. */
    void committed();
    void flush(const std::string& folder);
    /** Flushes the parents of the folders made, innermost first. */
    void flushMadeFolders();
    /** Removes the entry the patch was saved from, when it is still the one looked at (and not, where a folder does
        not tell case apart, the new file under another spelling). */
    void removeOld(const std::string& path, const struct stat& entry);
    /** Removes what an undoable placing replaced. */
    void removeReplaced();
    /** Sentences for the user about what a save that is made left otherwise than asked. */
    const std::vector<std::string>& notices() const { return notices_; }
    /** Ends the save: one that failed is taken back. The terminal lines said. */
    std::vector<std::string> end(bool saved);
    /** What taking a failed save back could not do, a sentence each naming where things lie: empty when every name
        holds what it held before the save. */
    const std::vector<std::string>& notUndone() const { return notUndone_; }
    /** The first error of those. */
    int undoError() const { return undoError_; }

protected:
    FileSystemCalls& calls_;

private:
    struct Temporary
    {
        Folder* folder;
        std::string name;
    };
    /** How a step before the commit is taken back. */
    struct Undo
    {
        enum class Kind
        {
            removePlaced,  // `name` was made: removed while it is still the entry `placed`
            exchangeBack,  // `name` and `other` were exchanged: exchanged again
            restoreBackup, // what was at `name` is kept as `other`: it takes its name again
        } kind;
        Folder* folder;
        std::string name, other;
        struct stat placed{};
    };

    int fill(int fd, const struct stat* model, const std::string& forPath, Written& written);
    void forget(const Folder& folder, const std::string& temporary);
    void abandon();
    void removeTemporaries();
    void notUndone(int error, std::string sentence);

    std::string_view text_;
    std::vector<std::string> warnings_;
    std::vector<std::string> notices_;
    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<std::string> made_; // folders made, outermost first
    std::vector<Temporary> temporaries_;
    std::vector<Undo> undo_;
    std::vector<Temporary> replaced_; // entries replaced undoably, removed once the save is done
    std::vector<std::string> flushed_;
    std::vector<std::string> cleared_;
    std::vector<std::string> notUndone_;
    int undoError_ = 0;
};

} // namespace orx::patch_save
