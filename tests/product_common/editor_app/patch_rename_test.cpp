// A patch renamed in the top bar, then saved: a user's patch is stored under its new name in its own folder and no
// longer under the old one, asking before it replaces another patch; a factory patch stays read only; a name no file
// could carry is refused with a word why. The editor scripts run in a plain Lua state with the host's file functions
// and a small stand-in for the rest of the host; the patches are real files in the test's own folder.

#include "stand_in_host.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The steps a user takes, on the stand-in host: the patch menu, the browser and the name field in the top bar.
constexpr const char* kSteps = R"lua(
  entry = require 'patch_entry'
  controls = app.topBar.controls(app.editor.parts.topBar)
  local function click(r) callbacks.onMouseDown(r.x + r.w / 2, r.y + r.h / 2, 1, 1) end
  -- Patch, then the item with that text.
  function choose(text)
    shownMenu = nil
    click(controls.menu)
    for _, item in ipairs(shownMenu) do
      if item[1] == text then return chooseItem(item.id) end
    end
    error('no menu item ' .. text)
  end
  -- Patch, Open..., and the browser gives the file.
  function open(path)
    app.browser.show = function(self, sections, onChosen) onChosen(path) end
    choose('Open...')
  end
  -- A click on the name in the bar, the name typed, and Return.
  function rename(name)
    click(controls.name)
    field.endEdit(name, true, false)
    callbacks.onTimer()
  end
  function state() return entry.read(app.session.hostState()) end
)lua";

class PatchRename : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
        fs::create_directories(Patches());
        fs::create_directories(root_ / "data/Patches/Synth");
        Write(root_ / "data/Patches/Synth/Bass.llon", kPatch);
        L_ = editor_app_test::NewStandInHost("DATA = '" + (root_ / "data").string() + "'");
        Run(kSteps);
    }
    void TearDown() override
    {
        lua_close(L_);
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root_);
    }

    void Run(const std::string& chunk) { editor_app_test::RunChunk(L_, chunk); }
    std::string Eval(const std::string& expression) { return editor_app_test::Evaluate(L_, expression); }

    /** Patch, then the item with that text. */
    void Choose(const std::string& item) { Run("choose(" + Quoted(item) + ")"); }

    /** A Lua string literal of the text. */
    static std::string Quoted(const std::string& text)
    {
        std::string quoted = "'";
        for (const char c : text)
            quoted += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return quoted + "'";
    }

    fs::path Patches() const { return root_ / "Orrexa/Voltarium KX-4/Patches"; }

    static void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    /** The user's patch "My Acid Line" in that folder below the patches, opened from the browser. */
    fs::path OpenMyAcidLine(const std::string& folder = "")
    {
        const fs::path file = Patches() / folder / "My Acid Line.llon";
        Write(file, "{\n  kx4Editor = {cableLevel=200,name=\"My Acid Line\",},\n  racks = {},\n  version = \"v\",\n}");
        Run("open(" + Quoted(file.string()) + "); calls = {}");
        return file;
    }

    static constexpr const char* kPatch = "{\n  racks = {},\n  version = \"v\",\n}";
    fs::path root_ = fs::temp_directory_path() / ("kx4_patch_rename_" + std::to_string(::getpid()));
    lua_State* L_ = nullptr;
};

