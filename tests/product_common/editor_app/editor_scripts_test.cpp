// The editor scripts against a stand-in host: a plain Lua state whose platformGUI, engine and undo manager record
// what the scripts ask of them. What the scripts draw and how the native views behave is shown by the editor's
// end-to-end tests; here the routing of events, the modules panel and the top bar are pinned down.

#include "stand_in_host.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

namespace
{

class EditorScripts : public ::testing::Test
{
protected:
    void SetUp() override { L_ = editor_app_test::NewStandInHost(); }
    void TearDown() override { lua_close(L_); }

    void Run(const std::string& chunk) { editor_app_test::RunChunk(L_, chunk); }
    std::string Eval(const std::string& expression) { return editor_app_test::Evaluate(L_, expression); }

    lua_State* L_ = nullptr;
};

TEST_F(EditorScripts, TheRackViewFillsTheEditorBelowTheBarAndTheEngineGetsIt)
{
    EXPECT_EQ(Eval("rackContainer == views[1]"), "true");
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,1200,760");
    EXPECT_EQ(Eval("views[1].parent == MAIN and views[2].contents == TILES"), "true");
    EXPECT_EQ(Eval("views[2].visible"), "false");

    Run("on(MAIN, 'windowSizeChanged', 900, 600)");
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,900,560");
    Run("on(TILES, 'windowSizeChanged', 260, 1000)"); // the tiles' own size leaves the editor's alone
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,900,560");
}

// The patch's on-screen keyboard sits centred below the rack; a patch loaded later brings its own, which
// takes the place; a build without one gives the rack the whole height.
TEST_F(EditorScripts, ThePatchsOnScreenKeyboardSitsBelowTheRack)
{
    Run("function keyboardOf(name) return setmetatable({ name = name }, { __index = Viewport }) end");
    Run("keyboards = { keyboardOf('first') }");
    Run("voltariumSynth.getSpecialModuleGUI = function(path) "
        "return path == 'Keyboard/Small' and keyboards[#keyboards] or nil end");
    Run("callbacks.onTimer()");
    EXPECT_EQ(Eval("table.concat(keyboards[1].bounds, ',') .. '|' .. tostring(keyboards[1].parent == MAIN)"),
              "489,660,222,140|true"); // centred at its own width
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,1200,620");
    Run("keyboards[2] = keyboardOf('second'); callbacks.voltariumShowModulesPanel(1)");
    EXPECT_EQ(Eval("table.concat(keyboards[2].bounds, ',') .. '|' .. tostring(keyboards[2].visible)"),
              "279,660,222,140|true");
    Run("callbacks.onKeyPressed(nil, 'escape'); voltariumSynth.getSpecialModuleGUI = function() end; "
        "callbacks.onTimer()");
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,1200,760");
}

TEST_F(EditorScripts, ARackRowOpensThePanelWhoseTileAddsThatModuleToTheRowAndCloses)
{
    Run("callbacks.voltariumShowModulesPanel(1)");
    EXPECT_EQ(Eval("views[2].visible"), "true");
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,780,760"); // the rack makes room
    EXPECT_EQ(Eval("app.modulesPanel:title()"), "Add a module to row 2"); // the second from the top
    // Categories and types by name; types without a display name are not offered. The on-screen keyboard is the
    // patch's own, shown below the rack, and is not offered as a module.
    EXPECT_EQ(Eval("#app.modulesPanel.categories"), "2");
    EXPECT_EQ(Eval("app.modulesPanel.categories[1].name .. '|' .. app.modulesPanel.categories[2].name"),
              "CV Generators|Filters");
    EXPECT_EQ(Eval("#app.modulesPanel.categories[1].types"), "2");

    // The tiles component is as tall as its tiles, and the second tile (by name: ADSR, LFO) is the LFO.
    Run("w = platformGUI.getComponentSize(TILES); clickAt(TILES, app.modulesPanel.tileRect(w, 2))");
    EXPECT_EQ(Eval("lastCall()"), "CreateNewModule LFO 1 false");
    EXPECT_EQ(Eval("app.modulesPanel.open or views[2].visible"), "false");
    EXPECT_EQ(Eval("table.concat(views[1].bounds, ',')"), "0,40,1200,760");
}

TEST_F(EditorScripts, ARefusedModuleKeepsThePanelOpenAndSaysWhy)
{
    Run("spaceLeft = false; callbacks.voltariumShowModulesPanel(3)");
    Run("clickAt(MAIN, app.modulesPanel.categoryRect(app.editor.parts.categories, 2))"); // Filters
    Run("w = platformGUI.getComponentSize(TILES); clickAt(TILES, app.modulesPanel.tileRect(w, 1))");
    EXPECT_EQ(Eval("lastCall()"), "CreateNewModule SVF2Ch 3 false");
    EXPECT_EQ(Eval("app.modulesPanel.open"), "true");
    EXPECT_EQ(Eval("app.modulesPanel.message"), "Sorry, there is not enough space remaining for this module.");

    // A click between tiles adds nothing; Escape closes the panel and is the editor's; other keys are the host's.
    Run("calls = {}; on(TILES, 'onMouseDown', 2, 2, 1, 1)");
    EXPECT_EQ(Eval("#calls"), "0");
    EXPECT_EQ(Eval("on(MAIN, 'onKeyPressed', nil, 'left')"), "false");
    EXPECT_EQ(Eval("on(MAIN, 'onKeyPressed', nil, 'escape')"), "true");
    EXPECT_EQ(Eval("app.modulesPanel.open"), "false");
    EXPECT_EQ(Eval("on(MAIN, 'onKeyPressed', nil, 'escape')"), "false");
}

TEST_F(EditorScripts, TheTopBarUndoesRedoesAndSetsTheCableOpacity)
{
    Run("controls = app.topBar.controls(app.editor.parts.topBar)");
    Run("calls = {}; clickAt(MAIN, controls.undo)"); // nothing to undo: the button is disabled
    EXPECT_EQ(Eval("#calls"), "0");

    Run("callbacks.voltariumShowModulesPanel(1); w = platformGUI.getComponentSize(TILES)");
    Run("clickAt(TILES, app.modulesPanel.tileRect(w, 2)); callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.canUndo and app.topBar.undoLabel"), "Add LFO");
    Run("clickAt(MAIN, controls.undo)");
    EXPECT_EQ(Eval("lastCall()"), "Undo");
    EXPECT_EQ(Eval("app.topBar.canUndo or not app.topBar.canRedo"), "false");
    Run("clickAt(MAIN, controls.redo)");
    EXPECT_EQ(Eval("lastCall()"), "Redo");
    // The rack's cable steps are shown in the bar's word for them.
    Run("undoItems[#undoItems + 1] = 'Disconnect Wires'; callbacks.onTimer(); shown = {}; "
        "local l = callbacks.onPaint(0, 0, 1200, 800); for i = 1, l.n do shown[i] = tostring(l[i]) end");
    EXPECT_EQ(Eval("table.concat(shown, '|'):find('Disconnect Cables', 1, true) ~= nil"), "true");
    EXPECT_EQ(Eval("table.concat(shown, '|'):find('Wire', 1, true)"), "nil");

