#pragma once

// Where the VST2 proxy looks for the effect engine library, in order, and the one system-wide setting it trusts.
// Nothing here reads a file a user could write: the proxy's own folder and the install folder come from the file
// system's layout, and the setting file counts only when root owns it and no one else can write it.

#include <optional>
#include <string>
#include <vector>

namespace kx4::vst_proxy
{

/** File name of the effect engine library in every folder the proxy searches. */
inline constexpr const char* kEngineFileName = "Voltarium KX-4 Effect Shared.bin";

/** The system-wide setting naming the folder of the engine, as a line "VST64Folder=/absolute/folder". */
inline constexpr const char* kSystemSettingPath = "/etc/orrexa/voltarium-kx4.conf";
inline constexpr const char* kFolderKey = "VST64Folder";

/** The folder named by the setting file at `path`, or none when the file is missing, is not a regular file owned
    by root, can be written by its group or by others, holds no such line, or names a relative folder. A file that
    is refused for its owner or mode is reported on `refusal`. */
std::optional<std::string> ReadSystemEngineFolder(const std::string& path, std::string* refusal = nullptr);

/** The value of the first "VST64Folder=" line of a setting text, surrounding blanks removed; none when there is
    no such line or the folder is not absolute. */
std::optional<std::string> ParseEngineFolderSetting(const std::string& text);

/** Candidate folders in search order: the folder of `proxyFile` (the proxy library itself), the install folder
    `installFolder`, then the folder of the setting file when it is trusted. Empty entries are left out. */
std::vector<std::string> EngineFolders(const std::optional<std::string>& proxyFile, const std::string& installFolder,
                                       const std::string& settingPath, std::string* refusal = nullptr);

/** The install folder of the engine libraries: <data root>/Orrexa/Voltarium KX-4/bin64. */
std::string InstallEngineFolder();

} // namespace kx4::vst_proxy
