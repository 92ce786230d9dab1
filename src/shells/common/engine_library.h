#pragma once

// The engine library as the format shells see it: one process-wide loader per shell library that finds the
// installed engine, loads it once and hands out engine instances through its VST2 entry.
//
// The engine is loaded in place from its installed file (never from a copy, which another user could replace), with
// RTLD_NODELETE: hosts create instances from several threads and engine threads may outlive a shell's static
// destructors, so the engine's code is never unmapped while the process runs.

#include "platform/vst2/vst2_types.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace kx4::shells
{

class EngineLibrary
{
public:
    /** Looks for `engineFileName` in each of `folders`, in order (absolute paths, no trailing slash needed). */
    EngineLibrary(std::string engineFileName, std::vector<std::string> folders);

    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    /** The folders a shell searches: the folder of the shell library itself (inside its bundle), then the product's
        install folder "<data root>/Orrexa/Voltarium KX-4/bin64". */
    static std::vector<std::string> DefaultFolders();

    /** The library's handle, loading it at the first call. Thread-safe; loads at most once per process. A failed
        load leaves the object unloaded and the next call tries every folder again. Null on failure. */
    void* load();

    /** A new engine instance made by the library's VSTPluginMain with `hostCallback`, or null when the library cannot
        be loaded, has no VSTPluginMain, or the engine refuses. The caller owns it and ends it with effClose. */
    AEffect* createEngineEffect(audioMasterCallback hostCallback);

    /** Absolute path of the loaded file; empty until a load succeeded. */
    std::string loadedPath() const;

    /** Why the last load failed (the folders tried and dlerror's text); empty when it did not fail. */
    std::string lastError() const;

private:
    void* tryLoad();

    const std::string engineFileName_;
    const std::vector<std::string> folders_;
    std::mutex loadLock_; // one load at a time; later calls read the handle without it
    std::atomic<void*> handle_{nullptr};
    mutable std::mutex textLock_; // guards the two texts below
    std::string loadedPath_;
    std::string lastError_;
};

} // namespace kx4::shells