// Save after a rename writes the patch under the new name in the same folder, with no dialog, then removes the old
// file; the bar, the host's state and the next Save follow the new file. A name with '/' goes into folders below, as
// the Save dialog stores such a name, named after its last part; parts that would lead out of the folder are left out.
TEST_F(PatchRename, SaveStoresAUsersPatchUnderItsNewNameInItsFolderAndNoLongerUnderTheOld)
{
    struct Case
    {
        const char* folder;
        const char* typed;
        const char* file; // below the folder
        const char* name;
    };
    for (const Case& c : {Case{"", "Acid Two", "Acid Two.llon", "Acid Two"},
                          Case{"Basses", "  Acid Two ", "Acid Two.llon", "Acid Two"},
                          Case{"", "Acid/Two", "Acid/Two.llon", "Two"},
                          Case{"Basses", "Deep/Sub/Acid Two", "Deep/Sub/Acid Two.llon", "Acid Two"},
                          Case{"Basses", "../../Acid Two", "Acid Two.llon", "Acid Two"},
                          Case{"", "/Acid Two", "Acid Two.llon", "Acid Two"}})
    {
        const fs::path old = OpenMyAcidLine(c.folder);
        Run("undoItems = { 'Add LFO' }");
        Run(std::string("rename(") + Quoted(c.typed) + ")");
        EXPECT_EQ(Eval("tostring(app.topBar.modified)"), "true") << c.typed;
        Choose("Save");
        const fs::path saved = Patches() / c.folder / c.file;
        EXPECT_EQ(Eval("#calls"), "0") << c.typed << ": " << Eval("calls[1]");
        EXPECT_NE(Read(saved).find("cableLevel=200,name=\"" + std::string(c.name) + "\""), std::string::npos)
            << c.typed;
        EXPECT_FALSE(fs::exists(old)) << c.typed;
        Run("callbacks.onTimer()");
        EXPECT_EQ(Eval("app.topBar.patchName .. '|' .. tostring(app.topBar.modified) .. '|' .. app.session.file"),
                  std::string(c.name) + "|false|" + saved.string())
            << c.typed;
        EXPECT_EQ(Eval("state().file"), saved.string()) << c.typed;
        EXPECT_EQ(Eval("#undoItems"), "1") << c.typed << ": a save keeps the undo history";

        // The next Save writes the same file again, without a question.
        Run("undoItems = { 'Add LFO', 'Add VCO' }");
        Choose("Save");
        EXPECT_EQ(Eval("#calls"), "0") << c.typed;
        EXPECT_NE(Read(saved).find("Add VCO"), std::string::npos) << c.typed;
        fs::remove_all(Patches());
        fs::create_directories(Patches());
    }
}

// A user's file goes by its file's name, the one the browser lists: a file renamed outside the program, or one whose
// extension is in capitals, opens under that name and Save writes it where it is, moving nothing.
TEST_F(PatchRename, AFileOpensUnderItsOwnNameAndSaveLeavesItWhereItIs)
{
    struct Case
    {
        const char* file;
        const char* storedName;
        const char* name;
    };
    for (const Case& c : {Case{"Acid.llon", "My Acid Line", "Acid"}, Case{"Bass.LLON", "Bass", "Bass"},
                          Case{"Pads/Soft.Llon", "Warm Pad", "Soft"}})
    {
        const fs::path file = Patches() / c.file;
        Write(file, std::string("{\n  kx4Editor = {cableLevel=200,name=\"") + c.storedName +
                        "\",},\n  racks = {},\n  version = \"v\",\n}");
        Run("open(" + Quoted(file.string()) + "); calls = {}");
        Run("callbacks.onTimer()");
        EXPECT_EQ(Eval("app.topBar.patchName .. '|' .. tostring(app.topBar.modified)"), std::string(c.name) + "|false")
            << c.file;
        Run("undoItems = { 'Add LFO' }");
        Choose("Save");
        EXPECT_EQ(Eval("#calls"), "0") << c.file << ": " << Eval("calls[1]");
        EXPECT_NE(Read(file).find("Add LFO"), std::string::npos) << c.file;
        EXPECT_NE(Read(file).find(std::string("name=\"") + c.name + "\""), std::string::npos) << c.file;
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(Patches()))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u) << c.file << ": nothing else is written";
        fs::remove_all(Patches());
        fs::create_directories(Patches());
    }
}

// Another patch has the new name: Save asks first. Yes replaces it and removes the old file; No writes nothing and
// goes to the Save dialog at that name, where Cancel leaves everything as it was and another name saves there (the
// old file then stays, as after any Save As).
TEST_F(PatchRename, SaveAsksBeforeItReplacesAnotherPatchOfTheNewName)
{
    const fs::path other = Patches() / "Acid Two.llon";
    for (const bool replace : {false, true})
    {
        Write(other, "{}");
        const fs::path old = OpenMyAcidLine();
        const std::string before = Read(old);
        Run("rename('Acid Two'); answers = { " + std::string(replace ? "true" : "false") + " }; chosenFile = nil");
        Choose("Save");
        EXPECT_EQ(Eval("calls[1]"), "ask Replace File A patch file \"Acid Two\" already exists.\nReplace it?");
        if (replace)
        {
            EXPECT_EQ(Eval("#calls"), "1");
            EXPECT_NE(Read(other).find("name=\"Acid Two\""), std::string::npos);
            EXPECT_FALSE(fs::exists(old));
            EXPECT_EQ(Eval("app.session.file .. tostring(app.session.isModified())"), other.string() + "false");
            continue;
        }
        EXPECT_EQ(Eval("#calls .. ' ' .. calls[2]"), "2 saveDialog " + other.string() + " *.llon");
        EXPECT_EQ(Read(other), "{}");
        EXPECT_EQ(Read(old), before);
        EXPECT_EQ(Eval("app.session.name .. '|' .. app.session.file .. '|' .. tostring(app.session.isModified())"),
                  "Acid Two|" + old.string() + "|true");

        Run("answers = { false }; chosenFile = " + Quoted((Patches() / "Acid Three").string()) + "; calls = {}");
        Choose("Save");
        EXPECT_NE(Read(Patches() / "Acid Three.llon").find("name=\"Acid Three\""), std::string::npos);
        EXPECT_EQ(Read(other), "{}");
        EXPECT_EQ(Read(old), before);
        EXPECT_EQ(Eval("app.session.name .. tostring(app.session.isModified())"), "Acid Threefalse");
        fs::remove(Patches() / "Acid Three.llon");
    }
}

