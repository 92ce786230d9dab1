#include "lua_host/libraries/patch_save_steps.h"

#include "lua_host/libraries/patch_save_transaction.h"
#include "lua_host/libraries/utf8/utf8_text.h"
#include "platform/os/os_error_text.h"
#include "platform/os/os_path_parts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace orx::patch_save
{

using kx4::os::ErrorText;
using kx4::os::FolderOf;

namespace
{

constexpr char kTemporaryPrefix[] = ".saving-";
constexpr char kDisplacingPrefix[] = ".replaced-";
constexpr std::size_t kTemporaryLetters = 12;
constexpr char kTemporaryAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// No save runs that long: a temporary file this old was left by one that ended before it was done.
constexpr std::time_t kLeftoverAge = 24 * 60 * 60;

bool IsOurTemporaryName(const std::string& name)
{
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.size() != prefix + kTemporaryLetters || name.compare(0, prefix, kTemporaryPrefix) != 0)
        return false;
    return name.find_first_not_of(kTemporaryAlphabet, prefix) == std::string::npos;
}

/** The mode a new file takes, as the user's file mask makes it; private where the mask cannot be read. */
mode_t NewFileMode(FileSystemCalls& calls)
{
    mode_t mask = 0;
    if (calls.fileMask(mask) != 0)
        mask = 077;
    return 0666 & ~mask;
}

/** The file system knows no such rename (renameat2's flags). */
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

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

/** The folders on the way to `folder` (itself included) that are not there, innermost first. */
int MissingFolders(FileSystemCalls& calls, const std::string& folder, std::vector<std::string>& missing)
{
    for (std::string path = folder;; path = FolderOf(path))
    {
        struct stat info{};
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
        struct stat info{};
        // Another program made it meanwhile.
        if (error != EEXIST || calls.fstatAt(AT_FDCWD, it->c_str(), info, 0) != 0 || !S_ISDIR(info.st_mode))
            return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

Folder::Folder(FileSystemCalls& calls, std::string path) : calls_(calls), path_(std::move(path)) {}

Folder::~Folder()
{
    if (fd_ >= 0)
        calls_.close(fd_);
}

int Folder::open()
{
    fd_ = calls_.openAt(AT_FDCWD, path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    return fd_ < 0 ? errno : 0;
}

SaveSteps::SaveSteps(FileSystemCalls& calls, std::string_view text) : calls_(calls), text_(text) {}

SaveSteps::~SaveSteps() = default;

int SaveSteps::makeFolders(const std::vector<std::string>& missing)
{
    return MakeMissingFolders(calls_, missing, made_);
}

void SaveSteps::keep(Folder& folder, const std::string& temporary)
{
    temporaries_.push_back({&folder, temporary});
}

void SaveSteps::committed()
{
    undo_.clear();
}

void SaveSteps::flushMadeFolders()
{
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        flush(FolderOf(*it));
}

void SaveSteps::removeReplaced()
{
    // Where it cannot go at once, the end of the save tries once more.
    for (const Temporary& replaced : replaced_)
    {
        forget(*replaced.folder, replaced.name);
        if (calls_.unlinkAt(replaced.folder->fd(), replaced.name.c_str(), 0) != 0)
            temporaries_.push_back(replaced);
    }
    replaced_.clear();
}

std::vector<std::string> SaveSteps::end(bool saved)
{
    if (!saved)
        abandon();
    // What a save could not remove at once (a second name a file system without renameat2's flags leaves, what a
    // link replaced) is tried once more.
    removeTemporaries();
    return std::move(warnings_);
}

void SaveSteps::removeTemporaries()
{
    for (const Temporary& temporary : temporaries_)
        if (calls_.unlinkAt(temporary.folder->fd(), temporary.name.c_str(), 0) != 0)
            warnings_.push_back("patches: \"" + Shown(temporary.folder->path() + "/" + temporary.name) +
                                "\" is left over (" + ErrorText(errno) + ")");
    temporaries_.clear();
}

void SaveSteps::notUndone(int error, std::string sentence)
{
    if (undoError_ == 0)
        undoError_ = error;
    notUndone_.push_back(std::move(sentence) + " (" + ErrorText(error) + ").");
}

void SaveSteps::abandon()
{
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
    {
        const int fd = it->folder->fd();
        const std::string path = it->folder->path() + "/" + it->name;
        const std::string other = it->folder->path() + "/" + it->other;
        switch (it->kind)
        {
        case Undo::Kind::removePlaced: {
            struct stat now{};
            if (calls_.fstatAt(fd, it->name.c_str(), now, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    notUndone(errno, "\"" + Shown(path) + "\" was made and could not be removed again");
            }
            else if (SameFile(now, it->placed) && calls_.unlinkAt(fd, it->name.c_str(), 0) != 0)
                notUndone(errno, "\"" + Shown(path) + "\" was made and could not be removed again");
            break;
        }
        case Undo::Kind::exchangeBack:
        case Undo::Kind::restoreBackup: {
            const unsigned flags = it->kind == Undo::Kind::exchangeBack ? RENAME_EXCHANGE : 0;
            if (calls_.renameAt(fd, it->other.c_str(), fd, it->name.c_str(), flags) == 0)
                break;
            // What was there keeps the name it was displaced to, which no clean-up removes; the user hears where.
            forget(*it->folder, it->other);
            notUndone(errno, "The file that was \"" + Shown(it->name) + "\" now lies hidden at \"" + Shown(other) +
                                 "\": it could not be given its name back");
            break;
        }
        }
    }
    undo_.clear();
    removeTemporaries();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        if (calls_.unlinkAt(AT_FDCWD, it->c_str(), AT_REMOVEDIR) != 0)
            notUndone(errno, "The folder \"" + Shown(*it) + "\" was made and could not be removed again");
    made_.clear();
}

int SaveSteps::look(const std::string& path, struct stat& info, bool& exists, int flags)
{
    exists = calls_.fstatAt(AT_FDCWD, path.c_str(), info, flags) == 0;
    return exists || errno == ENOENT || errno == ENOTDIR ? 0 : errno;
}

int SaveSteps::resolve(const std::string& path, Resolved& resolved)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops)
    {
        resolved.file = current;
        if (const int error = look(current, resolved.info, resolved.exists); error != 0)
            return error;
        if (!resolved.exists)
        {
            struct stat folder{};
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

int SaveSteps::mayReplace(const std::string& path, const struct stat& info)
{
    if (calls_.accessAt(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 ? 0 : EACCES;
}

Folder* SaveSteps::openFolder(const std::string& path, int& error)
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

void SaveSteps::clearLeftovers(Folder& folder)
{
    // Only ours by their name, plain files (or links) the user owns, and only once no save can still be writing them.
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
        struct stat info{};
        if (!IsOurTemporaryName(name) || calls_.fstatAt(folder.fd(), name.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if ((S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && info.st_uid == geteuid() &&
            info.st_mtim.tv_sec < now - kLeftoverAge)
            calls_.unlinkAt(folder.fd(), name.c_str(), 0);
    }
}

int SaveSteps::newName(std::string& name, bool displacing)
{
    unsigned char random[kTemporaryLetters];
    if (calls_.randomBytes(random, sizeof random) != 0)
        return errno != 0 ? errno : EIO;
    name = displacing ? kDisplacingPrefix : kTemporaryPrefix;
    for (const unsigned char byte : random)
        name += kTemporaryAlphabet[byte % (sizeof kTemporaryAlphabet - 1)];
    return 0;
}

int SaveSteps::writeTemporary(Folder& folder, const struct stat* model, const std::string& forPath, Written& written)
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

int SaveSteps::fill(int fd, const struct stat* model, const std::string& forPath, Written& written)
{
    mode_t mode = model != nullptr ? model->st_mode & 0777 : NewFileMode(calls_);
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

void SaveSteps::forget(const Folder& folder, const std::string& temporary)
{
    for (auto it = temporaries_.begin(); it != temporaries_.end(); ++it)
        if (it->folder == &folder && it->name == temporary)
        {
            temporaries_.erase(it);
            return;
        }
}

int SaveSteps::place(Folder& folder, const std::string& temporary, const std::string& name, Placing how)
{
    const int fd = folder.fd();
    struct stat placed{};
    if (how != Placing::replacing && calls_.fstatAt(fd, temporary.c_str(), placed, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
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
        else if (!Unsupported(errno))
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
            replaced_.push_back({&folder, temporary});
            return 0;
        }
        if (!Unsupported(errno))
            return errno;
        std::string backup;
        for (int attempt = 0;; ++attempt)
        {
            // A second name of what is there, which it keeps should the rename not be taken back.
            if (const int error = attempt == 100 ? EEXIST : newName(backup); error != 0)
                return error;
            if (calls_.linkAt(fd, name.c_str(), fd, backup.c_str(), 0) == 0)
                break;
            if (errno != EEXIST)
                return errno;
        }
        if (calls_.renameAt(fd, temporary.c_str(), fd, name.c_str(), 0) != 0)
        {
            // The name still holds what it held: its second name goes (at the end, where it cannot at once).
            const int error = errno;
            if (calls_.unlinkAt(fd, backup.c_str(), 0) != 0)
                temporaries_.push_back({&folder, backup});
            return error;
        }
        forget(folder, temporary);
        undo_.push_back({Undo::Kind::restoreBackup, &folder, name, backup, placed});
        replaced_.push_back({&folder, backup});
        return 0;
    }
    return EINVAL;
}

int SaveSteps::placeChecked(Folder& folder, const std::string& temporary, const std::string& name,
                            const struct stat& checked, bool& changed)
{
    changed = false;
    const int fd = folder.fd();
    // The temporary file keeps its ".saving-" name up to the exchange: a crash before it leaves only the save's own
    // text, which a later clean-up removes.
    if (calls_.renameAt(fd, temporary.c_str(), fd, name.c_str(), RENAME_EXCHANGE) != 0)
    {
        if (!Unsupported(errno))
            return errno;
        // A file system that cannot exchange names (NFS, CIFS, FUSE): the file is looked at once more right before
        // it is replaced, which leaves only the moment of the rename itself for another program's change to be lost.
        struct stat now{};
        bool there = false;
        if (const int error = look(folder.path() + "/" + name, now, there); error != 0)
            return error;
        changed = !there || !Unchanged(checked, now);
        return changed ? 0 : place(folder, temporary, name, Placing::replacing);
    }
    undo_.push_back({Undo::Kind::exchangeBack, &folder, name, temporary, {}});
    // A file written there since the last look, in place or by a rename, is what was displaced now.
    struct stat displaced{};
    if (calls_.fstatAt(fd, temporary.c_str(), displaced, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    changed = !Unchanged(checked, displaced);
    if (!changed)
    {
        // The text the user replaces, as it was looked at: it goes once the save is done.
        replaced_.push_back({&folder, temporary});
        return 0;
    }
    // Another program's file: under a name that no clean-up removes until the end of the save gives it its name back.
    std::string kept;
    for (int attempt = 0;; ++attempt)
    {
        if (const int error = attempt == 100 ? EEXIST : newName(kept, true); error != 0)
            return error;
        if (calls_.renameAt(fd, temporary.c_str(), fd, kept.c_str(), RENAME_NOREPLACE) == 0)
            break;
        if (errno != EEXIST)
            return errno;
    }
    forget(folder, temporary);
    temporaries_.push_back({&folder, kept});
    undo_.back().other = kept;
    return 0;
}

void SaveSteps::flush(const std::string& folder)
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

void SaveSteps::removeOld(const std::string& path, const struct stat& entry)
{
    struct stat now{};
    bool exists = false;
    int error = look(path, now, exists);
    if (error == 0 && exists && SameFile(now, entry) && calls_.unlinkAt(AT_FDCWD, path.c_str(), 0) != 0)
        error = errno;
    if (error == 0)
        return;
    warnings_.push_back("patches: the patch is saved, but its old file \"" + Shown(path) + "\" could not be removed (" +
                        ErrorText(error) + ")");
    notices_.push_back("The patch is saved under its new name, but its old file \"" + Shown(path) +
                       "\" could not be removed (" + ErrorText(error) + "): it is still there, with the old text.");
}

} // namespace orx::patch_save
