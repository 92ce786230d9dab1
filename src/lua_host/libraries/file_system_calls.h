#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace orx::patch_save
{

// Every call the patch-file transaction makes of the file system, in one place, so that a test can fail any of
// them with an error number, or let none after a given one take effect (as a crash there would), and watch what the
// transaction asks for. The default calls the system; each answers as the system call of the same name does: -1
// (or a negative length) and errno on a failure.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;

    virtual int openAt(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t write(int file, const void* bytes, std::size_t size);
    virtual int fsync(int file);
    virtual int fstat(int file, struct stat& info);
    virtual int fchmod(int file, mode_t mode);
    virtual int fchown(int file, uid_t owner, gid_t group);
    virtual int close(int file);
    virtual int fstatAt(int folder, const char* name, struct stat& info, int flags);
    virtual int accessAt(int folder, const char* name, int mode, int flags);
    virtual ssize_t readLinkAt(int folder, const char* name, char* buffer, std::size_t size);
    /** renameat2: `flags` 0, RENAME_NOREPLACE or RENAME_EXCHANGE. */
    virtual int renameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
    virtual int linkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    virtual int unlinkAt(int folder, const char* name, int flags);
    virtual int symlinkAt(const char* target, int folder, const char* name);
    virtual int mkdirAt(int folder, const char* name, mode_t mode);
    /** The names in the folder, "." and ".." left out. */
    virtual int readFolder(int folder, std::vector<std::string>& names);
    /** Random bytes (getrandom): they make the names of temporary files. */
    virtual int randomBytes(unsigned char* bytes, std::size_t size);
    /** The path with every link and "." or ".." resolved (realpath). */
    virtual int realPath(const char* path, std::string& real);
    /** The process's file mask, read from /proc (setting it to read it would change it for every thread); -1 where
        it cannot be read. */
    virtual int fileMask(mode_t& mask);
};

/** The calls as the system makes them. It keeps no state: one serves every thread. */
FileSystemCalls& SystemFileCalls();

} // namespace orx::patch_save