// A save that fails after a rename loses nothing: the old file stays as it was, the patch keeps its new name, its
// file and its unsaved mark, and the message names the file once.
TEST_F(PatchRename, AFailedSaveKeepsTheOldFileAndTheUnsavedPatch)
{
    const fs::path old = OpenMyAcidLine();
    const std::string before = Read(old);
    Write(Patches() / "Taken", "a file where the new name needs a folder");
    Run("rename('Taken/Acid Two')");
    Choose("Save");
    const std::string message = Eval("calls[#calls]");
    EXPECT_EQ(message.rfind("tell Save Patch The patch could not be saved to \"", 0), 0u) << message;
    const std::string target = (Patches() / "Taken/Acid Two.llon").string();
    EXPECT_NE(message.find(target), std::string::npos) << message;
    EXPECT_EQ(message.find(target, message.find(target) + 1), std::string::npos) << message;
    EXPECT_EQ(Read(old), before);
    EXPECT_EQ(Eval("app.session.name .. '|' .. app.session.file .. '|' .. tostring(app.session.isModified())"),
              "Taken/Acid Two|" + old.string() + "|true");
}

// A factory patch stays read only: renamed, its Save asks for a file of the user's own under the new name, and the
// factory file is neither written nor removed.
TEST_F(PatchRename, AFactoryPatchStaysReadOnly)
{
    const fs::path factory = root_ / "data/Patches/Synth/Bass.llon";
    Choose("Bass");
    ASSERT_EQ(Eval("app.session.name .. tostring(app.session.file)"), "Bassnil");
    Run("rename('Bass Two'); chosenFile = nil; calls = {}");
    Choose("Save");
    EXPECT_EQ(Eval("#calls .. ' ' .. calls[1]"), "1 saveDialog " + (Patches() / "Bass Two.llon").string() + " *.llon");
    Run("chosenFile = " + Quoted((Patches() / "Bass Two").string()));
    Choose("Save");
    EXPECT_NE(Read(Patches() / "Bass Two.llon").find("name=\"Bass Two\""), std::string::npos);
    EXPECT_EQ(Read(factory), kPatch);
}

// A patch file that cannot be read: the message names its path once and says why.
TEST_F(PatchRename, TheMessageForAnUnreadablePatchNamesItsPathOnce)
{
    const std::string path = (Patches() / "Gone.llon").string();
    Run("open(" + Quoted(path) + ")");
    EXPECT_EQ(Eval("calls[#calls]"),
              "tell Open Patch The file \"" + path + "\" could not be read:\nNo such file or directory");
}

// The name field takes a name of any length; a name is taken when its file can be written (the file name with its
// extension, and the temporary file a save writes beside it, within the 255 bytes a file name may have), and a longer
// one is refused with a word why, the patch keeping its name. Bytes, not letters, count: "é" takes two.
TEST_F(PatchRename, ANameIsTakenWhenItsFileCanBeWrittenAndALongerOneIsRefusedWithAWordWhy)
{
    const fs::path old = OpenMyAcidLine();
    Run("rename('x')");
    EXPECT_EQ(Eval("fieldArguments[9] == nil or fieldArguments[9] == 0"), "true") << "the field cuts the name short";

    std::string accented;
    for (int i = 0; i < 121; ++i)
        accented += "\xc3\xa9";
    struct Case
    {
        std::string name;
        bool taken;
    };
    for (const Case& c : {Case{std::string(243, 'a'), true}, Case{accented + "a", true},
                          Case{"Deep/" + std::string(243, 'b'), true}, Case{std::string(244, 'a'), false},
                          Case{accented + "\xc3\xa9", false}, Case{std::string(256, 'c') + "/Acid", false},
                          Case{std::string(400, 'd'), false}})
    {
        const fs::path current = fs::path(Eval("app.session.file"));
        Run("calls = {}; rename(" + Quoted(c.name) + ")");
        if (!c.taken)
        {
            EXPECT_EQ(Eval("#calls .. ' ' .. tostring(calls[1]:match('^tell Rename Patch The name is too long'))"),
                      "1 tell Rename Patch The name is too long")
                << c.name.size();
            EXPECT_EQ(Eval("app.session.name ~= " + Quoted(c.name)), "true") << c.name.size();
            continue;
        }
        EXPECT_EQ(Eval("#calls .. app.session.name"), "0" + c.name);
        Choose("Save");
        EXPECT_EQ(Eval("#calls"), "0") << c.name.size() << ": " << Eval("calls[1]");
        const fs::path saved = Patches() / (c.name + ".llon");
        EXPECT_TRUE(fs::exists(saved)) << c.name.size();
        EXPECT_FALSE(fs::exists(current)) << c.name.size();
    }
    EXPECT_FALSE(fs::exists(old));
}