    // The slider: a press sets the level under the mouse, a drag follows it, clamped to 0..255.
    Run("s = controls.slider; on(MAIN, 'onMouseDown', s.x + s.w / 2, s.y + 5, 1, 1)");
    EXPECT_EQ(Eval("lastCall()"), "specialRequest 2500 128");
    Run("on(MAIN, 'onMouseDrag', s.x - 50, s.y)");
    EXPECT_EQ(Eval("lastCall()"), "specialRequest 2500 0");
    Run("on(MAIN, 'onMouseUp', s.x, s.y, 1, 1); calls = {}; on(MAIN, 'onMouseDrag', s.x + s.w, s.y)");
    EXPECT_EQ(Eval("#calls"), "0"); // the drag ended with the release
}

// The bar shows the patch's name as the browser lists it: spaces at its ends as U+2423, so "Zed" and "Zed " read
// apart and the unsaved mark never follows two spaces; a byte that is not UTF-8 as U+FFFD.
TEST_F(EditorScripts, TheTopBarShowsANamesEndSpacesAsTheBrowserDoes)
{
    const std::string space = "\xe2\x90\xa3"; // U+2423
    struct Case
    {
        const char* name; // a Lua string literal
        bool modified;
        std::string shown;
    };
    const Case cases[] = {
        {"'Zed'", false, "Zed"},
        {"'Zed'", true, "*Zed"},
        {"'Zed '", false, "Zed" + space},
        {"'Zed '", true, "*Zed" + space},
        {"'  Zed'", true, "*" + space + space + "Zed"},
        {"'Two  Words'", false, "Two  Words"},
        {"'Soft \\195'", true, "*Soft \xef\xbf\xbd"},
    };
    // The bar and the window's title mark unsaved changes the same way.
    for (const Case& c : cases)
        for (const char* function : {"nameText", "titleText"})
            EXPECT_EQ(Eval(std::string("app.topBar.") + function + "(" + c.name + ", " +
                           (c.modified ? "true" : "false") + ")"),
                      c.shown)
                << function << " " << c.name;

    // And so it is drawn.
    Run("app.session.name = 'Zed '; app.session.setCableLevel(100); callbacks.onTimer(); shown = {}; "
        "local l = callbacks.onPaint(0, 0, 1200, 800); for i = 1, l.n do shown[i] = tostring(l[i]) end");
    EXPECT_EQ(Eval("table.concat(shown, '|'):find('*Zed" + space + "', 1, true) ~= nil"), "true")
        << Eval("table.concat(shown, '|')");
}

