#include "standalone/recovery_copies.h"

#include "platform/os/os_error_text.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orx
{
namespace
{

constexpr const char* kCopyExtension = ".llon";
constexpr const char* kLockExtension = ".lock";
constexpr const char* kPartExtension = ".part"; ///< a copy being written
constexpr std::size_t kIdLength = 16;

using kx4::os::ErrorText;

/** The id of a name "<16 lower-case hex digits><extension>", or an empty text. */
std::string IdOf(const std::string& name, const char* extension)
{
    const std::size_t length = std::strlen(extension);
    if (name.size() != kIdLength + length || name.compare(kIdLength, length, extension) != 0)
        return {};
    for (std::size_t i = 0; i < kIdLength; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return {};
    return name.substr(0, kIdLength);
}

std::optional<std::string> NewId()
{
    unsigned char bytes[kIdLength / 2];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char byte : bytes)
    {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 0x0f];
    }
    return id;
}

bool IsRegularFile(const std::string& path, struct stat* info = nullptr)
{
    struct stat found{};
    if (lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return false;
    if (info != nullptr)
        *info = found;
    return true;
}

/** A file, no link, and the user's own: only such a copy is the user's unsaved work. */
bool IsOwnFile(const std::string& path, struct stat* info = nullptr)
{
    struct stat found{};
    if (!IsRegularFile(path, &found) || found.st_uid != geteuid())
        return false;
    if (info != nullptr)
        *info = found;
    return true;
}

/** Whether the copy at `path` may be offered: a plain file of the user's with no other name (a hard link put there
    while the folder was open to others would hand out, and later remove, a file of the user's elsewhere). One wider
    than private is narrowed first, through the file opened, never through a link. */
bool IsOfferableCopy(const std::string& path, struct stat& info)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    bool offerable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1;
    if (offerable && (info.st_mode & 077) != 0)
        offerable = ::fchmod(fd, info.st_mode & 0700) == 0;
    ::close(fd);
    return offerable;
}

/** 0 once every byte is written, else the error number. */
int WriteAll(int fd, std::string_view text)
{
    while (!text.empty())
    {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

/** Flushes the folder's entries, so that a removed copy stays removed after a power cut. */
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    struct passwd entry{};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return "/";
}

} // namespace

std::string RecoveryCopies::defaultFolder()
{
    // Like every XDG variable, it counts only when it holds an absolute path.
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
        state = xdg;
    else
        state = HomeFolder() + "/.local/state";
    while (state.size() > 1 && state.back() == '/')
        state.pop_back();
    return state + "/Orrexa/Voltarium KX-4/Recovery";
}

RecoveryCopies::RecoveryCopies(std::string folder) : folder_(std::move(folder)) {}

RecoveryCopies::~RecoveryCopies()
{
    for (auto& [path, held] : taken_)
        release(held);
    if (own_)
        release(*own_);
}

std::string RecoveryCopies::pathOf(const std::string& id, const char* extension) const
{
    return folder_ + "/" + id + extension;
}

bool RecoveryCopies::makeFolder(std::string& why) const
{
    // Each missing level is made private to the user: a patch's unsaved changes are as private as the patch.
    for (std::size_t slash = folder_.find('/', 1);; slash = folder_.find('/', slash + 1))
    {
        const std::string level = folder_.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
        {
            why = "the folder \"" + level + "\" could not be made: " + ErrorText(errno);
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    return true;
}

bool RecoveryCopies::usableFolder(bool make, std::string& why)
{
    if (folderState_ == FolderState::usable)
        return true;
    if (folderState_ == FolderState::refused)
    {
        why = refusal_;
        return false;
    }
    struct stat info{};
    if (stat(folder_.c_str(), &info) != 0)
    {
        if (errno != ENOENT || !make)
        {
            why = "\"" + folder_ + "\" cannot be reached: " + ErrorText(errno);
            return false;
        }
        if (!makeFolder(why))
            return false; // a full disk, say: tried again at the next copy
    }

    // Looked at and narrowed through one descriptor, so that what is checked is what is changed. A link is followed:
    // the folder it leads to is what holds the copies.
    std::string refusal;
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno != ENOTDIR)
        {
            why = "\"" + folder_ + "\" cannot be opened: " + ErrorText(errno);
            return false;
        }
        refusal = "is not a folder";
    }
    else
    {
        if (fstat(fd, &info) != 0)
            refusal = "cannot be looked at: " + ErrorText(errno);
        else if (info.st_uid != geteuid())
            refusal = "is another user's";
        else if ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)
            refusal = "cannot be made private to you: " + ErrorText(errno);
        // Some file systems take a mode change without keeping it.
        else if (fstat(fd, &info) != 0 || (info.st_mode & 077) != 0)
            refusal = "cannot be made private to you";
        close(fd);
    }
    if (refusal.empty())
    {
        folderState_ = FolderState::usable;
        return true;
    }
    folderState_ = FolderState::refused;
    refusal_ = why = "\"" + folder_ + "\" " + refusal;
    kx4::os::LogText("Copies of unsaved changes are neither kept nor offered: %s.\n", refusal_.c_str());
    return false;
}

