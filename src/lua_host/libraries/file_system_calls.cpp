/*
 * Forwards the file operations of a patch save to Linux, mostly one system call per method with
 * its result and errno untouched. Folder arguments are open descriptors that relative names are
 * resolved against. The longer methods, which list a folder, draw random bytes, resolve a path or
 * read the file mask, turn several steps into the same convention of 0 or -1. SystemFileCalls
 * hands out the shared instance.
 */
#include "lua_host/libraries/file_system_calls.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orx::patch_save
{

int FileSystemCalls::openAt(int folder, const char* name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

ssize_t FileSystemCalls::write(int file, const void* bytes, std::size_t size)
{
    // May write fewer bytes than asked without failing, so the caller has to compare the count and
    // continue with the rest.
    return ::write(file, bytes, size);
}

int FileSystemCalls::fsync(int file)
{
    return ::fsync(file);
}

int FileSystemCalls::fstat(int file, struct stat& info)
{
    return ::fstat(file, &info);
}

int FileSystemCalls::fchmod(int file, mode_t mode)
{
    return ::fchmod(file, mode);
}

int FileSystemCalls::fchown(int file, uid_t owner, gid_t group)
{
    return ::fchown(file, owner, group);
}

int FileSystemCalls::close(int file)
{
    return ::close(file);
}

int FileSystemCalls::fstatAt(int folder, const char* name, struct stat& info, int flags)
{
    return ::fstatat(folder, name, &info, flags);
}

int FileSystemCalls::accessAt(int folder, const char* name, int mode, int flags)
{
    return ::faccessat(folder, name, mode, flags);
}

ssize_t FileSystemCalls::readLinkAt(int folder, const char* name, char* buffer, std::size_t size)
{
    // The target is not zero-terminated and is cut at `size`; only the returned length tells where
    // it ends.
    return ::readlinkat(folder, name, buffer, size);
}

int FileSystemCalls::renameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    // Through the system call: older C libraries lack the wrapper, and every Linux this runs on has the call.
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

int FileSystemCalls::linkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int FileSystemCalls::unlinkAt(int folder, const char* name, int flags)
{
    return ::unlinkat(folder, name, flags);
}

int FileSystemCalls::symlinkAt(const char* target, int folder, const char* name)
{
    return ::symlinkat(target, folder, name);
}

int FileSystemCalls::mkdirAt(int folder, const char* name, mode_t mode)
{
    return ::mkdirat(folder, name, mode);
}

// Appends to `names` without clearing it, in whatever order the folder yields; after a failure
// midway the names read so far remain.
int FileSystemCalls::readFolder(int folder, std::vector<std::string>& names)
{
    // A descriptor of its own: closedir closes the one it reads.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return -1;
    // From here closedir also closes `own`, but a null pointer runs no deleter, so the failure
    // branch closes the descriptor itself.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(own), ::closedir);
    if (entries == nullptr)
    {
        // close may overwrite errno, so the error from fdopendir is kept across it.
        const int error = errno;
        ::close(own);
        errno = error;
        return -1;
    }
    for (;;)
    {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(entries.get());
        if (entry == nullptr)
            return errno == 0 ? 0 : -1;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
}

int FileSystemCalls::randomBytes(unsigned char* bytes, std::size_t size)
{
    // A short count is a failure too, so 0 means the whole buffer was filled.
    return ::getrandom(bytes, size, 0) == static_cast<ssize_t>(size) ? 0 : -1;
}

int FileSystemCalls::realPath(const char* path, std::string& real)
{
    // Given no buffer, realpath allocates the result with malloc, hence the release through
    // std::free.
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path, nullptr), std::free);
    if (resolved == nullptr)
        return -1;
    real = resolved.get();
    return 0;
}

int FileSystemCalls::fileMask(mode_t& mask)
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return -1;
    char line[256];
    unsigned value = 0;
    bool found = false;
    // The mask is printed in octal: "Umask: 0022" is read by %o as 18, which is 022.
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
        found = std::sscanf(line, "Umask: %o", &value) == 1;
    // Closed before errno is set below, as fclose could change it.
    std::fclose(status);
    if (!found)
    {
        // A kernel older than 4.7 does not say.
        errno = ENODATA;
        return -1;
    }
    mask = static_cast<mode_t>(value);
    return 0;
}

FileSystemCalls& SystemFileCalls()
{
    // Built on the first call, which C++ makes safe when several threads arrive together.
    static FileSystemCalls calls;
    return calls;
}

} // namespace orx::patch_save