TEST_F(EditorScripts, PaintingGivesADrawingListForEachComponentAndErrorsDoNotEscape)
{
    Run("callbacks.voltariumShowModulesPanel(1)");
    EXPECT_EQ(Eval("type(callbacks.onPaint(0, 0, 1200, 800)[1])"), "number");
    EXPECT_GT(std::stoi(Eval("callbacks.onPaint(0, 0, 1200, 800).n")), 20);
    EXPECT_GT(std::stoi(Eval("on(TILES, 'onPaint', 0, 0, 100, 100).n")), 10);

    // A failing engine call inside a handler is reported, not raised into the native side.
    Run("voltariumSynth.getRunningDocument = function() error('gone') end");
    Run("w = platformGUI.getComponentSize(TILES)");
    EXPECT_EQ(Eval("pcall(clickAt, TILES, app.modulesPanel.tileRect(w, 1))"), "true");
}

// The patch's own entry in its text keeps any name, however it is spelt, and a damaged or missing entry reads as
// none; replacing the entry leaves the engine's part of the text as it was.
TEST_F(EditorScripts, ThePatchEntryKeepsNameAndCableLevelAndRefusesDamagedText)
{
    Run("entry = require 'patch_entry'; body = '{\\n  connections = {},\\n  version = \\\"v\\\",\\n}'");
    Run("odd = 'Q\\\"uote \\\\ back},\\n\\r' .. string.char(0) .. ' end'");
    Run("text = entry.add(body, { name = odd, cableLevel = 128, file = '/a/b.llon', modified = true })");
    EXPECT_EQ(Eval("text:sub(1, 31)"), "{\n  kx4Editor = {cableLevel=128");
    EXPECT_EQ(Eval("entry.read(text).name == odd"), "true");
    EXPECT_EQ(Eval("entry.read(text).cableLevel .. entry.read(text).file .. tostring(entry.read(text).modified)"),
              "128/a/b.llontrue");
    EXPECT_EQ(Eval("entry.strip(text) == body"), "true");
    EXPECT_EQ(Eval("entry.read(entry.add(text, { name = 'B', cableLevel = 3 })).name"), "B");
    EXPECT_EQ(Eval("select(2, entry.add(text, { name = 'B', cableLevel = 3 }):gsub('kx4Editor', ''))"), "1");

    for (const char* damaged : {"body", "text:gsub('name=\"', 'name=\"\\\\q', 1)", "text:sub(1, 40)",
                                "text:gsub('cableLevel=128', 'cableLevel=x', 1)"})
        EXPECT_EQ(Eval(std::string("entry.read(") + damaged + ")"), "nil") << damaged;
    // A level out of range is left out; the rest of the entry stands.
    EXPECT_EQ(Eval("entry.read(text:gsub('cableLevel=128', 'cableLevel=999', 1)).cableLevel"), "nil");
    EXPECT_EQ(Eval("entry.read(text:gsub('cableLevel=128', 'cableLevel=999', 1)).name == odd"), "true");
}

