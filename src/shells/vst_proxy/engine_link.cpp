/*
 * Searches the folders in order for the engine library and returns the VSTPluginMain of the first
 * file that loads and has it. A folder that fails adds a line with its reason to tried, and the
 * error is built from these lines when no folder is left.
 */
#include "shells/vst_proxy/engine_link.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace voltarium::vst_proxy
{

EngineLink LinkEngine(const std::vector<std::string>& folders, const std::string& fileName)
{
    EngineLink link;
    std::string tried;
    for (const std::string& folder : folders)
    {
        const std::string path = folder + "/" + fileName;
        struct stat status{};
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        {
            tried += "\n  " + path + ": not found";
            continue;
        }
        // RTLD_NOW resolves the library's functions at once, so a missing symbol fails here, with
        // a reason, rather than during a later call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
        {
            const char* why = dlerror();
            tried += "\n  " + path + ": " + (why != nullptr ? why : "cannot be loaded");
            continue;
        }
        auto* entry = reinterpret_cast<EngineEntry>(dlsym(module, "VSTPluginMain"));
        if (entry == nullptr)
        {
            // Kept loaded: unloading a library whose start-up ran is not worth the risk for a file that is wrong.
            tried += "\n  " + path + ": has no VSTPluginMain";
            continue;
        }
        // The module handle is not kept, so the engine stays loaded.
        link.entry = entry;
        return link;
    }
    link.error = "the effect engine library \"" + fileName + "\" could not be loaded; looked for:" +
                 (tried.empty() ? std::string("\n  (no folder to search)") : tried);
    return link;
}

} // namespace voltarium::vst_proxy
