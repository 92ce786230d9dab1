// The proxy's VST2 entry: loads the effect engine on first use and hands every host call on to the engine's own
// entry, so the host talks to the engine directly from then on.

#include "platform/os/os_known_folders.h"
#include "shells/vst_proxy/engine_link.h"
#include "shells/vst_proxy/engine_search.h"

#include <cstdio>
#include <mutex>

namespace
{

using namespace voltarium::vst_proxy;

// Loaded lazily under call_once rather than from a static constructor: the host's dlopen of the proxy then does
// nothing but map it, and concurrent first calls load the engine once.
const EngineLink& Engine()
{
    static std::once_flag once;
    static EngineLink link;
    std::call_once(once, [] {
        std::string refusal;
        const auto folders =
            EngineFolders(voltarium::os::ModuleFilePath(), InstallEngineFolder(), kSystemSettingPath, &refusal);
        link = LinkEngine(folders, kEngineFileName);
        if (!refusal.empty())
            link.error += "\n  " + refusal;
    });
    return link;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    const EngineLink& engine = Engine();
    if (engine.entry == nullptr)
    {
        std::fprintf(stderr, "Voltarium KX-4 VST2 proxy: %s\n", engine.error.c_str());
        return nullptr;
    }
    return engine.entry(audioMaster);
}

// Older hosts look for `main`; the assembler gives that name to the same code (C++ reserves it for programs).
__asm__(".globl main\n\t.type main, @function\n\t.set main, VSTPluginMain");
