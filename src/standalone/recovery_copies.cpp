#include "standalone/recovery_copies.h"

#include "platform/os/os_error_text.h"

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
    struct stat info{};
    if (stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        why = "\"" + folder_ + "\" is not a folder";
        return false;
    }
    return true;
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
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &locked) != 0 || lstat(path.c_str(), &named) != 0 ||
        locked.st_dev != named.st_dev || locked.st_ino != named.st_ino)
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
    if (!IsRegularFile(pathOf(held.id, kCopyExtension)))
        unlink(pathOf(held.id, kLockExtension).c_str()); // while it is still ours: nobody else may remove it
    close(held.lock);
    held.lock = -1;
}

std::optional<std::string> RecoveryCopies::ownCopy(std::string& why)
{
    if (own_)
        return pathOf(own_->id, kCopyExtension);
    if (!makeFolder(why))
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

std::optional<std::string> RecoveryCopies::takeLeftCopy()
{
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
            if (IsRegularFile(pathOf(id, kCopyExtension), &info))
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
        if (!IsRegularFile(path))
        {
            release(left);
            continue;
        }
        taken_.emplace(path, left);
        return path;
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