class PatchMenu : public EditorScripts
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("kx4_patch_menu_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "Orrexa/Voltarium KX-4/Patches");
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        EditorScripts::SetUp();
        Run("controls = app.topBar.controls(app.editor.parts.topBar)");
    }
    void TearDown() override
    {
        EditorScripts::TearDown();
        ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder_);
    }

    /** Opens the patch menu with a click and chooses the item with that text. */
    void Choose(const std::string& text)
    {
        Run("shownMenu = nil; clickAt(MAIN, controls.menu)");
        Run("for _, entry in ipairs(shownMenu) do if entry[1] == '" + text +
            "' then chooseItem(entry.id) return end end error('no item " + text + "')");
    }

    std::string Patches() const { return (folder_ / "Orrexa/Voltarium KX-4/Patches").string(); }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

TEST_F(PatchMenu, OffersThePatchStepsAndTheFactoryPatchesInitFirstAndTheSettingsOnlyInTheStandalone)
{
    Run("clickAt(MAIN, controls.menu)");
    EXPECT_EQ(Eval("(function() local t = {} for _, e in ipairs(shownMenu) do t[#t + 1] = e[1] .. (e.id or '') end "
                   "return table.concat(t, ',') end)()"),
              "New1,Open...2,Save3,Save As...4,-,Factory Patches,Init5,Bass6,Pad7,Sequence8");
    Run("ORX_IS_STANDALONE = true");
    Choose("Audio and MIDI Settings...");
    EXPECT_EQ(Eval("lastCall()"), "audioAndMidiSetup");
}

