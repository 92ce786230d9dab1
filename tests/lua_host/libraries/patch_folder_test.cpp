#include <string>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <unistd.h>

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

// The user's patches as the product's scripts list them for the browser, over a tree the Save dialog can make:
// My Patches is read alone, its folders unread until opened; a folder read lists its folders, then what could not
// be looked at, then its patches (any case of extension); an empty folder and one that cannot be read say so, and
// the terminal hears of what cannot be read once.
class PatchTree : public HostStateTest
{
protected:
    PatchTree() : dataHome("XDG_DATA_HOME", data.path().c_str())
    {
        const std::string scripts = VOLTARIUM_PRODUCT_SCRIPTS;
        EXPECT_EQ(run("package.path = '" + scripts + "/?.lua;' .. package.path\n"
                      "callbacks = { getDataPath = function(name) return '/factory/' .. name end }\n"
                      "synth = {}\n"
                      "folders = require 'patch_folders'\n"
                      "Browser = require 'patch_browser'\n"
                      // What the scripts say goes to the standard output: kept here instead.
                      "said = {}\n"
                      "io.stdout = { write = function(self, ...) said[#said + 1] = table.concat({ ... }) end }\n"
                      // Rows as one line: folder[children], patches and messages by their text.
                      "function shown(rows)\n"
                      "  local parts = {}\n"
                      "  for _, row in ipairs(rows) do\n"
                      "    parts[#parts + 1] = row.folder and (row.text .. (row.open and '+' or '') .. '['"
                      "      .. shown(row.sub) .. ']') or row.text\n"
                      "  end\n"
                      "  return table.concat(parts, ',')\n"
                      "end\n"
                      "function mine() return shown({ Browser.rows(folders.sections())[2] }) end\n"
                      "function opened(path) return shown(Browser.folderRows(folders.list(path))) end\n"),
                  "");
    }

    std::string patches(const std::string& relative = {}) const
    {
        return data.path("Orrexa/Voltarium KX-4/Patches" + (relative.empty() ? "" : "/" + relative));
    }

    TempFolder data;
    ScopedEnv dataHome;
};

TEST_F(PatchTree, MyPatchesIsReadAloneAndEachFolderWhenOpened)
{
    EXPECT_EQ(eval("mine()"), "My Patches+[No patches saved yet]");

    for (const char* file : {"Warm Pad.llon", "Bass.LLON", "Basses/Sub Bass.llon", "Basses/acid 10.llon",
                             "Basses/Acid 9.llon", "Basses/Deep/Lower/Low.llon", "Basses/notes.txt",
                             ".hidden/Gone.llon"})
        data.write("Orrexa/Voltarium KX-4/Patches/" + std::string(file), "{}");
    fs::create_directories(patches("Empty"));
    fs::create_directory_symlink("..", patches("Basses/Up")); // back to My Patches
    fs::create_symlink("Loop", patches("Loop"));              // a link that cannot be followed, even by root
    fs::create_symlink("Nowhere", patches("Dangling"));       // a link to nothing: no entry at all
    data.write("Orrexa/Voltarium KX-4/Patches/Locked/Secret.llon", "{}");
    fs::permissions(patches("Locked"), fs::perms::none);

    const std::string top = "My Patches+[Basses[],Empty[],Locked[],Loop cannot be read: Too many levels of symbolic "
                            "links,Bass,Warm Pad]";
    EXPECT_EQ(eval("mine()"), top);
    EXPECT_EQ(eval("opened('" + patches("Basses") + "')"), "Deep[],Up[],Acid 9,acid 10,Sub Bass");
    EXPECT_EQ(eval("opened('" + patches("Basses/Up") + "')"), "Basses[],Empty[],Locked[],Loop cannot be read: "
                                                              "Too many levels of symbolic links,Bass,Warm Pad");
    EXPECT_EQ(eval("opened('" + patches("Empty") + "')"), "This folder is empty");
    // Root reads a folder without permissions all the same; every other user is told why not.
    EXPECT_EQ(eval("opened('" + patches("Locked") + "')"),
              geteuid() == 0 ? "Secret" : "This folder cannot be read: Permission denied");
    EXPECT_EQ(eval("opened('" + patches("Warm Pad.llon") + "')"), "This folder cannot be read: Not a directory");

    // A patch's row carries its path, and so does a folder's, which Open never opens (it is no patch).
    EXPECT_EQ(eval("Browser.rows(folders.sections())[2].sub[6].data"), patches("Warm Pad.llon"));
    EXPECT_EQ(eval("Browser.rows(folders.sections())[2].sub[5].data"), patches("Bass.LLON"));
    EXPECT_EQ(eval("Browser.rows(folders.sections())[2].sub[1].data"), patches("Basses"));

    // Each thing that cannot be read is said once, however often it is listed.
    const std::string lines = eval("table.concat(said, '')");
    EXPECT_NE(lines.find("\"" + patches("Loop") + "\" could not be read"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"" + patches("Basses/Up/Loop") + "\" could not be read"), std::string::npos) << lines;
    EXPECT_EQ(lines.find(patches("Locked") + "\"") != std::string::npos, geteuid() != 0) << lines;
    const std::string count = eval("#said");
    EXPECT_EQ(eval("mine()"), top);
    EXPECT_EQ(eval("opened('" + patches("Locked") + "') ~= nil and #said"), count);
    fs::permissions(patches("Locked"), fs::perms::owner_all);
}

