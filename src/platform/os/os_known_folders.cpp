#include "platform/os/os_known_folders.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#ifndef VOLTARIUM_DATA_ROOT
#error "VOLTARIUM_DATA_ROOT must name the installation's data root"
#endif

namespace kx4::os
{

std::string InstallDataRoot()
{
    std::string root = VOLTARIUM_DATA_ROOT;
#if VOLTARIUM_DATA_ROOT_FROM_ENVIRONMENT
    if (const char* replaced = std::getenv("ORX_DATA_ROOT"); replaced != nullptr && *replaced != '\0')
        root = replaced;
#endif
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::optional<std::string> UserConfigFolder()
{
    // An empty variable counts as unset, as the XDG rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && *config != '\0')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::string(home) + "/.config";
    else
        return std::nullopt;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::optional<std::string> ModuleFilePath()
{
    Dl_info info{};
    // Libraries are loaded by absolute path; a relative name is the program's own start name, which no longer
    // resolves once the current folder has changed.
    if (dladdr(reinterpret_cast<void*>(&ModuleFilePath), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/')
    {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved) != nullptr)
            return std::string(resolved);
    }
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length <= 0)
        return std::nullopt;
    return std::string(exe, static_cast<std::size_t>(length));
}

} // namespace kx4::os
