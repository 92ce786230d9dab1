#include "lua_host/gui/dialogs/shown_file_names.h"

#include "lua_host/libraries/shown_text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

namespace orx
{
namespace
{

bool IsThere(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

/** The one entry of the folder (bytes) whose name shows as `shown`; none when no entry or several do. */
std::optional<std::string> EntryShownAs(const std::string& folder, const juce::String& shown)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()), ::closedir);
    if (dir == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir.get()))
    {
        if (ShownText(entry->d_name) != shown)
            continue;
        if (found)
            return std::nullopt;
        found = entry->d_name;
    }
    return found;
}

} // namespace

juce::String ShownText(std::string_view bytes)
{
    const std::string shown = TextAsShown(bytes);
    return juce::String::fromUTF8(shown.data(), static_cast<int>(shown.size()));
}

std::string PathOnDisk(const juce::File& chosen, const std::string& start)
{
    const juce::String shown = chosen.getFullPathName();
    const std::string asShown = shown.toStdString();
    if (!shown.contains(juce::String::charToString(0xfffd)))
        return asShown;
    // Left as it was offered, the name is the start's, also where another file's name looks the same.
    if (!start.empty() && ShownText(start) == shown)
        return start;
    if (IsThere(asShown))
        return asShown;
    // Folder by folder from the root: each part not there as it is stands for the one entry shown so.
    std::string path;
    for (const juce::String& part : juce::StringArray::fromTokens(shown, "/", {}))
    {
        if (part.isEmpty())
            continue;
        std::string next = path + "/" + part.toStdString();
        if (!IsThere(next))
            if (const auto entry = EntryShownAs(path, part))
                next = path + "/" + *entry;
        path = std::move(next);
    }
    return path;
}

} // namespace orx