// My Patches itself unreadable says so in the tree rather than that nothing is saved; the factory section is
// unchanged. A file in its place is a case every user meets, root too.
TEST_F(PatchTree, AnUnreadableFolderOfMyOwnSaysSoInTheTree)
{
    data.write("Orrexa/Voltarium KX-4/Patches", "not a folder");
    EXPECT_EQ(eval("mine()"), "My Patches+[This folder cannot be read: Not a directory]");
    EXPECT_EQ(eval("shown({ Browser.rows(folders.sections())[1] })"), "Factory+[Init,Bass,Pad,Sequence]");
    EXPECT_EQ(eval("#said"), "1");
}

// Names need not be UTF-8: such a patch, and a folder of such a name, are listed with a name that can be shown, and
// their rows keep the path's bytes, which open them.
TEST_F(PatchTree, APatchWhoseNameIsNotUtf8IsListedAndOpens)
{
    data.write("Orrexa/Voltarium KX-4/Patches/Acid\xff Line.llon", "{ racks = {} }");
    data.write("Orrexa/Voltarium KX-4/Patches/Caf\xe9/Soft \xc3.llon", "{ version = 'v' }");
    EXPECT_EQ(eval("mine()"), "My Patches+[Caf\xef\xbf\xbd[],Acid\xef\xbf\xbd Line]");
    EXPECT_EQ(eval("Browser.rows(folders.sections())[2].sub[2].data"), patches("Acid\xff Line.llon"));
    EXPECT_EQ(eval("folders.read(Browser.rows(folders.sections())[2].sub[2].data)"), "{ racks = {} }");
    const std::string folder = eval("Browser.rows(folders.sections())[2].sub[1].data");
    EXPECT_EQ(eval("opened('" + folder + "')"), "Soft \xef\xbf\xbd");
    EXPECT_EQ(eval("folders.read(Browser.folderRows(folders.list('" + folder + "'))[1].data)"), "{ version = 'v' }");
    EXPECT_EQ(eval("select(2, folders.read('" + patches("Gone.llon") + "'))"), "No such file or directory");

    // Saved again, each is written where it lies, and no file or folder of a sanitised name appears beside it.
    const std::string inFolder = eval("Browser.folderRows(folders.list('" + folder + "'))[1].data");
    for (const std::string& path : {patches("Acid\xff Line.llon"), inFolder})
    {
        EXPECT_EQ(eval("tostring(folders.write('" + path + "', 'saved'))"), "true") << path;
        EXPECT_EQ(eval("folders.read('" + path + "')"), "saved") << path;
    }
    EXPECT_EQ(eval("mine()"), "My Patches+[Caf\xef\xbf\xbd[],Acid\xef\xbf\xbd Line]");
    EXPECT_EQ(eval("#folders.list('" + folder + "').patches"), "1");
}

