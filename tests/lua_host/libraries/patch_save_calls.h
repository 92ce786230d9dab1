#pragma once

#include "lua_host/libraries/file_system_calls.h"

#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The patch-file transaction's calls, watched: each is a line of the log; any one can fail with an error number, or
// fail and every one after it too (a disk gone bad), or from one on none takes effect (as after a crash there); a
// folder can stand for another device; a file system can lack renameat2's flags. Temporary names are handed out in a
// known order. A flush only asks the disk nothing: what it would make certain no test can see.

namespace patch_save_test
{

class WatchedCalls : public orx::patch_save::FileSystemCalls
{
public:
    explicit WatchedCalls(std::string root) : root_(std::move(root)) {}

    std::vector<std::string> log;
    std::size_t failAt = SIZE_MAX; // the call (index into the log) that fails
    int failWith = 0;
    std::size_t failFrom = SIZE_MAX;     // or: this call and every one after it fail with `failWith`
    std::string failFirst;               // or: the first call whose line starts so fails
    std::size_t crashAt = SIZE_MAX;      // this call and all after it take no effect
    std::string otherDevice;             // a folder that stands for another device: no rename or link crosses into it
    bool noRenameFlags = false;          // renameat2 knows no flags
    std::vector<std::string> namesFirst; // twelve letters each: the temporary names handed out first
    std::function<void(const std::string& line)> before; // runs before each call, with its line
    std::vector<mode_t> createdModes;                    // of each file made, at the moment it was made

    int openAt(int folder, const char* name, int flags, mode_t mode) override
    {
        const bool creating = (flags & O_CREAT) != 0;
        if (gate("openat " + PathOf(folder, name) + (creating ? " new" : (flags & O_PATH) != 0 ? " path" : "")))
            return -1;
        const int fd = FileSystemCalls::openAt(folder, name, flags, mode);
        struct stat info{};
        if (fd >= 0 && creating && ::fstat(fd, &info) == 0)
            createdModes.push_back(info.st_mode & 07777);
        return fd;
    }
    ssize_t write(int file, const void* bytes, std::size_t size) override
    {
        return gate("write") ? -1 : FileSystemCalls::write(file, bytes, size);
    }
    int fsync(int file) override
    {
        struct stat info{};
        ::fstat(file, &info);
        return gate(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file") ? -1 : 0;
    }
    int fstat(int file, struct stat& info) override
    {
        if (gate("fstat") || FileSystemCalls::fstat(file, info) != 0)
            return -1;
        mark(FolderPath(file), info);
        return 0;
    }
    int fchmod(int file, mode_t mode) override
    {
        return gate("fchmod " + Octal(mode)) ? -1 : FileSystemCalls::fchmod(file, mode);
    }
    int fchown(int file, uid_t owner, gid_t group) override
    {
        return gate("fchown") ? -1 : FileSystemCalls::fchown(file, owner, group);
    }
    int close(int file) override
    {
        const bool failed = gate("close");
        const int error = errno;
        // The descriptor is gone either way, as after a crash.
        FileSystemCalls::close(file);
        errno = error;
        return failed ? -1 : 0;
    }
    int fstatAt(int folder, const char* name, struct stat& info, int flags) override
    {
        if (gate("fstatat " + PathOf(folder, name)) || FileSystemCalls::fstatAt(folder, name, info, flags) != 0)
            return -1;
        mark(Absolute(folder, name), info);
        return 0;
    }
    int accessAt(int folder, const char* name, int mode, int flags) override
    {
        return gate("faccessat " + PathOf(folder, name)) ? -1 : FileSystemCalls::accessAt(folder, name, mode, flags);
    }
    ssize_t readLinkAt(int folder, const char* name, char* buffer, std::size_t size) override
    {
        return gate("readlinkat " + PathOf(folder, name)) ? -1
                                                          : FileSystemCalls::readLinkAt(folder, name, buffer, size);
    }
    int renameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) override
    {
        const char* how = flags == RENAME_NOREPLACE ? " (no replace)" : flags == RENAME_EXCHANGE ? " (exchange)" : "";
        if (gate("renameat2 " + PathOf(fromFolder, from) + " > " + PathOf(toFolder, to) + how))
            return -1;
        if (noRenameFlags && flags != 0)
            return Fail(EINVAL);
        if (Device(Absolute(fromFolder, from)) != Device(Absolute(toFolder, to)))
            return Fail(EXDEV);
        return FileSystemCalls::renameAt(fromFolder, from, toFolder, to, flags);
    }
    int linkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        if (gate("linkat " + PathOf(fromFolder, from) + " > " + PathOf(toFolder, to)))
            return -1;
        if (Device(Absolute(fromFolder, from)) != Device(Absolute(toFolder, to)))
            return Fail(EXDEV);
        return FileSystemCalls::linkAt(fromFolder, from, toFolder, to, flags);
    }
    int unlinkAt(int folder, const char* name, int flags) override
    {
        return gate("unlinkat " + PathOf(folder, name)) ? -1 : FileSystemCalls::unlinkAt(folder, name, flags);
    }
    int symlinkAt(const char* target, int folder, const char* name) override
    {
        return gate("symlinkat " + PathOf(folder, name) + " -> " + target)
                   ? -1
                   : FileSystemCalls::symlinkAt(target, folder, name);
    }
    int mkdirAt(int folder, const char* name, mode_t mode) override
    {
        return gate("mkdirat " + PathOf(folder, name)) ? -1 : FileSystemCalls::mkdirAt(folder, name, mode);
    }
    int readFolder(int folder, std::vector<std::string>& names) override
    {
        return gate("readFolder " + PathOf(folder, "")) ? -1 : FileSystemCalls::readFolder(folder, names);
    }
    int randomBytes(unsigned char* bytes, std::size_t size) override
    {
        if (gate("random"))
            return -1;
        // "aaaaaaaaaaab", "aaaaaaaaaaac", ... after the names asked for, so that every run names alike.
        const std::string next = handedOut_ < namesFirst.size() ? namesFirst[handedOut_] : std::string();
        ++handedOut_;
        for (std::size_t i = 0; i < size; ++i)
        {
            static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
            const char letter = i < next.size() ? next[i] : i + 1 == size ? kAlphabet[handedOut_ % 36] : 'a';
            bytes[i] = static_cast<unsigned char>(std::string(kAlphabet).find(letter));
        }
        return 0;
    }
    int realPath(const char* path, std::string& real) override
    {
        return gate(std::string("realpath ") + Relative(path)) ? -1 : FileSystemCalls::realPath(path, real);
    }
    int fileMask(mode_t& mask) override { return gate("umask") ? -1 : FileSystemCalls::fileMask(mask); }

