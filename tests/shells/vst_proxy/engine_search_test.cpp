// The proxy's search for the effect engine: the order of the folders and the one system setting it trusts.

#include "shells/vst_proxy/engine_search.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kx4::vst_proxy
{
namespace
{

namespace fs = std::filesystem;

// A folder of its own for one test: the constructor makes it, and the destructor removes it with
// everything the test put inside, links included.
struct TempFolder
{
    TempFolder()
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/vst_proxy_test_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const std::string& name, const std::string& text) const
    {
        const std::string full = path + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before its path is handed back.
        std::ofstream(full) << text;
        return full;
    }
    std::string path;
};

TEST(VstProxySearch, ParsesTheFolderSetting)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> folder;
    };
    // The third case passes over another key's line and trims both ends of the value but keeps the
    // blank inside "x y". A relative path or an empty value gives no folder, just as an empty text
    // does.
    const Case cases[] = {
        {"VST64Folder=/usr/lib/orrexa\n", "/usr/lib/orrexa"},
        {"# engine\n  VST64Folder = /opt/x y/bin64/  \n", std::nullopt}, // the key is exact: no blank before '='
        {"other=1\nVST64Folder= /opt/x y/bin64/ \n", "/opt/x y/bin64"},
        {"VST64Folder=relative/folder\n", std::nullopt},
        {"VST64Folder=\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEngineFolderSetting(c.text), c.folder) << c.text;
}

TEST(VstProxySearch, TrustsOnlyARootOwnedSettingFile)
{
    TempFolder folder;
    const std::string setting = folder.file("setting.conf", "VST64Folder=/somewhere/bin64\n");
    // Set explicitly because the umask decides the mode a new file gets.
    chmod(setting.c_str(), 0644);
    std::string refusal;
    // Only as root does the new file belong to root, so acceptance can be tested only then. For
    // another user the owner alone is reason enough to refuse.
    if (getuid() == 0)
    {
        EXPECT_EQ(ReadSystemEngineFolder(setting, &refusal), "/somewhere/bin64");
        chmod(setting.c_str(), 0664); // group-writable: refused even for root's file
    }
    // Both ways meet here: root's file is refused for its mode 0664, another user's for its owner,
    // and either refusal has to mention root's ownership.
    EXPECT_EQ(ReadSystemEngineFolder(setting, &refusal), std::nullopt);
    EXPECT_NE(refusal.find("owned by root"), std::string::npos) << refusal;

    // A link is not followed, even to a file root owns.
    const std::string link = folder.path + "/link.conf";
    ASSERT_EQ(symlink("/etc/hostname", link.c_str()), 0);
    EXPECT_EQ(ReadSystemEngineFolder(link), std::nullopt);
    EXPECT_EQ(ReadSystemEngineFolder(folder.path + "/missing.conf"), std::nullopt);
}

TEST(VstProxySearch, SearchesOwnFolderThenInstallFolderThenSetting)
{
    EXPECT_EQ(EngineFolders(std::string("/usr/lib/vst/proxy.so"), "/opt/Orrexa/Voltarium KX-4/bin64", "/nonexistent"),
              (std::vector<std::string>{"/usr/lib/vst", "/opt/Orrexa/Voltarium KX-4/bin64"}));
    // Without a path for the proxy itself, its entry is left out of the list rather than left
    // empty.
    EXPECT_EQ(EngineFolders(std::nullopt, "/install", "/nonexistent"), (std::vector<std::string>{"/install"}));
    EXPECT_TRUE(InstallEngineFolder().ends_with("/Orrexa/Voltarium KX-4/bin64")) << InstallEngineFolder();
}

} // namespace
} // namespace kx4::vst_proxy
