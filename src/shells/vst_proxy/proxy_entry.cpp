// The proxy's VST2 entry: loads the effect engine on first use and hands every host call on to the engine's own
// entry, so the host talks to the engine directly from then on.

#include "platform/os/os_known_folders.h"
#include "shells/common/engine_library.h"
#include "shells/vst_proxy/engine_search.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <string>

namespace
{

using namespace kx4::vst_proxy;

struct ProxyEngine
{
    ProxyEngine()
        : library(kEngineFileName,
                  EngineFolders(kx4::os::ModuleFilePath(), InstallEngineFolder(), kSystemSettingPath, &refusal))
    {}

    std::string refusal; // a system setting that was not trusted; before the library, which reads it
    kx4::shells::EngineLibrary library;
};

// Made at the first call rather than when the host maps the proxy: no loading from a static constructor. The
// library loads the engine once per process (under call_once) and never unloads it.
ProxyEngine& Engine()
{
    static ProxyEngine engine;
    return engine;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    ProxyEngine& engine = Engine();
    if (AEffect* effect = engine.library.createEngineEffect(audioMaster))
        return effect;
    std::string why = engine.library.lastError();
    if (!engine.refusal.empty())
        why += engine.refusal + "\n";
    kx4::os::LogText(
        "Voltarium KX-4 VST2 proxy: no effect instance; the engine library \"%s\" could not be loaded or "
        "refused:\n%s",
        kEngineFileName, why.c_str());
    return nullptr;
}

// Older hosts look for `main`; the assembler gives that name to the same code (C++ reserves it for programs).
__asm__(".globl main\n\t.type main, @function\n\t.set main, VSTPluginMain");