    /** The path the call names, below the test's folder. */
    std::string PathOf(int folder, const char* name) const { return Relative(Absolute(folder, name)); }

private:
    /** Logs the call; true when it is not to take effect (errno set). */
    bool gate(const std::string& line)
    {
        const std::size_t index = log.size();
        log.push_back(line);
        if (before)
            before(line);
        if (!failFirst.empty() && line.rfind(failFirst, 0) == 0)
        {
            failFirst.clear();
            failAt = index;
        }
        if (index < crashAt && index < failFrom && index != failAt)
            return false;
        errno = index >= crashAt ? EIO : failWith;
        return true;
    }
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }
    static std::string FolderPath(int folder)
    {
        if (folder == AT_FDCWD)
        {
            char here[PATH_MAX];
            return ::getcwd(here, sizeof here) != nullptr ? here : "";
        }
        char path[PATH_MAX];
        const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path - 1);
        return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
    }
    static std::string Absolute(int folder, const char* name)
    {
        if (name[0] == '/')
            return name;
        return name[0] == 0 ? FolderPath(folder) : FolderPath(folder) + "/" + name;
    }
    std::string Relative(const std::string& path) const
    {
        return path.compare(0, root_.size() + 1, root_ + "/") == 0 ? path.substr(root_.size() + 1) : path;
    }
    int Device(const std::string& given) const
    {
        const std::string path = std::filesystem::path(given).lexically_normal().string();
        const bool other = !otherDevice.empty() && (path == otherDevice || path.rfind(otherDevice + "/", 0) == 0);
        return other ? 2 : 1;
    }
    void mark(const std::string& path, struct stat& info) const
    {
        if (Device(path) == 2)
            info.st_dev ^= 0x4000;
    }
    static std::string Octal(mode_t mode)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
        return text;
    }

    std::string root_;
    std::size_t handedOut_ = 0;
};

} // namespace patch_save_test