// Save asks for a file the first time and writes the patch with its name and cable opacity; the name follows the
// file chosen; later saves go to the same file without asking. New and Open over unsaved changes ask first, and
// Open brings the patch, its name and its cable opacity back.
TEST_F(PatchMenu, SavesOpensAndAsksBeforeUnsavedChangesAreLost)
{
    Run("callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.patchName .. tostring(app.topBar.modified)"), "Untitled Patchfalse");
    Run("undoItems[1] = 'Add LFO'; callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.modified"), "true");

    Run("chosenFile = '" + Patches() + "/My Bass'; calls = {}");
    Choose("Save");
    EXPECT_EQ(Eval("calls[1]"), "saveDialog " + Patches() + "/Untitled Patch.llon *.llon");
    const std::filesystem::path file = Patches() + "/My Bass.llon";
    EXPECT_EQ(Read(file).substr(0, 62), "{\n  kx4Editor = {cableLevel=255,name=\"My Bass\",},\n  racks = {}");
    EXPECT_EQ(Eval("app.session.name .. tostring(app.session.isModified())"), "My Bassfalse");

    // Renamed in the bar and cables dimmed: unsaved until the next Save, which needs no dialog and keeps the patch
    // under its new name.
    Run("clickAt(MAIN, controls.name); field.textChanged('Acid'); field.endEdit('  Acid Bass ', true, false)");
    Run("app.session.setCableLevel(128); calls = {}; callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.patchName .. tostring(app.topBar.modified)"), "Acid Basstrue");
    Choose("Save");
    EXPECT_EQ(Eval("#calls"), "0");
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::filesystem::path renamed = Patches() + "/Acid Bass.llon";
    EXPECT_NE(Read(renamed).find("cableLevel=128,name=\"Acid Bass\""), std::string::npos);

    // New over unsaved changes: Cancel keeps the patch, Discard clears it.
    Run("undoItems[#undoItems + 1] = 'Add VCO'; calls = {}; answers = { 'cancel' }");
    Choose("New");
    EXPECT_EQ(Eval("calls[1]:match('^askToSave Unsaved Changes') ~= nil and #calls"), "1");
    Run("answers = { 'discard' }");
    Choose("New");
    EXPECT_EQ(Eval("lastCall() .. '|' .. app.session.name .. '|' .. app.session.cableLevel"),
              "specialRequest 2500 255|Untitled Patch|255");

    // Open (nothing unsaved now, so no question) brings the saved patch back.
    Run("entry = require 'patch_entry'; calls = {}");
    Run("app.browser.show = function(self, sections, onChosen) browsed = sections; onChosen('" + renamed.string() +
        "') end");
    Choose("Open...");
    EXPECT_EQ(Eval("calls[1]"), "load");
    EXPECT_EQ(Eval("browsed[1].title .. browsed[1].patches[1].name .. browsed[2].title"), "FactoryInitMy Patches");
    EXPECT_EQ(Eval("app.session.name .. '|' .. app.session.cableLevel .. '|' .. tostring(app.session.isModified())"),
              "Acid Bass|128|false");
    EXPECT_EQ(Eval("app.session.fileText() == entry.add(patchText(), { name = 'Acid Bass', cableLevel = 128 })"),
              "true");
}