int RecoveryCopies::lockOf(const std::string& id, bool fresh) const
{
    const std::string path = pathOf(id, kLockExtension);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (fresh ? O_EXCL : 0), 0600);
    if (fd < 0)
        return -1;
    // Locked, the file must still be the one at the name: a program that found it without its copy may have
    // removed it between our open and our lock, and a lock on a removed file guards nothing.
    struct stat locked{};
    struct stat named{};
    // Another user's lock file guards nothing of the user's: it is left alone.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &locked) != 0 || lstat(path.c_str(), &named) != 0 ||
        locked.st_dev != named.st_dev || locked.st_ino != named.st_ino || locked.st_uid != geteuid())
    {
        close(fd);
        errno = EWOULDBLOCK; // held by another, or gone from under us: another try may do
        return -1;
    }
    return fd;
}

void RecoveryCopies::release(Held& held)
{
    if (held.lock < 0)
        return;
    unlink(pathOf(held.id, kPartExtension).c_str()); // what a write cut short left
    if (!IsRegularFile(pathOf(held.id, kCopyExtension)))
        unlink(pathOf(held.id, kLockExtension).c_str()); // while it is still ours: nobody else may remove it
    close(held.lock);
    held.lock = -1;
}

std::optional<std::string> RecoveryCopies::ownCopy(std::string& why)
{
    if (own_)
        return pathOf(own_->id, kCopyExtension);
    if (!usableFolder(true, why))
        return std::nullopt;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const std::optional<std::string> id = NewId();
        if (!id)
        {
            why = "no random name could be drawn for it";
            return std::nullopt;
        }
        if (const int lock = lockOf(*id, true); lock >= 0)
        {
            own_ = Held{*id, lock};
            return pathOf(*id, kCopyExtension);
        }
        if (errno != EEXIST && errno != EWOULDBLOCK)
        {
            why = "its lock file could not be made in \"" + folder_ + "\": " + ErrorText(errno);
            return std::nullopt;
        }
    }
    why = "no lock file of its own could be made in \"" + folder_ + "\"";
    return std::nullopt;
}

std::optional<std::string> RecoveryCopies::write(std::string_view text, std::string& why)
{
    std::optional<std::string> copy = ownCopy(why);
    if (copy)
    {
        // Under a name of its own until it is whole, so that a crash leaves the copy before it or after it; the lock
        // makes that name this program's, and a leftover of an earlier write goes.
        const std::string part = pathOf(own_->id, kPartExtension);
        unlink(part.c_str());
        int error = 0;
        const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            error = errno;
        else
        {
            error = WriteAll(fd, text);
            // A copy that a power cut could take back is no copy. A file system with nothing to flush says EINVAL.
            if (error == 0 && fsync(fd) != 0 && errno != EINVAL)
                error = errno;
            if (close(fd) != 0 && error == 0)
                error = errno;
            if (error == 0 && rename(part.c_str(), copy->c_str()) != 0)
                error = errno;
            if (error != 0)
                unlink(part.c_str());
        }
        if (error == 0)
        {
            SyncFolder(folder_);
            lastProblem_.clear();
            return copy;
        }
        why = "\"" + *copy + "\" could not be written: " + ErrorText(error);
        copy.reset();
    }
    // A refused folder was said once already.
    if (why != lastProblem_ && folderState_ != FolderState::refused)
        kx4::os::LogText("The unsaved changes could not be kept for the next start: %s.\n", why.c_str());
    lastProblem_ = why;
    return std::nullopt;
}

std::optional<RecoveryCopies::LeftCopy> RecoveryCopies::takeLeftCopy()
{
    std::string why;
    if (!usableFolder(false, why))
        return std::nullopt;
    DIR* dir = opendir(folder_.c_str());
    if (dir == nullptr)
        return std::nullopt;
    std::vector<std::pair<timespec, std::string>> copies;
    std::vector<std::string> locks;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (const std::string id = IdOf(name, kCopyExtension); !id.empty())
        {
            struct stat info{};
            if (IsOwnFile(pathOf(id, kCopyExtension), &info))
                copies.emplace_back(info.st_mtim, id);
        }
        else if (const std::string lockId = IdOf(name, kLockExtension); !lockId.empty())
            locks.push_back(lockId);
    }
    closedir(dir);

    const auto held = [this](const std::string& id) {
        return (own_ && own_->id == id) || taken_.count(pathOf(id, kCopyExtension)) != 0;
    };
    // A lock file without its copy is what a program that ended after its copy went (or before it wrote one) left.
    for (const std::string& id : locks)
    {
        if (held(id) || IsRegularFile(pathOf(id, kCopyExtension)))
            continue;
        if (const int lock = lockOf(id, false); lock >= 0)
        {
            Held left{id, lock};
            release(left);
        }
    }

    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
    });
    for (const auto& [time, id] : copies)
    {
        if (held(id))
            continue;
        const int lock = lockOf(id, false);
        if (lock < 0)
            continue; // a live program's
        Held left{id, lock};
        const std::string path = pathOf(id, kCopyExtension);
        // Another program may have taken and removed it since the folder was read.
        struct stat info{};
        if (!IsOfferableCopy(path, info))
        {
            release(left);
            continue;
        }
        taken_.emplace(path, left);
        return LeftCopy{path, info.st_mtim.tv_sec};
    }
    return std::nullopt;
}

bool RecoveryCopies::remove(const std::string& path, std::string& why)
{
    const bool own = own_ && path == pathOf(own_->id, kCopyExtension);
    const auto taken = taken_.find(path);
    if (!own && taken == taken_.end())
    {
        why = "\"" + path + "\" is not a copy this program holds";
        return false;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
    {
        why = ErrorText(errno);
        return false;
    }
    if (taken != taken_.end())
    {
        release(taken->second);
        taken_.erase(taken);
    }
    SyncFolder(folder_);
    return true;
}

} // namespace orx
