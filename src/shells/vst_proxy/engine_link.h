#pragma once

// The effect engine as the proxy reaches it: found in the search folders, loaded once per process and never
// unloaded (the host may still hold engine instances when it unloads the proxy).

#include "platform/vst2/vst2_types.h"

#include <string>
#include <vector>

namespace voltarium::vst_proxy
{

using EngineEntry = AEffect* (*)(audioMasterCallback);

/** Result of one search: the entry, or null with a message saying what was tried. */
struct EngineLink
{
    EngineEntry entry = nullptr;
    std::string error;
};

/** Loads the first engine file found in `folders` by absolute path and looks up its VSTPluginMain. A file that
    exists but does not load, or lacks the entry, is reported and the search goes on in the next folder. */
EngineLink LinkEngine(const std::vector<std::string>& folders, const std::string& fileName);

} // namespace voltarium::vst_proxy