// A patch saved into a folder the Save dialog made is in the browser, inside that folder; opened from there it
// keeps its file: the bar shows its name, a rename marks it changed, Save keeps it in that folder under the new name
// without a dialog and Save As starts there.
TEST_F(PatchMenu, APatchSavedInASubFolderOpensFromTheBrowserAndSavesInThatFolder)
{
    Run("undoItems[1] = 'Add LFO'; chosenFile = '" + Patches() + "/Basses/Sub Bass'");
    Choose("Save As...");
    const std::filesystem::path file = Patches() + "/Basses/Sub Bass.llon";
    ASSERT_NE(Read(file).find("name=\"Sub Bass\""), std::string::npos);
    Choose("New");

    // The browser's rows: My Patches holds the folder Basses (closed, read when opened), which holds the patch.
    Run("Browser = require 'patch_browser'; calls = {}");
    Run("app.browser.show = function(self, sections, onChosen) "
        "  local mine = Browser.rows(sections)[2] "
        "  folder = mine.sub[1] "
        "  inside = Browser.folderRows(require('patch_folders').list(folder.data)) "
        "  onChosen(inside[1].data) "
        "end");
    Choose("Open...");
    EXPECT_EQ(Eval("folder.text .. tostring(folder.folder) .. tostring(folder.open) .. #folder.sub .. "
                   "inside[1].text"),
              "Bassestruefalse0Sub Bass");
    EXPECT_EQ(Eval("calls[1]"), "load");
    Run("callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.patchName .. tostring(app.topBar.modified) .. app.session.file"),
              "Sub Bassfalse" + file.string());

    Run("clickAt(MAIN, controls.name); field.endEdit('Sub Bass 2', true, false); callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.patchName .. tostring(app.topBar.modified)"), "Sub Bass 2true");
    Run("calls = {}");
    Choose("Save");
    EXPECT_EQ(Eval("#calls"), "0");
    Run("callbacks.onTimer()");
    EXPECT_EQ(Eval("tostring(app.topBar.modified)"), "false");
    const std::filesystem::path renamed = Patches() + "/Basses/Sub Bass 2.llon";
    EXPECT_NE(Read(renamed).find("name=\"Sub Bass 2\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(Patches() + "/Sub Bass 2.llon"));

    Run("chosenFile = nil; calls = {}");
    Choose("Save As...");
    EXPECT_EQ(Eval("calls[1]"), "saveDialog " + renamed.string() + " *.llon");
}

// A patch the reader refuses leaves the running one as it was and shows the reader's first message; a file that
// cannot be read says so too.
TEST_F(PatchMenu, AFileThatDoesNotLoadKeepsTheRunningPatchAndSaysWhy)
{
    Run("entry = require 'patch_entry'; app.session.rename('Keep Me'); app.session.markSaved(); before = patchText()");
    std::ofstream(Patches() + "/Broken.llon") << "{ racks = ";
    Run("refuseLoad = 'Corrupted patch data'");
    for (const std::string& path : {Patches() + "/Broken.llon", Patches() + "/Missing.llon"})
    {
        Run("calls = {}; app.browser.show = function(self, sections, onChosen) onChosen('" + path + "') end");
        Choose("Open...");
        EXPECT_EQ(Eval("#calls .. ' ' .. calls[1]:match('^tell Open Patch')"), "1 tell Open Patch") << path;
        EXPECT_EQ(Eval("app.session.name .. tostring(patchText() == before)"), "Keep Metrue") << path;
    }
    EXPECT_NE(Eval("calls[1]").find("could not be read"), std::string::npos);
    Run("calls = {}; app.browser.show = function(self, sections, onChosen) onChosen('" + Patches() +
        "/Broken.llon') end");
    Choose("Open...");
    EXPECT_NE(Eval("calls[1]").find("Corrupted patch data"), std::string::npos);
}

// The host's copy of the patch keeps its file and unsaved changes for the next session; a restored file is only
// taken when it is a patch file, so a project from elsewhere cannot make Save overwrite another file.
TEST_F(PatchMenu, AHostStateBringsBackFileAndUnsavedMarkButOnlyAPatchFile)
{
    Run("entry = require 'patch_entry'; s = app.session; s.file = '/home/u/a.llon'; s.rename('A')");
    Run("state = s.hostState(); s.file = nil; s.rename('B'); s.load(state, {}, true)");
    EXPECT_EQ(Eval("s.name .. '|' .. tostring(s.file) .. '|' .. tostring(s.isModified())"), "A|/home/u/a.llon|true");
    for (const char* file : {"'/home/u/.bashrc'", "'relative.llon'", "'/x/a.llon' .. string.char(10) .. 'b.llon'"})
    {
        Run(std::string("s.load(entry.add(patchText(), { name = 'C', cableLevel = 1, file = ") + file +
            ", modified = false }), {}, true)");
        EXPECT_EQ(Eval("tostring(s.file) .. tostring(s.isModified())"), "nilfalse") << file;
    }
}

// Quitting asks only while there are unsaved changes, a new name alone among them: Save writes the patch first
// (and stays when nothing was saved), Discard quits, Cancel stays.
TEST_F(PatchMenu, QuittingAsksToSaveDiscardOrCancelOverUnsavedChanges)
{
    EXPECT_EQ(Eval("callbacks.kx4MayQuit()"), "true");
    EXPECT_EQ(Eval("#calls"), "0");

    Run("clickAt(MAIN, controls.name); field.endEdit('Lead', true, false); callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.patchName .. tostring(app.topBar.modified)"), "Leadtrue");
    Run("answers = { 'cancel' }");
    EXPECT_EQ(Eval("callbacks.kx4MayQuit()"), "false");
    EXPECT_EQ(Eval("lastCall()"), "askToSave Unsaved Changes The patch \"Lead\" has changes that are not saved.\n"
                                  "Do you want to save them?");

    // Save with the save dialog cancelled saves nothing and stays.
    Run("answers = { 'save' }; chosenFile = nil");
    EXPECT_EQ(Eval("callbacks.kx4MayQuit()"), "false");
    EXPECT_EQ(Eval("app.session.isModified()"), "true");

    // Save with a file chosen writes it, then quits.
    Run("answers = { 'save' }; chosenFile = '" + Patches() + "/Lead'");
    EXPECT_EQ(Eval("callbacks.kx4MayQuit()"), "true");
    EXPECT_NE(Read(Patches() + "/Lead.llon").find("name=\"Lead\""), std::string::npos);
    EXPECT_EQ(Eval("app.session.isModified()"), "false");

    Run("undoItems[#undoItems + 1] = 'Add LFO'; answers = { 'discard' }; calls = {}");
    EXPECT_EQ(Eval("callbacks.kx4MayQuit()"), "true");
    EXPECT_EQ(Eval("#calls .. ' ' .. calls[1]:match('^askToSave')"), "1 askToSave");
}

