/*
 * Finds the engine's shared library in an ordered list of folders, loads it once and makes engine
 * instances through its VST2 entry. createEngineEffect goes through load, which takes the load
 * lock only while no handle is stored and runs tryLoad under it. The path and error texts have
 * their own lock, held only briefly, so reading them does not wait for a running dlopen.
 */
#include "shells/common/engine_library.h"

#include "platform/os/os_known_folders.h"
#include "platform/os/os_path_parts.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>

namespace kx4::shells
{
namespace
{

// stat follows symbolic links, so a link to a regular file counts, while a folder or a path that
// cannot be examined does not.
bool IsRegularFile(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

using VstPluginMainProc = AEffect* (*)(audioMasterCallback);

} // namespace

EngineLibrary::EngineLibrary(std::string engineFileName, std::vector<std::string> folders)
    : engineFileName_(std::move(engineFileName)), folders_(std::move(folders))
{
}

std::vector<std::string> EngineLibrary::DefaultFolders()
{
    std::vector<std::string> folders;
    // os::ModuleFilePath resolves the library that this code is linked into: the shell.
    if (const auto shell = os::ModuleFilePath(); shell.has_value() && !os::FolderOf(*shell).empty())
        folders.push_back(os::FolderOf(*shell));
    // Comes second, so an engine lying beside the shell wins over the installed one.
    folders.push_back(os::InstallDataRoot() + "/Orrexa/Voltarium KX-4/bin64");
    return folders;
}

void* EngineLibrary::tryLoad()
{
    // Collects one line per failed folder; it becomes lastError_ only when every folder has
    // failed.
    std::string errors;
    for (const std::string& folder : folders_)
    {
        if (folder.empty() || folder.front() != '/')
            continue; // only absolute paths: a relative one would depend on the host's current folder
        std::string path = folder;
        if (path.back() != '/')
            path += '/';
        path += engineFileName_;
        if (!IsRegularFile(path))
        {
            errors += path + ": not found\n";
            continue;
        }
        // RTLD_NOW makes unresolved functions fail here, where the next folder can still be tried,
        // and RTLD_LOCAL keeps the engine's symbols from resolving references in libraries loaded
        // later.
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        {
            const std::lock_guard<std::mutex> lock(textLock_);
            loadedPath_ = path;
            lastError_.clear();
            return handle;
        }
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* reason = ::dlerror();
        errors += path + ": " + (reason != nullptr ? reason : "cannot be loaded") + "\n";
    }
    const std::lock_guard<std::mutex> lock(textLock_);
    lastError_ = errors.empty() ? "no folder to search" : errors;
    return nullptr;
}

void* EngineLibrary::load()
{
    if (void* handle = handle_.load(std::memory_order_acquire))
        return handle;
    // Not std::call_once: a failed load must leave the way open for the next call, and libstdc++'s call_once does
    // not survive the exception that would signal the failure (it hangs under ThreadSanitizer).
    const std::lock_guard<std::mutex> lock(loadLock_);
    // Another thread may have finished loading while this one waited; the mutex already gives the
    // ordering, so a relaxed read is enough.
    if (void* handle = handle_.load(std::memory_order_relaxed))
        return handle;
    void* handle = tryLoad();
    handle_.store(handle, std::memory_order_release);
    return handle;
}

AEffect* EngineLibrary::createEngineEffect(audioMasterCallback hostCallback)
{
    void* handle = load();
    if (handle == nullptr || hostCallback == nullptr)
        return nullptr;
    auto entry = reinterpret_cast<VstPluginMainProc>(::dlsym(handle, "VSTPluginMain"));
    if (entry == nullptr)
    {
        const std::lock_guard<std::mutex> lock(textLock_);
        lastError_ = loadedPath_ + ": no VSTPluginMain";
        return nullptr;
    }
    AEffect* effect = entry(hostCallback);
    // An object without the VST2 magic number is not handed out as an effect.
    return effect != nullptr && effect->magic == kEffectMagic ? effect : nullptr;
}

std::string EngineLibrary::loadedPath() const
{
    const std::lock_guard<std::mutex> lock(textLock_);
    return loadedPath_;
}

std::string EngineLibrary::lastError() const
{
    const std::lock_guard<std::mutex> lock(textLock_);
    return lastError_;
}

} // namespace kx4::shells
