// A patch renamed in the top bar, then saved: a user's patch is stored under its new name in its own folder and no
// longer under the old one, asking before it replaces another patch; a factory patch stays read only; a name no file
// could carry is refused with a word why; Save writes where the patch lies and nothing else. The editor scripts run in
// a plain Lua state with the host's file functions and a small stand-in for the rest of the host; the patches are real
// files in the test's own folder.

#include "stand_in_host.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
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
  -- A click on the name in the bar, and Return on the text the field was given: the name as the bar shows it (the
  -- framework's field would turn bytes that are not UTF-8 into text of its own).
  function leaveField()
    click(controls.name)
    assert(fieldArguments[6] == app.session.shown(app.session.name), 'the field shows another name than the bar')
    field.endEdit(fieldArguments[6], true, false)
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

// Save after a rename moves the patch's file to the new name in the same folder, with no dialog, and saves it there;
// the bar, the host's state and the next Save follow the new file. A name with '/' goes into folders below, as the Save
// dialog stores such a name, named after its last part; parts that would lead out of the folder are left out.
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

// A Save that leaves something otherwise than asked tells the user: a file with a second name (a hard link) is
// replaced by a new file, and the other name keeps the old text.
TEST_F(PatchRename, ASaveThatLeavesTheOldTextUnderASecondNameSaysSo)
{
    const fs::path file = OpenMyAcidLine();
    fs::create_hard_link(file, Patches() / "Twin.llon");
    Run("undoItems = { 'Add LFO' }");
    Choose("Save");
    EXPECT_EQ(Eval("#calls"), "1");
    EXPECT_EQ(Eval("calls[1]"), "tell Save Patch The patch is saved, but its file \"" + file.string() +
                                    "\" had another name (a hard link), which keeps the old text: Save writes a new "
                                    "file in its place.");
    EXPECT_NE(Read(file).find("Add LFO"), std::string::npos);
    EXPECT_EQ(Read(Patches() / "Twin.llon").find("Add LFO"), std::string::npos);
}

// A file a save put aside (another program's, which a save cut short could not give its name back) is named at the
// standalone's start, oldest first, and the user opens it as a patch without a file, removes it, or keeps it. Only
// plain files of that name are named: no link, nothing else hidden.
TEST_F(PatchRename, AtStartTheFilesASavePutAsideAreNamedAndOpenedOrRemoved)
{
    const fs::path older = Patches() / "Pads/.replaced-bbbbbbbbbbbb";
    const fs::path newer = Patches() / ".replaced-aaaaaaaaaaaa";
    Write(older, "{\n  kx4Editor = {cableLevel=200,name=\"Old Pad\",},\n  racks = {},\n  version = \"v\",\n}");
    Write(newer, "{\n  kx4Editor = {cableLevel=200,name=\"Theirs\",},\n  racks = {},\n  version = \"v\",\n}");
    const struct timespec then[2] = {{1797465600, 0}, {1797465600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), then, 0), 0);
    fs::create_symlink(newer, Patches() / ".replaced-cccccccccccc");
    Write(Patches() / ".replaced-short", "x");
    Write(Patches() / ".saving-dddddddddddd", "x");

    Run("ORX_IS_STANDALONE = true; calls = {}; answers = { 'remove', 'open' }; callbacks.onTimer()");
    Run("asked = {}; for _, c in ipairs(calls) do asked[#asked + 1] = c:match('^askAboutPutAside File Put Aside "
        ".-\\n\"(.-)\"') end");
    ASSERT_EQ(Eval("#asked"), "2") << Eval("table.concat(calls, '|')");
    EXPECT_EQ(Eval("asked[1]"), older.string());
    EXPECT_EQ(Eval("asked[2]"), newer.string());
    EXPECT_FALSE(fs::exists(older)) << "Remove kept it";
    EXPECT_TRUE(fs::exists(newer)) << "opening it removed it";
    EXPECT_EQ(Eval("app.session.name .. '|' .. tostring(app.session.file)"), "Theirs|nil");

    // Named once for a start: later timers ask nothing.
    Run("calls = {}; callbacks.onTimer()");
    EXPECT_EQ(Eval("#calls"), "0") << Eval("calls[1]");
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

// Another program wrote the patch's file since the patch was opened or saved: Save asks before it replaces that
// text, naming the file. Replace saves over it; Save As offers the Save dialog at the file, where another name saves
// there and Cancel saves nothing; Cancel writes nothing. What is not saved stays marked unsaved, even a patch that had
// no changes of its own, under its name and file. A host's state keeps what the file was, so the question comes
// after a restore too; a file removed since is written anew, and a renamed patch names the file it was opened from.
TEST_F(PatchRename, SaveAsksBeforeItReplacesAFileAnotherProgramChanged)
{
    enum class Change
    {
        Rewritten, // in place, as an editor that writes over a file does
        Replaced,  // by a new file under its name, as a careful save does
        Removed,
    };
    struct Case
    {
        const char* what;
        std::string steps; // after the patch is opened and before the other program writes
        Change change;
        std::string answers; // to the question; then the Save dialog gives `chosenFile`
        std::string chosen;  // below the patches, or "" for Cancel
        std::string calls;
        bool ownSaved;     // My Acid Line.llon holds the patch after, else the other program's text
        std::string file;  // the patch's file after, below the patches
        bool unsaved;
    };
    const std::string question = "askToReplaceChanged Patch File Changed The patch file \"My Acid Line\" was changed "
                                 "by another program since it was opened. Replace it?";
    const std::string edit = "undoItems = { 'Add LFO' }; ";
    const std::vector<Case> cases = {
        {"Replace", edit, Change::Rewritten, "'replace'", "", question, true, "My Acid Line.llon", false},
        {"Replace, a patch with no changes of its own", "", Change::Replaced, "'replace'", "", question, true,
         "My Acid Line.llon", false},
        {"Save As, another name", edit, Change::Rewritten, "'saveAs'", "Acid Copy",
         question + "|saveDialog P/My Acid Line.llon", false, "Acid Copy.llon", false},
        {"Save As, cancelled", edit, Change::Replaced, "'saveAs'", "", question + "|saveDialog P/My Acid Line.llon",
         false, "My Acid Line.llon", true},
        {"Cancel", edit, Change::Rewritten, "'cancel'", "", question, false, "My Acid Line.llon", true},
        {"Cancel, a patch with no changes of its own", "", Change::Replaced, "'cancel'", "", question, false,
         "My Acid Line.llon", true},
        {"Cancel, after a restore from the host's state",
         edit + "app.session.load(app.session.hostState(), {}, true); calls = {}", Change::Rewritten, "'cancel'", "",
         question, false, "My Acid Line.llon", true},
        {"Cancel, after a rename", edit + "rename('Acid Two'); calls = {}", Change::Rewritten, "'cancel'", "", question,
         false, "My Acid Line.llon", true},
        {"a file removed since", edit, Change::Removed, "", "", "", true, "My Acid Line.llon", false},
    };
    const std::string other = "{\n  kx4Editor = {cableLevel=10,name=\"Theirs\",},\n  racks = {},\n}";
    Run("P = " + Quoted(Patches().string()));
    for (const Case& c : cases)
    {
        const fs::path file = OpenMyAcidLine();
        Run(c.steps);
        switch (c.change)
        {
        case Change::Rewritten: std::ofstream(file, std::ios::trunc) << other; break;
        case Change::Replaced:
            Write(Patches() / ".theirs", other);
            fs::rename(Patches() / ".theirs", file);
            break;
        case Change::Removed: fs::remove(file); break;
        }
        Run("answers = { " + c.answers + " }; chosenFile = " +
            (c.chosen.empty() ? std::string("nil") : "P .. '/" + c.chosen + "'"));
        Choose("Save");
        const std::string patches = Patches().string();
        std::string calls = Eval("table.concat(calls, '|')");
        for (std::size_t at = calls.find(patches); at != std::string::npos; at = calls.find(patches))
            calls.replace(at, patches.size(), "P");
        EXPECT_EQ(calls, c.calls + (c.calls.find("saveDialog") != std::string::npos ? " *.llon" : "")) << c.what;
        const std::string text = Read(file);
        if (c.ownSaved)
            EXPECT_NE(text.find("name=\"My Acid Line\""), std::string::npos) << c.what << ": " << text;
        else
            EXPECT_EQ(text, other) << c.what;
        EXPECT_EQ(Eval("app.session.file"), (Patches() / c.file).string()) << c.what;
        EXPECT_EQ(Eval("tostring(app.session.isModified())"), c.unsaved ? "true" : "false") << c.what;
        if (!c.unsaved)
        {
            // What the file is now is remembered: the next Save asks nothing.
            Run("calls = {}; undoItems = { 'Add LFO', 'Add VCO' }");
            Choose("Save");
            EXPECT_EQ(Eval("#calls"), "0") << c.what << ": " << Eval("calls[1]");
        }
        Run("app.session.markSaved(); calls = {}");
        fs::remove_all(Patches());
        fs::create_directories(Patches());
    }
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
// extension within the 255 bytes a file name may have), and a longer one is refused with a word why, the patch
// keeping its name. Bytes, not letters, count: "é" takes two.
TEST_F(PatchRename, ANameIsTakenWhenItsFileCanBeWrittenAndALongerOneIsRefusedWithAWordWhy)
{
    const fs::path old = OpenMyAcidLine();
    Run("rename('x')");
    EXPECT_EQ(Eval("fieldArguments[9] == nil or fieldArguments[9] == 0"), "true") << "the field cuts the name short";

    std::string accented;
    for (int i = 0; i < 125; ++i)
        accented += "\xc3\xa9";
    struct Case
    {
        std::string name;
        bool taken;
    };
    for (const Case& c : {Case{std::string(250, 'a'), true}, Case{accented, true},
                          Case{"Deep/" + std::string(250, 'b'), true}, Case{std::string(251, 'a'), false},
                          Case{accented + "a", false}, Case{std::string(256, 'c') + "/Acid", false},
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

// Save writes where the patch lies and nothing else. Only a rename in the top bar (in this run, or unsaved in a
// host's state) asks for the file to be renamed, and no Save removes one; a name field left with the text it showed
// renames nothing; a link stays a link and the file it leads to is written; a name that leads to the patch's own
// file asks nothing; a folder, a pipe or a link to nothing is no patch file to replace, a hidden name or one with a
// control character no file Open would list, a read-only file is not replaced, and a link into a folder that is not
// there makes none: each is said, and the Save dialog offers another name; a save that fails says so and leaves the
// patch unsaved under its name and file. The new file keeps the old one's permissions, and no temporary file is
// left (the save transaction's own tests put a link and a file at the name its temporary file is to take). `files`
// are made below the patches: "A -> B" a link, "A => B" a second name of B's file, "A/" a folder, "A |" a pipe,
// "A #600" a patch with that mode, else a patch named after its file; the saves asked for and what the dialogs
// showed name the patches folder P.
TEST_F(PatchRename, SaveWritesWhereThePatchLiesAndNothingElse)
{
    enum class After
    {
        Saved, // a file (not a link) that holds the patch as saved now
        Kept,  // as it was
        Folder,
        Link, // still a link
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
        std::string order = ""; // the saves the scripts asked for, when they matter
        std::vector<std::pair<std::string, fs::perms>> modes = {};
        bool unsaved = false; // the patch is marked unsaved after
    };
    const std::string edit = "calls = {}; steps = {}; undoItems = { 'Add LFO' }; ";
    const std::string acid = "open(P .. '/My Acid Line.llon'); " + edit;
    const auto notAFileMessage = [](const std::string& what) {
        return "tell Save Patch " + what + " is there: a patch cannot be saved under its name.\nChoose another name.";
    };
    const std::string folderMessage = notAFileMessage("A folder named \"Trap.llon\"");
    const std::string controlMessage = "tell Save Patch A name with a control character (a line break, a tab or "
                                       "another sign that does not show) makes a file name that cannot be shown: "
                                       "choose another name.";
    const std::string restore = "app.session.load(entry.add(patchText(), { cableLevel = 1, modified = true, ";
    const std::vector<Case> cases = {
        {"a rename to its own file through a link", {"My Acid Line.llon", "Sub -> ."},
         acid + "rename('Sub/My Acid Line'); choose('Save')", "", {{"My Acid Line.llon", After::Saved}},
         "Sub/My Acid Line.llon"},
        {"a rename to another name", {"My Acid Line.llon"}, acid + "rename('Acid Two'); choose('Save')", "",
         {{"Acid Two.llon", After::Saved}, {"My Acid Line.llon", After::Gone}}, "Acid Two.llon",
         "renameAndSave P/Acid Two.llon from P/My Acid Line.llon"},
        {"a rename into a new folder", {"My Acid Line.llon"}, acid + "rename('Deep/Acid Two'); choose('Save')", "",
         {{"Deep/Acid Two.llon", After::Saved}, {"My Acid Line.llon", After::Gone}}, "Deep/Acid Two.llon",
         "renameAndSave P/Deep/Acid Two.llon from P/My Acid Line.llon"},
        {"a name field left as it was, a trailing space", {"Zed .llon", "Zed.llon"},
         "open(P .. '/Zed .llon'); " + edit + "leaveField(); choose('Save')", "",
         {{"Zed .llon", After::Saved}, {"Zed.llon", After::Kept}}, "Zed .llon", "save P/Zed .llon"},
        {"a name field left as it was, a backslash", {"A\\B.llon", "A-B.llon"},
         "open(P .. '/A\\\\B.llon'); " + edit + "leaveField(); choose('Save')", "",
         {{"A\\B.llon", After::Saved}, {"A-B.llon", After::Kept}}, "A\\B.llon"},
        // The field shows a byte that is no part of a UTF-8 character as U+FFFD, as the bar does.
        {"a name field left as it was, a name that is not UTF-8", {"N\xe9.llon", "N\xef\xbf\xbd.llon"},
         "open(P .. '/N\\233.llon'); " + edit + "leaveField(); choose('Save')", "",
         {{"N\xe9.llon", After::Saved}, {"N\xef\xbf\xbd.llon", After::Kept}}, "N\xe9.llon"},
        {"a rename onto a folder's name", {"My Acid Line.llon", "Trap.llon/"},
         acid + "rename('Trap'); chosenFile = nil; choose('Save')", folderMessage + "|saveDialog P/Trap.llon",
         {{"My Acid Line.llon", After::Kept}, {"Trap.llon", After::Folder}}, "My Acid Line.llon", "", {}, true},
        {"Save As onto a folder's name", {"My Acid Line.llon", "Trap.llon/"},
         acid + "chosenFiles = { P .. '/Trap' }; chosenFile = nil; choose('Save As...')",
         "saveDialog P/My Acid Line.llon|" + folderMessage + "|saveDialog P/Trap.llon",
         {{"My Acid Line.llon", After::Kept}, {"Trap.llon", After::Folder}}, "My Acid Line.llon", "", {}, true},
        {"Save As onto a pipe", {"My Acid Line.llon", "Pipe.llon |"},
         acid + "chosenFiles = { P .. '/Pipe' }; chosenFile = nil; choose('Save As...')",
         "saveDialog P/My Acid Line.llon|" + notAFileMessage("A named pipe named \"Pipe.llon\"") +
             "|saveDialog P/Pipe.llon",
         {{"My Acid Line.llon", After::Kept}}, "My Acid Line.llon", "", {}, true},
        {"Save As onto a link to nothing", {"My Acid Line.llon", "Gone.llon -> Nothing.llon"},
         acid + "chosenFiles = { P .. '/Gone.llon' }; chosenFile = nil; choose('Save As...')",
         "saveDialog P/My Acid Line.llon|" + notAFileMessage("A link to nothing named \"Gone.llon\"") +
             "|saveDialog P/Gone.llon",
         {{"My Acid Line.llon", After::Kept}, {"Gone.llon", After::Link}, {"Nothing.llon", After::Gone}},
         "My Acid Line.llon", "", {}, true},
        // A drive that is not mounted: no folder is made for it, and the patch is offered another file.
        {"a link into a folder that is not there", {"Away.llon -> ../Drive/Away.llon"},
         restore + "name = 'Away', file = P .. '/Away.llon' }), {}, true); " + edit +
             "chosenFile = nil; choose('Save')",
         "tell Save Patch The file the link \"P/Away.llon\" leads to cannot be reached: the folder \"P/../Drive\" is "
         "not there.\nChoose where to save the patch.|saveDialog P/Away.llon",
         {{"Away.llon", After::Link}, {"../Drive", After::Gone}}, "Away.llon", "save P/Away.llon", {}, true},
        {"Save As a hidden name", {"My Acid Line.llon"},
         acid + "chosenFiles = { P .. '/.hidden' }; chosenFile = nil; choose('Save As...')",
         "saveDialog P/My Acid Line.llon|tell Save Patch A name that starts with \".\" makes a hidden file, which "
         "Open does not list: choose another name.|saveDialog P/.hidden.llon",
         {{"My Acid Line.llon", After::Kept}, {".hidden.llon", After::Gone}}, "My Acid Line.llon", "", {}, true},
        {"Save As names with a control character", {"My Acid Line.llon"},
         acid + "chosenFiles = { P .. '/Dir\\1/Pad', P .. '/Soft \\3.llo' }; chosenFile = nil; choose('Save As...')",
         "saveDialog P/My Acid Line.llon|" + controlMessage + "|saveDialog P/Dir\x01/Pad.llon|" + controlMessage +
             "|saveDialog P/Soft \x03.llo.llon",
         {{"My Acid Line.llon", After::Kept}, {"Dir\x01", After::Gone}, {"Soft \x03.llo.llon", After::Gone}},
         "My Acid Line.llon", "", {}, true},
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
        {"a linked patch file", {"../Elsewhere/Linked.llon", "Linked.llon -> ../Elsewhere/Linked.llon"},
         "open(P .. '/Linked.llon'); " + edit + "choose('Save')", "",
         {{"Linked.llon", After::Link}, {"../Elsewhere/Linked.llon", After::Saved}}, "Linked.llon"},
        {"a linked patch file, renamed", {"../Elsewhere/Linked.llon", "Linked.llon -> ../Elsewhere/Linked.llon"},
         "open(P .. '/Linked.llon'); " + edit + "rename('Linked Two'); choose('Save')", "",
         {{"Linked Two.llon", After::Link}, {"Linked.llon", After::Gone}, {"../Elsewhere/Linked.llon", After::Saved}},
         "Linked Two.llon", "renameAndSave P/Linked Two.llon from P/Linked.llon"},
        {"a rename to a link to its own file", {"My Acid Line.llon", "Alias.llon -> My Acid Line.llon"},
         acid + "rename('Alias'); choose('Save')", "",
         {{"Alias.llon", After::Link}, {"My Acid Line.llon", After::Saved}}, "Alias.llon"},
        {"a rename to a second name of its own file", {"My Acid Line.llon", "Hard.llon => My Acid Line.llon"},
         acid + "rename('Hard'); choose('Save')",
         "tell Save Patch The patch is saved, but its file \"P/Hard.llon\" had another name (a hard link), which keeps "
         "the old text: Save writes a new file in its place.",
         {{"Hard.llon", After::Saved}, {"My Acid Line.llon", After::Kept}}, "Hard.llon"},
        {"a private patch", {"Private.llon #600"}, "open(P .. '/Private.llon'); " + edit + "choose('Save')", "",
         {{"Private.llon", After::Saved}}, "Private.llon", "", {{"Private.llon", fs::perms(0600)}}},
        {"a read-only patch", {"Fixed.llon #444"},
         "open(P .. '/Fixed.llon'); " + edit + "chosenFile = nil; choose('Save')",
         "tell Save Patch The patch file \"Fixed.llon\" is read only: Save may not replace it.\nChoose another "
         "name.|saveDialog P/Fixed.llon",
         {{"Fixed.llon", After::Kept}}, "Fixed.llon", "", {{"Fixed.llon", fs::perms(0444)}}, true},
        // A save that warns (a folder that could not be flushed) is a save: the next Save writes again, asking nothing.
        {"a save that warns", {"My Acid Line.llon"},
         "warns = true; " + acid + "rename('Acid Two'); choose('Save'); undoItems = { 'Add VCO', 'Add LFO' }; "
                                   "choose('Save')",
         "", {{"Acid Two.llon", After::Saved}, {"My Acid Line.llon", After::Gone}}, "Acid Two.llon",
         "renameAndSave P/Acid Two.llon from P/My Acid Line.llon|save P/Acid Two.llon"},
        // A step of the save failed (a full disk): the words say what happened, and nothing else is done.
        {"a save that fails", {"My Acid Line.llon"},
         acid + "rename('Acid Two'); failure = 'The patch could not be saved: No space left on device'; "
                "choose('Save')",
         "tell Save Patch The patch could not be saved: No space left on device\nThe patch is not saved: every file is "
         "as it was.",
         {{"My Acid Line.llon", After::Kept}, {"Acid Two.llon", After::Gone}}, "My Acid Line.llon",
         "renameAndSave P/Acid Two.llon from P/My Acid Line.llon", {}, true},
        // One that could not take a step back either (a disk gone bad) does not say that every file is as it was.
        {"a save that fails and cannot be taken back", {"My Acid Line.llon"},
         acid + "rename('Acid Two'); failure = 'The patch could not be saved: Input/output error\\nThe file that was "
                "\\\"Other.llon\\\" now lies hidden at \\\".replaced-x\\\"'; notUndone = true; choose('Save')",
         "tell Save Patch The patch could not be saved: Input/output error\nThe file that was \"Other.llon\" now lies "
         "hidden at \".replaced-x\"\nThe patch is not saved.",
         {{"My Acid Line.llon", After::Kept}, {"Acid Two.llon", After::Gone}}, "My Acid Line.llon",
         "renameAndSave P/Acid Two.llon from P/My Acid Line.llon", {}, true},
    };
    const std::string patches = Patches().string();
    // The saves the scripts ask for, each through to the real one. With `warns` a save warns as one does when a folder
    // cannot be flushed; with `failure` the save fails with those words, and with `notUndone` as well it could not be
    // taken back.
    Run("P = " + Quoted(patches) + "; steps = {}\n"
        "local savePatch = orx.savePatch\n"
        "function orx.savePatch(request)\n"
        "  local asked = { request.intent, request.path }\n"
        "  if request.from then asked[#asked + 1] = 'from ' .. request.from end\n"
        "  if request.replacing then asked[#asked + 1] = 'replacing' end\n"
        "  if request.changedAgreed then asked[#asked + 1] = 'changed agreed' end\n"
        "  steps[#steps + 1] = table.concat(asked, ' ')\n"
        "  if failure then\n"
        "    return { saved = false, reason = 'failed', path = request.path, message = failure,\n"
        "      asItWas = not notUndone }\n"
        "  end\n"
        "  local outcome = savePatch(request)\n"
        "  if warns and outcome.saved then outcome.warnings = { 'a folder could not be flushed' } end\n"
        "  return outcome\n"
        "end");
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
    const auto split = [](const std::string& made, const std::string& sign) {
        const std::size_t at = made.find(sign);
        return at == std::string::npos ? std::make_pair(made, std::string())
                                       : std::make_pair(made.substr(0, at), made.substr(at + sign.size()));
    };
    for (const Case& c : cases)
    {
        for (const std::string& made : c.files)
        {
            if (const auto [link, target] = split(made, " -> "); !target.empty())
                fs::create_symlink(target, Patches() / link);
            else if (const auto [name, file] = split(made, " => "); !file.empty())
                fs::create_hard_link(Patches() / file, Patches() / name);
            else if (made.back() == '/')
                fs::create_directories(Patches() / made);
            else if (const auto [pipe, bar] = split(made, " |"); made.back() == '|')
                ASSERT_EQ(::mkfifo((Patches() / pipe).c_str(), 0644), 0) << c.what;
            else if (const auto [patch, mode] = split(made, " #"); !mode.empty())
            {
                Write(Patches() / patch, original(patch));
                fs::permissions(Patches() / patch, fs::perms(std::stoi(mode, nullptr, 8)));
            }
            else
                Write(Patches() / made, original(made));
        }
        Run(c.steps);
        EXPECT_EQ(withP(Eval("table.concat(calls, '|')")), c.calls) << c.what;
        for (const auto& [name, after] : c.after)
        {
            const fs::path path = Patches() / name;
            const bool link = fs::is_symlink(fs::symlink_status(path));
            const std::string text = fs::is_regular_file(path) ? Read(path) : "";
            switch (after)
            {
            case After::Saved:
                EXPECT_NE(text.find("Add LFO"), std::string::npos) << c.what << ": " << name;
                EXPECT_FALSE(link) << c.what << ": " << name;
                break;
            case After::Kept: EXPECT_EQ(text, original(name)) << c.what << ": " << name; break;
            case After::Folder: EXPECT_TRUE(fs::is_directory(path)) << c.what << ": " << name; break;
            case After::Link: EXPECT_TRUE(link) << c.what << ": " << name; break;
            case After::Gone: EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.what << ": " << name; break;
            }
        }
        for (const auto& [name, mode] : c.modes)
            EXPECT_EQ(fs::status(Patches() / name).permissions(), mode) << c.what << ": " << name;
        EXPECT_EQ(withP(Eval("app.session.file")), "P/" + c.file) << c.what;
        EXPECT_EQ(Eval("app.session.isModified()"), c.unsaved ? "true" : "false") << c.what;
        if (!c.order.empty())
        {
            EXPECT_EQ(withP(Eval("table.concat(steps, '|')")), c.order) << c.what;
        }
        for (const auto& entry : fs::recursive_directory_iterator(Patches().parent_path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << c.what << ": " << entry.path() << " is left over";
        // The next case's Open does not ask about this one's changes.
        Run("warns, failure = nil, nil; app.session.markSaved()");
        fs::remove_all(Patches().parent_path());
        fs::create_directories(Patches());
    }
}

// Two programs saving one patch at once (the standalone program and a plug-in in a host) each write a whole patch:
// the file always holds one of them, whole, and every save succeeds.
TEST_F(PatchRename, TwoProgramsSavingOnePatchNeverTearIt)
{
    const fs::path file = Patches() / "Shared.llon";
    lua_State* other = editor_app_test::NewStandInHost();
    std::vector<std::string> texts;
    for (const char letter : {'a', 'b'})
        texts.push_back("{\n  racks = {},\n  version = \"" + std::string(256 * 1024, letter) + "\",\n}\n");
    Write(file, texts[0]);
    const auto saveMany = [&](lua_State* L, const std::string& text, std::string& failure) {
        lua_getglobal(L, "require");
        lua_pushstring(L, "patch_folders");
        lua_call(L, 1, 1);
        const int folders = lua_gettop(L);
        for (int i = 0; i < 100 && failure.empty(); ++i)
        {
            lua_getfield(L, folders, "write");
            lua_pushstring(L, file.c_str());
            lua_pushlstring(L, text.data(), text.size());
            if (lua_pcall(L, 2, 2, 0) != 0)
                failure = lua_tostring(L, -1);
            else if (!lua_toboolean(L, -2))
                failure = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "no reason";
            lua_settop(L, folders);
        }
        lua_settop(L, folders - 1);
    };
    std::string failures[2];
    std::thread first([&] { saveMany(L_, texts[0], failures[0]); });
    std::thread second([&] { saveMany(other, texts[1], failures[1]); });
    std::size_t torn = 0;
    for (int i = 0; i < 200; ++i)
    {
        const std::string now = Read(file);
        torn += now == texts[0] || now == texts[1] ? 0 : 1;
    }
    first.join();
    second.join();
    lua_close(other);
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    EXPECT_EQ(torn, 0u) << "reads of a file neither program wrote whole";
    const std::string last = Read(file);
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
}

} // namespace