// Declining to replace an existing file goes back to the save dialog, at that file; cancelling the dialog then
// saves nothing.
TEST_F(PatchMenu, DecliningToReplaceAFileGoesBackToTheSaveDialog)
{
    std::ofstream(Patches() + "/Taken.llon") << "{}";
    Run("chosenFiles = { '" + Patches() + "/Taken', '" + Patches() + "/Free' }; answers = { false }; calls = {}");
    Choose("Save As...");
    EXPECT_EQ(Eval("calls[2]:match('^ask Replace File') ~= nil"), "true");
    EXPECT_EQ(Eval("calls[3]"), "saveDialog " + Patches() + "/Taken.llon *.llon");
    EXPECT_EQ(Read(Patches() + "/Taken.llon"), "{}");
    EXPECT_NE(Read(Patches() + "/Free.llon").find("name=\"Free\""), std::string::npos);
    EXPECT_EQ(Eval("app.session.name"), "Free");

    Run("chosenFiles = { '" + Patches() + "/Taken' }; chosenFile = nil; answers = { false }; calls = {}");
    Choose("Save As...");
    EXPECT_EQ(Eval("#calls .. ' ' .. app.session.name .. ' ' .. tostring(app.session.file:match('Free.llon$'))"),
              "3 Free Free.llon");
    EXPECT_EQ(Read(Patches() + "/Taken.llon"), "{}");
}

// A patch that loads (New, Open, a host's state; a factory patch opens as a file does) starts with no undo history,
// so no step of the patch before can change it; a patch that does not load leaves the running one its history.
TEST_F(PatchMenu, ALoadedPatchStartsWithNoUndoHistory)
{
    std::ofstream(Patches() + "/Mine.llon") << "{\n  racks = {},\n  version = \"v\",\n}";
    Run("app.browser.show = function(self, sections, onChosen) onChosen('" + Patches() + "/Mine.llon') end");
    Run("entry = require 'patch_entry'; answers = { 'discard', 'discard' }");
    for (const char* step : {"New", "Open...", "host"})
    {
        Run("undoItems = { 'Move Knob', 'Add LFO' }; redoItems = { 'Add VCO' }; callbacks.onTimer()");
        EXPECT_EQ(Eval("app.topBar.canUndo and app.topBar.canRedo"), "true") << step;
        if (std::string(step) == "host")
            Run("app.session.load(entry.add(patchText(), { name = 'Restored', cableLevel = 9 }), {}, true)");
        else
            Choose(step);
        Run("callbacks.onTimer()");
        EXPECT_EQ(Eval("#undoItems .. #redoItems .. tostring(app.topBar.canUndo) .. tostring(app.topBar.canRedo)"),
                  "00falsefalse")
            << step;
        EXPECT_EQ(Eval("app.session.isModified()"), "false") << step;
    }

    Run("undoItems = { 'Add LFO' }; refuseLoad = 'Corrupted patch data'; answers = { 'discard' }");
    Choose("Open...");
    EXPECT_EQ(Eval("#undoItems"), "1");
}

} // namespace