// A patch file that links to nothing is a patch a user looks for: it is listed, marked, and reading it says that
// the file it links to is missing, by its path (a relative link's from its own folder). A link to nothing that is no
// patch file stays out.
TEST_F(PatchTree, APatchFileThatLinksToNothingIsListedMarkedAndSaysWhatIsMissing)
{
    data.write("Orrexa/Voltarium KX-4/Patches/Bass.llon", "{}");
    fs::create_symlink("Shared/Gone.llon", patches("Lead.llon"));
    fs::create_symlink("/nowhere/Pad.llon", patches("Pad.llon"));
    fs::create_symlink("Nowhere", patches("Dangling"));
    EXPECT_EQ(eval("mine()"), "My Patches+[Bass,Lead (its file is missing),Pad (its file is missing)]");
    EXPECT_EQ(eval("table.concat(orx.listFolder('" + patches() + "', '*.llon').missing, '|')"), "Lead.llon|Pad.llon");
    EXPECT_EQ(eval("Browser.rows(folders.sections())[2].sub[2].data"), patches("Lead.llon"));
    EXPECT_EQ(eval("select(2, folders.read('" + patches("Lead.llon") + "'))"),
              "The file it links to, \"" + patches("Shared/Gone.llon") + "\", is missing.");
    EXPECT_EQ(eval("select(2, folders.read('" + patches("Pad.llon") + "'))"),
              "The file it links to, \"/nowhere/Pad.llon\", is missing.");
    EXPECT_EQ(eval("#said"), "0") << "a link to nothing is no folder that cannot be read";
}

// The native look into one folder: entries in the order both file dialogs list them (case-blind, numbers by value,
// an accented letter beside its plain one), patch files whatever the case of their extension, hidden ones left out,
// a folder that does not exist empty, "~" as listFiles takes it, and the same id for every path to a folder.
// The folders that cannot be read are ones root cannot read either, so the error path runs on every machine.
TEST_F(PatchFolderTest, ListFolderGivesFilesFoldersAndWhatCouldNotBeLookedAt)
{
    const TempFolder folder;
    const ScopedEnv home("HOME", folder.path().c_str());
    for (const char* file : {"b 10.llon", "B 9.llon", "Bass.LLON", "Éclat.llon", "Echo.Llon", "x.txt", ".h.llon",
                             "Sub 2/a.llon", "sub 10/a.llon", "Zeta/a.llon", "Ärger/a.llon"})
        folder.write(file, "{}");
    fs::create_symlink("Loop", folder.root() / "Loop");
    fs::create_directory_symlink(".", folder.root() / "Self");
    struct Case
    {
        const char* name;
        std::string folder;
        const char* expression; // over the listing `l`, or the two answers `l, why` when it is nil
        const char* expected;
    };
    const Case cases[] = {
        {"files, any case of extension", folder.path(), "table.concat(l.files, '|')",
         "B 9.llon|b 10.llon|Bass.LLON|Echo.Llon|Éclat.llon"},
        {"folders, in the same order", folder.path(), "table.concat(l.folders, '|')", "Ärger|Self|Sub 2|sub 10|Zeta"},
        {"an entry that cannot be looked at", folder.path(),
         "#l.unreadable .. l.unreadable[1].name .. ': ' .. l.unreadable[1].why", "1Loop: Too many levels of symbolic links"},
        {"a link to the folder has its id", folder.path("Self"), "l.id ~= '' and l.id == orx.listFolder(here).id", "true"},
        {"the home folder by ~", "~", "table.concat(l.folders, '|') .. ' ' .. l.id", nullptr},
        {"below the home folder by ~/", "~/Zeta", "table.concat(l.files, '|')", "a.llon"},
        {"a folder that does not exist", folder.path("missing"), "#l.files + #l.folders", "0"},
        {"a link to itself", folder.path("Loop"), "tostring(l) .. ': ' .. why", "nil: Too many levels of symbolic links"},
        {"a file where a folder is expected", folder.path("x.txt"), "tostring(l) .. ': ' .. why", "nil: Not a directory"},
        {"a folder below a file", folder.path("x.txt/a"), "tostring(l) .. ': ' .. why", "nil: Not a directory"},
        {"a relative path", "relative", "tostring(l) .. ': ' .. why", "nil: the folder's path is not absolute"},
    };
    const std::string here = eval("(function() local l = orx.listFolder('" + folder.path() +
                                  "') return table.concat(l.folders, '|') .. ' ' .. l.id end)()");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run("here = '" + folder.path() + "'\nl, why = orx.listFolder('" + c.folder + "', '*.llon')"), "");
        EXPECT_EQ(eval(c.expression), c.expected != nullptr ? std::string(c.expected) : here);
    }
    // listFiles takes the same folders and lists in the same order.
    EXPECT_EQ(eval("table.concat(orx.listFiles('~', '*.llon'), '|')"), "B 9.llon|b 10.llon|Bass.LLON|Echo.Llon|Éclat.llon");
    EXPECT_EQ(eval("table.concat(orx.listFiles('~/Zeta', '*.LLON'), '|')"), "a.llon");
}

} // namespace
} // namespace lua_host_test
