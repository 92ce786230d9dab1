#pragma once

// File names as the dialogs show them and as the disk has them. A name on the disk is bytes and need not be UTF-8;
// the dialogs show each byte that is not part of a UTF-8 character as U+FFFD, as the patch lists do, and a name
// chosen as shown leads back to the entry it stands for.

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orx
{

inline juce::String ShownText(std::string_view bytes);

// What the two below are made of.
namespace shown_file_names_detail
{

inline constexpr char kReplacement[] = "\xef\xbf\xbd"; // U+FFFD

/** The length of the UTF-8 character at the start of `bytes`, 0 when they start with none. */
inline std::size_t CharacterLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char c = byte(0);
    const std::size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                             : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    // The second byte's range rules out overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
    for (std::size_t k = 1; k < length; ++k)
        if (byte(k) < (k == 1 ? low : 0x80) || byte(k) > (k == 1 ? high : 0xbf))
            return 0;
    return length;
}

inline bool IsThere(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

/** The one entry of the folder (bytes) whose name shows as `shown`; none when no entry or several do. */
inline std::optional<std::string> EntryShownAs(const std::string& folder, const juce::String& shown)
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

} // namespace shown_file_names_detail

/** The bytes as text to show: UTF-8 as it is, U+FFFD for each byte that is not part of a UTF-8 character. */
inline juce::String ShownText(std::string_view bytes)
{
    using namespace shown_file_names_detail;
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty())
    {
        const std::size_t length = CharacterLength(bytes);
        shown.append(length > 0 ? bytes.substr(0, length) : std::string_view(kReplacement));
        bytes.remove_prefix(length > 0 ? length : 1);
    }
    return juce::String::fromUTF8(shown.data(), static_cast<int>(shown.size()));
}

/** The path on the disk, as bytes, of a file a dialog answered as shown. A name that is there as it is stays so. A
    name with U+FFFD that is not there stands for the entry shown so: `start` (the path the dialog started at, as
    bytes) when that is shown so, else the one entry of its folder shown so. With no such entry, or several, the
    name stays as shown, a name of its own in UTF-8. */
inline std::string PathOnDisk(const juce::File& chosen, const std::string& start)
{
    using namespace shown_file_names_detail;
    const juce::String shown = chosen.getFullPathName();
    const std::string asShown = shown.toStdString();
    if (!shown.contains(juce::String::charToString(0xfffd)) || IsThere(asShown))
        return asShown;
    if (!start.empty() && ShownText(start) == shown)
        return start;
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
