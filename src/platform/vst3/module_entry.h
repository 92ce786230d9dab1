#pragma once

// The exported entry points of a VST 3 plug-in library on Linux: ModuleEntry and ModuleExit, which the host calls
// around its use of the library, and GetPluginFactory. Each plug-in library defines ModuleFactory() once.

#include "platform/vst3/plugin_factory.h"

namespace kx4::vst3
{

/** The library's factory, made at the first call and kept until the library is unloaded. Defined by each plug-in. */
PluginFactory& ModuleFactory();

} // namespace kx4::vst3
