#include "platform/vst3/module_entry.h"

#define VOLTARIUM_VST3_EXPORT extern "C" __attribute__((visibility("default")))

// Nothing to set up or tear down: the factory and the engine loader are static objects of the library, made at first
// use and ended when it is unloaded; the engine's own code stays loaded for the life of the process.
VOLTARIUM_VST3_EXPORT bool ModuleEntry(void*)
{
    return true;
}

VOLTARIUM_VST3_EXPORT bool ModuleExit()
{
    return true;
}

VOLTARIUM_VST3_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    kx4::vst3::PluginFactory& factory = kx4::vst3::ModuleFactory();
    factory.addRef();
    return &factory;
}