// Save never deletes, moves or loses a patch. Only a rename in the top bar (in this run, or unsaved in a host's
// state) moves a file; a name that leads to the patch's own file (through a link here; the same holds for a name in
// other letter case where the folder does not tell case apart) keeps it; a folder is no patch file to replace and a
// hidden name no file Open would list; the text is on the disk before it takes the patch's name and the old file
// goes last. `files` are made below the patches ("Sub -> ." a link, "Trap.llon/" a folder, else a patch named after
// its file); the steps and what the dialogs showed name the patches folder P.
TEST_F(PatchRename, SaveNeverDeletesMovesOrLosesAPatch)
{
    enum class After
    {
        Saved, // holds the patch as saved now
        Kept,  // as it was
        Folder,
        Gone,
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        std::string steps;
        std::string calls;
        std::vector<std::pair<std::string, After>> after;
        std::string file; // the patch's file after, below P
        std::string order = ""; // the file steps, when they matter
    };
    const std::string edit = "calls = {}; steps = {}; undoItems = { 'Add LFO' }; ";
    const std::string folderMessage = "tell Save Patch A folder named \"Trap.llon\" is there already: a patch cannot "
                                      "be saved under its name.\nChoose another name.";
    const std::string restore = "app.session.load(entry.add(patchText(), { cableLevel = 1, modified = true, ";
    const std::vector<Case> cases = {
        {"a rename to its own file through a link", {"My Acid Line.llon", "Sub -> ."},
         "open(P .. '/My Acid Line.llon'); " + edit + "rename('Sub/My Acid Line'); choose('Save')", "",
         {{"My Acid Line.llon", After::Saved}}, "Sub/My Acid Line.llon"},
        {"a rename to another name", {"My Acid Line.llon"},
         "open(P .. '/My Acid Line.llon'); " + edit + "rename('Acid Two'); choose('Save')", "",
         {{"Acid Two.llon", After::Saved}, {"My Acid Line.llon", After::Gone}}, "Acid Two.llon",
         "sync P/Acid Two.llon.saving|rename P/Acid Two.llon.saving P/Acid Two.llon|sync P|"
         "remove P/My Acid Line.llon|sync P"},
        {"no rename, a trailing space", {"Zed .llon", "Zed.llon"}, "open(P .. '/Zed .llon'); " + edit + "choose('Save')",
         "", {{"Zed .llon", After::Saved}, {"Zed.llon", After::Kept}}, "Zed .llon",
         "sync P/Zed .llon.saving|rename P/Zed .llon.saving P/Zed .llon|sync P"},
        {"no rename, a backslash", {"A\\B.llon", "A-B.llon"}, "open(P .. '/A\\\\B.llon'); " + edit + "choose('Save')",
         "", {{"A\\B.llon", After::Saved}, {"A-B.llon", After::Kept}}, "A\\B.llon"},
        {"a rename onto a folder's name", {"My Acid Line.llon", "Trap.llon/"},
         "open(P .. '/My Acid Line.llon'); " + edit + "rename('Trap'); chosenFile = nil; choose('Save')",
         folderMessage + "|saveDialog P/Trap.llon", {{"My Acid Line.llon", After::Kept}, {"Trap.llon", After::Folder}},
         "My Acid Line.llon"},
        {"Save As onto a folder's name", {"My Acid Line.llon", "Trap.llon/"},
         "open(P .. '/My Acid Line.llon'); " + edit + "chosenFiles = { P .. '/Trap' }; chosenFile = nil; "
                                                      "choose('Save As...')",
         "saveDialog P/My Acid Line.llon|" + folderMessage + "|saveDialog P/Trap.llon",
         {{"My Acid Line.llon", After::Kept}, {"Trap.llon", After::Folder}}, "My Acid Line.llon"},
        {"Save As a hidden name", {"My Acid Line.llon"},
         "open(P .. '/My Acid Line.llon'); " + edit + "chosenFiles = { P .. '/.hidden' }; chosenFile = nil; "
                                                      "choose('Save As...')",
         "saveDialog P/My Acid Line.llon|tell Save Patch A name that starts with \".\" makes a hidden file, which "
         "Open does not list: choose another name.|saveDialog P/.hidden.llon",
         {{"My Acid Line.llon", After::Kept}, {".hidden.llon", After::Gone}}, "My Acid Line.llon"},
        {"a host state naming Bass.LLON", {"Bass.LLON"},
         restore + "name = 'Bass', file = P .. '/Bass.LLON' }), {}, true); " + edit + "choose('Save')", "",
         {{"Bass.LLON", After::Saved}, {"Bass.llon", After::Gone}}, "Bass.LLON"},
        {"a host state with a rename unsaved", {"My Acid Line.llon"},
         "open(P .. '/My Acid Line.llon'); rename('Acid Two'); app.session.load(app.session.hostState(), {}, true); " +
             edit + "choose('Save')",
         "", {{"Acid Two.llon", After::Saved}, {"My Acid Line.llon", After::Gone}}, "Acid Two.llon"},
        {"an older host state, renamed", {"My Acid Line.llon"},
         restore + "name = 'Acid Two', file = P .. '/My Acid Line.llon' }), {}, true); " + edit + "choose('Save')", "",
         {{"Acid Two.llon", After::Saved}, {"My Acid Line.llon", After::Gone}}, "Acid Two.llon"},
        {"an older host state, not renamed", {"Zed .llon", "Zed.llon"},
         restore + "name = 'Zed ', file = P .. '/Zed .llon' }), {}, true); " + edit + "choose('Save')", "",
         {{"Zed .llon", After::Saved}, {"Zed.llon", After::Kept}}, "Zed .llon"},
    };
    const std::string patches = Patches().string();
    // The file steps the scripts take, each through to the real one.
    Run("P = " + Quoted(patches) + "; steps = {}\n"
        "local function step(name, real) return function(...)\n"
        "  steps[#steps + 1] = table.concat({ name, ... }, ' ') return real(...) end end\n"
        "orx.syncToDisk = step('sync', orx.syncToDisk)\n"
        "orx.renameFile = step('rename', orx.renameFile)\n"
        "orx.removeFile = step('remove', orx.removeFile)");
    const auto withP = [&](std::string text) {
        for (std::size_t at = text.find(patches); at != std::string::npos; at = text.find(patches, at))
            text.replace(at, patches.size(), "P");
        for (std::size_t at = text.find(" *.llon"); at != std::string::npos; at = text.find(" *.llon", at))
            text.erase(at, 7);
        return text;
    };
    const auto original = [](const fs::path& file) {
        return "{\n  kx4Editor = {cableLevel=200,name=\"Stored\",},\n  racks = {},\n  version = \"v\",\n}\n-- " +
               file.string();
    };
    for (const Case& c : cases)
    {
        for (const std::string& made : c.files)
        {
            if (made.size() > 5 && made.substr(made.size() - 5) == " -> .")
                fs::create_directory_symlink(".", Patches() / made.substr(0, made.size() - 5));
            else if (made.back() == '/')
                fs::create_directories(Patches() / made);
            else
                Write(Patches() / made, original(made));
        }
        Run(c.steps);
        EXPECT_EQ(withP(Eval("table.concat(calls, '|')")), c.calls) << c.what;
        for (const auto& [name, after] : c.after)
        {
            const fs::path path = Patches() / name;
            const std::string text = fs::is_regular_file(path) ? Read(path) : "";
            switch (after)
            {
            case After::Saved: EXPECT_NE(text.find("Add LFO"), std::string::npos) << c.what << ": " << name; break;
            case After::Kept: EXPECT_EQ(text, original(name)) << c.what << ": " << name; break;
            case After::Folder: EXPECT_TRUE(fs::is_directory(path)) << c.what << ": " << name; break;
            case After::Gone: EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.what << ": " << name; break;
            }
        }
        EXPECT_EQ(withP(Eval("app.session.file")), "P/" + c.file) << c.what;
        if (!c.order.empty())
        {
            EXPECT_EQ(withP(Eval("table.concat(steps, '|')")), c.order) << c.what;
        }
        fs::remove_all(Patches());
        fs::create_directories(Patches());
    }
}

} // namespace
