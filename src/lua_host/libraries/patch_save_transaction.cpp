#include "lua_host/libraries/patch_save_transaction.h"

#include "lua_host/libraries/utf8/utf8_text.h"
#include "platform/os/os_path_parts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace orx::patch_save
{

using kx4::os::FolderOf;
using kx4::os::NameOf;

namespace
{

constexpr char kTemporaryPrefix[] = ".saving-";
constexpr std::size_t kTemporaryLetters = 12;
constexpr char kTemporaryAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// No save runs that long: a temporary file this old was left by one that ended before it was done.
constexpr std::time_t kLeftoverAge = 24 * 60 * 60;

std::string Shown(const std::string& path)
{
    return utf8::Sanitize(path);
}

std::string IdentityOf(const struct stat& info)
{
    char text[128];
    std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%09ld", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
                  static_cast<long long>(info.st_mtim.tv_sec), static_cast<long>(info.st_mtim.tv_nsec));
    return text;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Unchanged(const struct stat& then, const struct stat& now)
{
    return SameFile(then, now) && then.st_size == now.st_size && then.st_mtim.tv_sec == now.st_mtim.tv_sec &&
           then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

/** Whether the identity is one of this very file (as it may have been before a change). */
bool IdentityNames(const std::string& identity, const struct stat& info)
{
    const std::string file = IdentityOf(info);
    const std::size_t idEnd = file.find(':', file.find(':') + 1) + 1;
    return identity.compare(0, idEnd, file, 0, idEnd) == 0;
}

bool IsOurTemporaryName(const std::string& name)
{
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.size() != prefix + kTemporaryLetters || name.compare(0, prefix, kTemporaryPrefix) != 0)
        return false;
    return name.find_first_not_of(kTemporaryAlphabet, prefix) == std::string::npos;
}

bool HasControlCharacter(const std::string& name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

/** The mode a new file takes, as the user's file mask makes it; read, not set, since setting it would change it
    for the whole process. */
mode_t NewFileMode()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                mask = static_cast<mode_t>(value);
        std::fclose(status);
    }
    return 0666 & ~mask;
}

/** The parts of an absolute path, "." left out and ".." taking the part before it (as it does in a path with no
    link in it). */
std::vector<std::string> PartsOf(const std::string& path)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();)
    {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..")
        {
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

/** The folders on the way to `folder` (itself included) that are not there, innermost first. */
int MissingFolders(FileSystemCalls& calls, const std::string& folder, std::vector<std::string>& missing)
{
    for (std::string path = folder;; path = FolderOf(path))
    {
        struct stat info
        {};
        if (calls.fstatAt(AT_FDCWD, path.c_str(), info, 0) == 0)
            return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        if (errno != ENOENT || path == "/" || path.empty())
            return errno;
        missing.push_back(path);
    }
}

/** Makes the missing folders, outermost first; `made` gets those made. */
int MakeMissingFolders(FileSystemCalls& calls, const std::vector<std::string>& missing, std::vector<std::string>& made)
{
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (calls.mkdirAt(AT_FDCWD, it->c_str(), 0777) == 0)
        {
            made.push_back(*it);
            continue;
        }
        const int error = errno;
        struct stat info
        {};
        // Another program made it meanwhile.
        if (error != EEXIST || calls.fstatAt(AT_FDCWD, it->c_str(), info, 0) != 0 || !S_ISDIR(info.st_mode))
            return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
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

/** Where links at a path lead. */
struct Resolved
{
    std::string file;    // the path links lead to: the path itself when it is no link
    bool isLink = false; // the path itself is a link
    bool exists = false; // something is at `file`
    struct stat info
    {};                       // what, when it exists
    bool folderExists = true; // `file`'s folder is there
};

/** A folder held open for the names in it: a folder the user may write but not read still takes new entries. */
class Folder
{
public:
    Folder(FileSystemCalls& calls, std::string path) : calls_(calls), path_(std::move(path)) {}
    ~Folder()
    {
        if (fd_ >= 0)
            calls_.close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int open()
    {
        fd_ = calls_.openAt(AT_FDCWD, path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
        return fd_ < 0 ? errno : 0;
    }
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
    struct stat info
    {};
};

/** One save: what it changed so far, so that a failure before the commit can put every name back. */
class Transaction
{
public:
    Transaction(FileSystemCalls& calls, std::string_view text, const SaveTerms& terms)
        : calls_(calls), text_(text), terms_(terms)
    {}

    SaveOutcome saveInPlace(const std::string& path);
    SaveOutcome saveAs(const std::string& path);
    SaveOutcome renameAndSave(const std::string& from, const std::string& path);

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
        struct stat placed
        {};
    };
    enum class Placing
    {
        fresh,     // nothing may be there: what is there stays, and the answer is EEXIST
        replacing, // the commit: what is there is replaced
        undoably,  // what is there is replaced, and kept until the save is done
    };

    SaveOutcome finish(SaveOutcome outcome);
    void abandon();

    int look(const std::string& path, struct stat& info, bool& exists, int flags = AT_SYMLINK_NOFOLLOW);
    int resolve(const std::string& path, Resolved& resolved);
    int mayReplace(const std::string& path, const struct stat& info);
    std::optional<SaveOutcome> refuseName(const std::string& path);
    std::optional<SaveOutcome> makeFoldersFor(const std::string& path);
    Folder* openFolder(const std::string& path, int& error);
    void clearLeftovers(Folder& folder);
    int newName(std::string& name);
    int writeTemporary(Folder& folder, const struct stat* model, const std::string& forPath, Written& written);
    int fill(int fd, const struct stat* model, const std::string& forPath, Written& written);
    int place(Folder& folder, const std::string& temporary, const std::string& name, Placing how);
    void forget(const Folder& folder, const std::string& temporary);
    void flush(const std::string& folder);
    void remove(const std::string& path, const struct stat& entry);

    SaveOutcome writeFile(const std::string& path, const Resolved& file, bool checkIdentity, SaveRefusal appeared);
    SaveOutcome moveFile(const std::string& from, const struct stat& fromEntry, const std::string& path,
                         bool replacing);
    SaveOutcome moveLink(const std::string& from, const struct stat& fromEntry, const Resolved& fromFile,
                         const std::string& path, bool replacing);

    FileSystemCalls& calls_;
    std::string_view text_;
    const SaveTerms& terms_;
    std::vector<std::string> warnings_;
    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<std::string> made_; // folders made, outermost first
    std::vector<Temporary> temporaries_;
    std::vector<Undo> undo_;
    std::vector<Temporary> leftAfterCommit_; // entries replaced undoably, removed once the save is done
    std::vector<std::string> flushed_;
    std::vector<std::string> cleared_;
};

SaveOutcome Transaction::finish(SaveOutcome outcome)
{
    if (!outcome.saved())
        abandon();
    // What a save could not remove at once (a second name a file system without renameat2's flags leaves, what
    // a link replaced) is tried once more.
    for (const Temporary& temporary : temporaries_)
        if (calls_.unlinkAt(temporary.folder->fd(), temporary.name.c_str(), 0) != 0)
            warnings_.push_back("patches: \"" + Shown(temporary.folder->path() + "/" + temporary.name) +
                                "\" is left over (" + ErrorText(errno) + ")");
    temporaries_.clear();
    outcome.warnings = std::move(warnings_);
    return outcome;
}

void Transaction::abandon()
{
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
    {
        const int fd = it->folder->fd();
        switch (it->kind)
        {
        case Undo::Kind::removePlaced: {
            struct stat now
            {};
            if (calls_.fstatAt(fd, it->name.c_str(), now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, it->placed))
                calls_.unlinkAt(fd, it->name.c_str(), 0);
            break;
        }
        case Undo::Kind::exchangeBack:
            // Where the exchange cannot be taken back, what was replaced stays under the temporary name.
            if (calls_.renameAt(fd, it->other.c_str(), fd, it->name.c_str(), RENAME_EXCHANGE) != 0)
                forget(*it->folder, it->other);
            break;
        case Undo::Kind::restoreBackup:
            calls_.renameAt(fd, it->other.c_str(), fd, it->name.c_str(), 0);
            break;
        }
    }
    undo_.clear();
    for (const Temporary& temporary : temporaries_)
        calls_.unlinkAt(temporary.folder->fd(), temporary.name.c_str(), 0);
    temporaries_.clear();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        calls_.unlinkAt(AT_FDCWD, it->c_str(), AT_REMOVEDIR);
    made_.clear();
}

int Transaction::look(const std::string& path, struct stat& info, bool& exists, int flags)
{
    exists = calls_.fstatAt(AT_FDCWD, path.c_str(), info, flags) == 0;
    return exists || errno == ENOENT || errno == ENOTDIR ? 0 : errno;
}

int Transaction::resolve(const std::string& path, Resolved& resolved)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops)
    {
        resolved.file = current;
        if (const int error = look(current, resolved.info, resolved.exists); error != 0)
            return error;
        if (!resolved.exists)
        {
            struct stat folder
            {};
            bool there = false;
            if (const int error = look(FolderOf(current), folder, there, 0); error != 0)
                return error;
            resolved.folderExists = there && S_ISDIR(folder.st_mode);
            return 0;
        }
        if (!S_ISLNK(resolved.info.st_mode))
            return 0;
        resolved.isLink = resolved.isLink || hops == 0;
        char target[PATH_MAX];
        const ssize_t length = calls_.readLinkAt(AT_FDCWD, current.c_str(), target, sizeof target);
        if (length < 0)
            return errno;
        if (length == 0 || static_cast<std::size_t>(length) == sizeof target)
            return length == 0 ? ENOENT : ENAMETOOLONG;
        const std::string leadsTo(target, static_cast<std::size_t>(length));
        current = leadsTo[0] == '/' ? leadsTo : FolderOf(current) + "/" + leadsTo;
    }
    return ELOOP;
}

/** 0 when a save may replace the file: the user's rights allow writing it, and it is not one nobody may write
    (which a privileged user's rights would allow). Else why not. */
int Transaction::mayReplace(const std::string& path, const struct stat& info)
{
    if (calls_.accessAt(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 ? 0 : EACCES;
}

std::optional<SaveOutcome> Transaction::refuseName(const std::string& path)
{
    const std::string name = NameOf(path);
    if (path.find('\0') != std::string::npos || HasControlCharacter(name))
        return BadName(path, false);
    if (name.empty() || name[0] == '.')
        return BadName(path, true);
    return std::nullopt;
}

std::optional<SaveOutcome> Transaction::makeFoldersFor(const std::string& path)
{
    std::vector<std::string> missing;
    if (const int error = MissingFolders(calls_, FolderOf(path), missing); error != 0)
        return Failed(path, error);
    // A folder made here gets a name the program can show. A hidden one may be on the way to the user's patches.
    for (const std::string& folder : missing)
        if (HasControlCharacter(NameOf(folder)))
            return BadName(path, false);
    if (const int error = MakeMissingFolders(calls_, missing, made_); error != 0)
        return Failed(path, error);
    return std::nullopt;
}

Folder* Transaction::openFolder(const std::string& path, int& error)
{
    for (const auto& folder : folders_)
        if (folder->path() == path)
            return folder.get();
    auto folder = std::make_unique<Folder>(calls_, path);
    if ((error = folder->open()) != 0)
        return nullptr;
    folders_.push_back(std::move(folder));
    return folders_.back().get();
}

/** Removes the temporary files a save that was stopped (a crash, a power cut) left: only ours by their name, plain
    files (or links) the user owns, and only once no save can still be writing them. */
void Transaction::clearLeftovers(Folder& folder)
{
    for (const std::string& done : cleared_)
        if (done == folder.path())
            return;
    cleared_.push_back(folder.path());
    std::vector<std::string> names;
    if (calls_.readFolder(folder.fd(), names) != 0)
        return;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : names)
    {
        struct stat info
        {};
        if (!IsOurTemporaryName(name) || calls_.fstatAt(folder.fd(), name.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if ((S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && info.st_uid == geteuid() &&
            info.st_mtim.tv_sec < now - kLeftoverAge)
            calls_.unlinkAt(folder.fd(), name.c_str(), 0);
    }
}

int Transaction::newName(std::string& name)
{
    unsigned char random[kTemporaryLetters];
    if (calls_.randomBytes(random, sizeof random) != 0)
        return errno != 0 ? errno : EIO;
    name = kTemporaryPrefix;
    for (const unsigned char byte : random)
        name += kTemporaryAlphabet[byte % (sizeof kTemporaryAlphabet - 1)];
    return 0;
}

int Transaction::writeTemporary(Folder& folder, const struct stat* model, const std::string& forPath, Written& written)
{
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt)
    {
        if (attempt == 100)
            return EEXIST;
        if (const int error = newName(written.name); error != 0)
            return error;
        // Private until it has its mode, made here and now (never a leftover, never through a link).
        constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
        fd = calls_.openAt(folder.fd(), written.name.c_str(), kFlags, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    temporaries_.push_back({&folder, written.name});
    int error = fill(fd, model, forPath, written);
    // A full disk or a quota may show only at the close.
    if (calls_.close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

int Transaction::fill(int fd, const struct stat* model, const std::string& forPath, Written& written)
{
    mode_t mode = model != nullptr ? model->st_mode & 0777 : NewFileMode();
    // The group first: a change of group may clear bits the mode then sets. Only a group the user belongs to can be
    // set; where it cannot, no other group gets the old one's rights.
    if (model != nullptr && calls_.fchown(fd, static_cast<uid_t>(-1), model->st_gid) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    if (mode != 0600 && calls_.fchmod(fd, mode) != 0)
        warnings_.push_back("patches: \"" + Shown(forPath) + "\" is saved private: its mode could not be set (" +
                            ErrorText(errno) + ")");
    for (std::size_t done = 0; done < text_.size();)
    {
        const ssize_t count = calls_.write(fd, text_.data() + done, text_.size() - done);
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    // A file system that keeps nothing to flush (EINVAL) has nothing more to write.
    if (calls_.fsync(fd) != 0 && errno != EINVAL)
        return errno;
    return calls_.fstat(fd, written.info) == 0 ? 0 : errno;
}

void Transaction::forget(const Folder& folder, const std::string& temporary)
{
    for (auto it = temporaries_.begin(); it != temporaries_.end(); ++it)
        if (it->folder == &folder && it->name == temporary)
        {
            temporaries_.erase(it);
            return;
        }
}

int Transaction::place(Folder& folder, const std::string& temporary, const std::string& name, Placing how)
{
    const int fd = folder.fd();
    struct stat placed
    {};
    if (how != Placing::replacing && calls_.fstatAt(fd, temporary.c_str(), placed, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const auto unsupported = [](int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; };
    switch (how)
    {
    case Placing::replacing:
        if (calls_.renameAt(fd, temporary.c_str(), fd, name.c_str(), 0) != 0)
            return errno;
        forget(folder, temporary);
        return 0;
    case Placing::fresh:
        if (calls_.renameAt(fd, temporary.c_str(), fd, name.c_str(), RENAME_NOREPLACE) == 0)
            forget(folder, temporary);
        else if (!unsupported(errno))
            return errno;
        // A file system that cannot rename without replacing: a second name fails where one is there.
        else if (calls_.linkAt(fd, temporary.c_str(), fd, name.c_str(), 0) != 0)
            return errno;
        else if (calls_.unlinkAt(fd, temporary.c_str(), 0) == 0)
            forget(folder, temporary);
        undo_.push_back({Undo::Kind::removePlaced, &folder, name, {}, placed});
        return 0;
    case Placing::undoably:
        if (calls_.renameAt(fd, temporary.c_str(), fd, name.c_str(), RENAME_EXCHANGE) == 0)
        {
            // The temporary name holds what was at `name` now, and again the new entry once taken back.
            undo_.push_back({Undo::Kind::exchangeBack, &folder, name, temporary, placed});
            leftAfterCommit_.push_back({&folder, temporary});
            return 0;
        }
        if (!unsupported(errno))
            return errno;
        std::string backup;
        for (int attempt = 0;; ++attempt)
        {
            if (const int error = attempt == 100 ? EEXIST : newName(backup); error != 0)
                return error;
            if (calls_.linkAt(fd, name.c_str(), fd, backup.c_str(), 0) == 0)
                break;
            if (errno != EEXIST)
                return errno;
        }
        if (calls_.renameAt(fd, temporary.c_str(), fd, name.c_str(), 0) != 0)
        {
            const int error = errno;
            calls_.unlinkAt(fd, backup.c_str(), 0);
            return error;
        }
        forget(folder, temporary);
        undo_.push_back({Undo::Kind::restoreBackup, &folder, name, backup, placed});
        leftAfterCommit_.push_back({&folder, backup});
        return 0;
    }
    return EINVAL;
}

void Transaction::flush(const std::string& folder)
{
    for (const std::string& done : flushed_)
        if (done == folder)
            return;
    flushed_.push_back(folder);
    const int fd = calls_.openAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // A file system that keeps nothing to flush (EINVAL) has nothing more to write.
    const int error = fd < 0 ? errno : calls_.fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (fd >= 0)
        calls_.close(fd);
    // The change is made, only not yet certain to outlast a power cut: the patch is saved.
    if (error != 0)
        warnings_.push_back("patches: \"" + Shown(folder) + "\" could not be flushed to the disk (" + ErrorText(error) +
                            ")");
}

/** Removes the entry the patch was saved from, when it is still the one looked at (and not, where a folder does not
    tell case apart, the new file under another spelling). */
void Transaction::remove(const std::string& path, const struct stat& entry)
{
    struct stat now
    {};
    bool exists = false;
    int error = look(path, now, exists);
    if (error == 0 && exists && SameFile(now, entry) && calls_.unlinkAt(AT_FDCWD, path.c_str(), 0) != 0)
        error = errno;
    if (error != 0)
        warnings_.push_back("patches: the patch is saved, but its old file \"" + Shown(path) +
                            "\" could not be removed (" + ErrorText(error) + ")");
}

/** Steps 2 to 6 of a save in place, at the file `file` that `path` leads to. */
SaveOutcome Transaction::writeFile(const std::string& path, const Resolved& file, bool checkIdentity,
                                   SaveRefusal appeared)
{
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
    const bool checked = checkIdentity && terms_.identity.has_value() && !terms_.identity->empty();
    if (file.exists && checked && !terms_.changedAgreed && IdentityOf(file.info) != *terms_.identity)
        return Refused(
            SaveRefusal::changed,
            "The patch file \"" + Shown(NameOf(path)) + "\" was changed by another program since it was opened.", path);
    if (file.exists)
    {
        if (const int error = mayReplace(file.file, file.info); error == EACCES || error == EPERM || error == EROFS)
            return Refused(SaveRefusal::readOnly,
                           "The patch file \"" + Shown(NameOf(path)) + "\" is read only: Save may not replace it.",
                           path);
        else if (error != 0)
            return Failed(path, error);
    }
    else if (!file.isLink)
    {
        if (auto refused = makeFoldersFor(file.file))
            return *refused;
    }

    int error = 0;
    Folder* folder = openFolder(FolderOf(file.file), error);
    if (folder == nullptr)
        return Failed(path, error);
    clearLeftovers(*folder);
    Written written;
    if ((error = writeTemporary(*folder, file.exists ? &file.info : nullptr, file.file, written)) != 0)
        return Failed(path, error);

    struct stat now
    {};
    bool there = false;
    if ((error = look(file.file, now, there)) != 0)
        return Failed(path, error);
    if (there != file.exists || (there && !Unchanged(file.info, now)))
        return Refused(appeared,
                       "The patch file \"" + Shown(NameOf(path)) +
                           "\" was changed by another program while it was being saved.",
                       path);
    error = place(*folder, written.name, NameOf(file.file), file.exists ? Placing::replacing : Placing::fresh);
    if (error == EEXIST)
        return Refused(appeared, "A patch file \"" + Shown(NameOf(path)) + "\" was made meanwhile.", path);
    if (error != 0)
        return Failed(path, error);
    undo_.clear();

    flush(folder->path());
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        flush(FolderOf(*it));
    SaveOutcome outcome;
    outcome.path = path;
    outcome.identity = IdentityOf(written.info);
    return outcome;
}

SaveOutcome Transaction::saveInPlace(const std::string& path)
{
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
    if (!file.isLink && !file.exists)
        return finish(writeFile(path, file, false, SaveRefusal::exists));
    if (!file.exists || !S_ISREG(file.info.st_mode))
    {
        struct stat entry
        {};
        bool exists = false;
        look(path, entry, exists);
        return finish(Refused(SaveRefusal::notAFile,
                              KindOf(entry, file.exists, file.info) + " named \"" + Shown(NameOf(path)) +
                                  "\" is there: a patch cannot be saved under its name.",
                              path));
    }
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
    struct stat fromEntry
    {
    }, toEntry{};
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
        if (!toFile.exists || !S_ISREG(toFile.info.st_mode))
            return finish(Refused(SaveRefusal::notAFile,
                                  KindOf(toEntry, toFile.exists, toFile.info) + " named \"" + Shown(NameOf(path)) +
                                      "\" is there: a patch cannot be saved under its name.",
                                  path));
        if (!terms_.replacingAgreed)
            return finish(
                Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" already exists.", path));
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
    if (fromFile.exists)
    {
        if (!S_ISREG(fromFile.info.st_mode))
            return finish(Refused(SaveRefusal::notAFile,
                                  KindOf(fromEntry, true, fromFile.info) + " named \"" + Shown(NameOf(from)) +
                                      "\" is where the patch was: it is not saved over it.",
                                  from));
        const bool checked = terms_.identity.has_value() && !terms_.identity->empty();
        if (checked && !terms_.changedAgreed && IdentityOf(fromFile.info) != *terms_.identity)
            return finish(Refused(SaveRefusal::changed,
                                  "The patch file \"" + Shown(NameOf(from)) +
                                      "\" was changed by another program since it was opened.",
                                  from));
        if (const int error = mayReplace(fromFile.file, fromFile.info);
            error == EACCES || error == EPERM || error == EROFS)
            return finish(
                Refused(SaveRefusal::readOnly,
                        "The patch file \"" + Shown(NameOf(from)) + "\" is read only: Save may not replace it.", from));
        else if (error != 0)
            return finish(Failed(path, error));
    }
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
    if ((error = writeTemporary(*folder, &fromEntry, path, written)) != 0)
        return Failed(path, error);
    struct stat now
    {};
    bool there = false;
    if ((error = look(from, now, there)) != 0)
        return Failed(path, error);
    if (there && !Unchanged(fromEntry, now))
        return Refused(SaveRefusal::changed,
                       "The patch file \"" + Shown(NameOf(from)) +
                           "\" was changed by another program while it was being saved.",
                       from);
    error = place(*folder, written.name, NameOf(path), replacing ? Placing::replacing : Placing::fresh);
    if (error == EEXIST)
        return Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" was made meanwhile.", path);
    if (error != 0)
        return Failed(path, error);
    undo_.clear();

    // The new name on the disk before the old one goes.
    flush(folder->path());
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        flush(FolderOf(*it));
    remove(from, fromEntry);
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
    if (length == 0 || static_cast<std::size_t>(length) == sizeof buffer)
        return Failed(path, length == 0 ? EINVAL : ENAMETOOLONG);
    const std::string oldTarget(buffer, static_cast<std::size_t>(length));

    if (auto refused = makeFoldersFor(path))
        return *refused;
    std::string target = oldTarget;
    if (target[0] != '/')
    {
        std::string oldFolder, newFolder;
        if (calls_.realPath(FolderOf(from).c_str(), oldFolder) != 0 ||
            calls_.realPath(FolderOf(path).c_str(), newFolder) != 0)
            return Failed(path, errno);
        if (oldFolder != newFolder)
            target = RelativeTarget(newFolder, oldFolder + "/" + oldTarget);
    }

    int error = 0;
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
        if ((error = attempt == 100 ? EEXIST : newName(link)) != 0)
            return Failed(path, error);
        if (calls_.symlinkAt(target.c_str(), linkFolder->fd(), link.c_str()) == 0)
            break;
        if (errno != EEXIST)
            return Failed(path, errno);
    }
    temporaries_.push_back({linkFolder, link});
    // The new link leads to the file's folder, and there to the file's name.
    Resolved check;
    struct stat reached
    {
    }, fileFolderInfo{};
    bool reachedThere = false;
    if ((error = resolve(linkFolder->path() + "/" + link, check)) != 0 ||
        (error = look(FolderOf(check.file), reached, reachedThere, 0)) != 0)
        return Failed(path, error);
    if (calls_.fstat(fileFolder->fd(), fileFolderInfo) != 0)
        return Failed(path, errno);
    if (!reachedThere || !SameFile(reached, fileFolderInfo) || NameOf(check.file) != NameOf(fromFile.file))
        return Refused(SaveRefusal::failed,
                       "The link \"" + Shown(NameOf(from)) + "\" cannot be moved to \"" + Shown(FolderOf(path)) +
                           "\": no link there could lead to the file it leads to, \"" + Shown(fromFile.file) + "\".",
                       path);

    error = place(*linkFolder, link, NameOf(path), replacing ? Placing::undoably : Placing::fresh);
    if (error == EEXIST)
        return Refused(SaveRefusal::exists, "A patch file \"" + Shown(NameOf(path)) + "\" was made meanwhile.", path);
    if (error != 0)
        return Failed(path, error);

    struct stat now
    {};
    bool there = false;
    if ((error = look(fromFile.file, now, there)) != 0)
        return Failed(path, error);
    if (there != fromFile.exists || (there && !Unchanged(fromFile.info, now)))
        return Refused(SaveRefusal::changed,
                       "The patch file \"" + Shown(NameOf(from)) +
                           "\" was changed by another program while it was being saved.",
                       from);
    error =
        place(*fileFolder, written.name, NameOf(fromFile.file), fromFile.exists ? Placing::replacing : Placing::fresh);
    if (error == EEXIST)
        return Refused(SaveRefusal::changed, "The patch file \"" + Shown(NameOf(from)) + "\" was made again meanwhile.",
                       from);
    if (error != 0)
        return Failed(path, error);
    undo_.clear();

    flush(fileFolder->path());
    flush(linkFolder->path());
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        flush(FolderOf(*it));
    remove(from, fromEntry);
    // What the new link replaced goes; where it cannot, the end of the save tries once more.
    for (const Temporary& replaced : leftAfterCommit_)
    {
        forget(*replaced.folder, replaced.name);
        if (calls_.unlinkAt(replaced.folder->fd(), replaced.name.c_str(), 0) != 0)
            temporaries_.push_back(replaced);
    }
    leftAfterCommit_.clear();
    flush(FolderOf(from));
    SaveOutcome outcome;
    outcome.path = path;
    outcome.identity = IdentityOf(written.info);
    return outcome;
}

} // namespace

std::string ErrorText(int error)
{
    char buffer[256];
    // The GNU variant answers a pointer that need not be the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

SaveOutcome SaveInPlace(FileSystemCalls& calls, const std::string& path, std::string_view text, const SaveTerms& terms)
{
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
    struct stat info
    {};
    if (calls.fstatAt(AT_FDCWD, path.c_str(), info, 0) == 0)
        return IdentityOf(info);
    if (errno != ENOENT && errno != ENOTDIR)
        error = errno;
    return std::nullopt;
}

int MakeFolders(FileSystemCalls& calls, const std::string& folder, std::vector<std::string>& made)
{
    std::vector<std::string> missing;
    const int error = MissingFolders(calls, folder, missing);
    return error != 0 ? error : MakeMissingFolders(calls, missing, made);
}

} // namespace orx::patch_save
