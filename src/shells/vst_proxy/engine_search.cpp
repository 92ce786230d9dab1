/*
 * Builds the ordered list of folders to search for the engine library, without checking that they
 * exist. EngineFolders puts the setting file's folder last; ReadSystemEngineFolder checks and
 * reads that file, and ParseEngineFolderSetting takes the path from its text. No state is kept
 * between calls.
 */
#include "shells/vst_proxy/engine_search.h"

#include "platform/os/os_known_folders.h"
#include "platform/os/os_path_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <sstream>

namespace kx4::vst_proxy
{
namespace
{

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string> ParseEngineFolderSetting(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    const std::string prefix = std::string(kFolderKey) + "=";
    while (std::getline(lines, line))
    {
        line = Trimmed(line);
        // The key must touch the equals sign: "VST64Folder =/opt" is passed over, as is
        // "#VST64Folder=/opt".
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string folder = Trimmed(line.substr(prefix.size()));
        // "/opt/kx4//" becomes "/opt/kx4"; the size check keeps a lone "/" whole.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // The first matching line decides: an empty or relative value gives none, even if a later
        // line names an absolute folder.
        if (folder.empty() || folder.front() != '/')
            return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

std::optional<std::string> ReadSystemEngineFolder(const std::string& path, std::string* refusal)
{
    // Opened without following a link and checked on the open descriptor, so the file checked is the file read.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing file and a symbolic link as the last path component both end here, leaving refusal
    // untouched.
    if (fd < 0)
        return std::nullopt;
    struct stat status
    {};
    std::string text;
    // fstat runs first, so status is examined only once filled. Mode 0644 passes, 0664 does not.
    bool trusted = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == 0 &&
                   (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (trusted)
    {
        std::array<char, 4096> buffer{};
        ssize_t got = 0;
        while (text.size() < 65536 && (got = read(fd, buffer.data(), buffer.size())) > 0)
            text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    else if (refusal != nullptr)
    {
        *refusal = path + " ignored: it must be a regular file owned by root and writable by root only";
    }
    close(fd);
    if (!trusted)
        return std::nullopt;
    return ParseEngineFolderSetting(text);
}

std::vector<std::string> EngineFolders(const std::optional<std::string>& proxyFile, const std::string& installFolder,
                                       const std::string& settingPath, std::string* refusal)
{
    std::vector<std::string> folders;
    if (proxyFile)
    {
        if (std::string own = os::FolderOf(*proxyFile); !own.empty())
            folders.push_back(own);
    }
    if (!installFolder.empty())
        folders.push_back(installFolder);
    // Appended without comparison, so a folder already listed appears twice.
    if (auto setting = ReadSystemEngineFolder(settingPath, refusal))
        folders.push_back(*setting);
    return folders;
}

std::string InstallEngineFolder()
{
    return os::InstallDataRoot() + "/Orrexa/Voltarium KX-4/bin64";
}

} // namespace kx4::vst_proxy
