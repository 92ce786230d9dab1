#pragma once

#include <string>

namespace VoltariumGUI
{

/** The two process-wide folders where panels find their GUI definition files (and their panel images): the
    product's module folder and a further folder that is searched for a definition the first one lacks.

    Every plug-in instance of the process reports the same module folder while panels of other instances may be
    loading on other threads, so each folder is set once: the first non-empty path stays for the life of the
    process, a later different one is reported and ignored. Reads and writes are locked; any thread. */
class GUIDefinitionFolders
{
public:
    GUIDefinitionFolders() = delete;

    static void SetDefaultFolder(const std::string& folder);
    static void SetFurtherFolder(const std::string& folder);

    /** Copies of the folders; empty until set. */
    static std::string GetDefaultFolder();
    static std::string GetFurtherFolder();
};

} // namespace VoltariumGUI
