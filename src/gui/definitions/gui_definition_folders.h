#pragma once

#include <string>

namespace VoltariumGUI
{

/** The process-wide folder where panels find their GUI definition files (and their panel images): the product's
    module folder.

    Every plug-in instance of the process reports the same module folder while panels of other instances may be
    loading on other threads, so the folder is set once: the first non-empty path stays for the life of the
    process, a later different one is reported and ignored. Reads and writes are locked; any thread. */
class GUIDefinitionFolders
{
public:
    GUIDefinitionFolders() = delete;

    static void SetDefaultFolder(const std::string& folder);

    /** A copy of the folder; empty until set. */
    static std::string GetDefaultFolder();
};

} // namespace VoltariumGUI
