/*
 * Keeps one folder path for the whole process behind a mutex; the first non-empty path wins, and
 * readers get a copy made under the lock.
 */
#include "gui/definitions/gui_definition_folders.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <mutex>

namespace VoltariumGUI
{

namespace
{

std::mutex& FolderLock()
{
    static std::mutex lock;
    return lock;
}

std::string& DefaultFolder()
{
    static std::string folder;
    return folder;
}

// The default argument is evaluated where SetOnce is called, so the log names SetDefaultFolder and
// not this helper. Storing an empty path leaves the folder unset, and a later call can still fill
// it.
void SetOnce(std::string& stored, const std::string& folder,
             const std::source_location& caller = std::source_location::current())
{
    const std::scoped_lock guard(FolderLock());
    if (stored.empty())
    {
        stored = folder;
    }
    else if (folder != stored)
    {
        kx4::os::LogFrom(caller.function_name(), "keeping %s, ignoring %s", stored.c_str(), folder.c_str());
    }
}

std::string Read(const std::string& stored)
{
    const std::scoped_lock guard(FolderLock());
    return stored;
}

} // namespace

void GUIDefinitionFolders::SetDefaultFolder(const std::string& folder)
{
    SetOnce(DefaultFolder(), folder);
}

std::string GUIDefinitionFolders::GetDefaultFolder()
{
    return Read(DefaultFolder());
}

} // namespace VoltariumGUI
