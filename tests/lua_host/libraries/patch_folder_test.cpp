#include <string>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "lua_host/support/host_state_test.h"

namespace lua_host_test
{
namespace
{

using PatchFolderTest = HostStateTest;

// The patch browser's listing: plain files matching the wildcard, by name; nothing for a missing or relative folder.
TEST_F(PatchFolderTest, ListsMatchingFilesByNameAndMakesFolders)
{
    const juce::TemporaryFile temporary;
    const juce::File root = temporary.getFile();
    const std::string folder = root.getChildFile("a b/Patches").getFullPathName().toStdString();
    EXPECT_EQ(eval("#orx.listFiles('" + folder + "', '*.llon')"), "0");
    EXPECT_EQ(eval("orx.createFolder('" + folder + "')"), "true");
    for (const char* name : {"pad 10.llon", "Bass.llon", "pad 9.llon", "notes.txt"})
        ASSERT_TRUE(juce::File(folder).getChildFile(name).replaceWithText("{}"));
    ASSERT_TRUE(juce::File(folder).getChildFile("Sub.llon").createDirectory());
    EXPECT_EQ(eval("table.concat(orx.listFiles('" + folder + "', '*.llon'), '|')"), "Bass.llon|pad 9.llon|pad 10.llon");
    EXPECT_EQ(eval("#orx.listFiles('relative/folder')"), "0");
    EXPECT_EQ(eval("select(2, orx.createFolder('relative/folder'))"), "the folder's path is not absolute");
    EXPECT_EQ(eval("orx.createFolder('" + folder + "/Bass.llon/x')"), "nil");
    root.deleteRecursively();
}

} // namespace
} // namespace lua_host_test
