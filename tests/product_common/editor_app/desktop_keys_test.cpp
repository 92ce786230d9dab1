// The keys a desktop program answers, against the stand-in host: which key runs which command, the Patch menu
// showing them with Quit at its end, and the editor running them in the standalone program only, after a name field
// left open has taken its name.

#include "stand_in_host.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace
{

class DesktopKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L_ = editor_app_test::NewStandInHost();
        Run("keys = require 'desktop_keys'");
        Run("platformGUI.quitProgram = function() calls[#calls + 1] = 'quitProgram' end");
        Run("platformGUI.stopTextField = function() calls[#calls + 1] = 'stopTextField'; "
            "field.endEdit(typed, false, false) end");
    }
    void TearDown() override { lua_close(L_); }

    void Run(const std::string& chunk) { editor_app_test::RunChunk(L_, chunk); }
    std::string Eval(const std::string& expression) { return editor_app_test::Evaluate(L_, expression); }

    /** The keys pressed in the editor with Ctrl held ("s", "S" with Shift): what each one answered, then the calls
        the host saw (their first words), each after a bar. */
    std::string CtrlKeys(const std::string& component, const std::string& keyList)
    {
        return Eval("(function() calls = {} local answers = {} "
                    "for key in ('" +
                    keyList +
                    "'):gmatch('%S+') do "
                    "  answers[#answers + 1] = tostring(on(" +
                    component +
                    ", 'onKeyPressed', nil, key, "
                    "    key:upper() == key, true, false)) "
                    "end local seen = {} for i, call in ipairs(calls) do seen[i] = call:match('^%S+') end "
                    "return table.concat(answers, ' ') .. ' | ' .. table.concat(seen, ' | ') end)()");
    }

    lua_State* L_ = nullptr;
};

TEST_F(DesktopKeys, EachKeyRunsItsCommandWithCtrlAndShiftAsTheTableSays)
{
    struct Case
    {
        const char* press; // key, shift, ctrl, alt
        const char* command;
    };
    // A key without Ctrl, or with Alt too, runs nothing; nor does a letter of none of them.
    const Case cases[] = {
        {"'n', false, true", "new"},       {"'o', false, true", "open"}, {"'s', false, true", "save"},
        {"'S', true, true", "saveAs"},     {"'q', false, true", "quit"}, {"'z', false, true", "undo"},
        {"'Z', true, true", "redo"},       {"'y', false, true", "redo"}, {"'s', false, false", "nil"},
        {"'s', false, true, true", "nil"}, {"'Y', true, true", "nil"},   {"'x', false, true", "nil"},
        {"'return', false, true", "nil"},  {"nil, false, true", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(std::string("keys.commandOf(") + c.press + ")"), c.command) << c.press;
}

TEST_F(DesktopKeys, TheStandalonesPatchMenuShowsEachItemsKeysAndEndsWithQuit)
{
    const std::string listing = "(function() local t = {} for _, e in ipairs(menu) do "
                                "t[#t + 1] = e[1] .. (e.keys and ' [' .. e.keys .. ']' or '') end "
                                "return table.concat(t, ', ') end)()";
    Run("menu, actions = app.menu.build(app.commands, true)");
    EXPECT_EQ(Eval(listing), "New [Ctrl+N], Open... [Ctrl+O], Save [Ctrl+S], Save As... [Ctrl+Shift+S], -, "
                             "Factory Patches, Init, Bass, Pad, Sequence, -, Audio and MIDI Settings..., -, "
                             "Quit [Ctrl+Q]");
    Run("calls = {}; actions[menu[#menu].id]()");
    EXPECT_EQ(Eval("table.concat(calls, ' ')"), "quitProgram");

    // A plug-in's menu shows no keys (they are its host's) and has no Quit.
    Run("menu, actions = app.menu.build(app.commands, false)");
    EXPECT_EQ(Eval(listing), "New, Open..., Save, Save As..., -, Factory Patches, Init, Bass, Pad, Sequence");
}

TEST_F(DesktopKeys, TheStandalonesEditorRunsThemAndAPlugInsLeavesThemToItsHost)
{
    Run("undoItems = { 'Add LFO' }; callbacks.onTimer()");
    EXPECT_EQ(CtrlKeys("MAIN", "s z"), "false false | ");

    Run("ORX_IS_STANDALONE = true");
    EXPECT_EQ(CtrlKeys("MAIN", "z Z z y q S"),
              "true true true true true true | Undo | Redo | Undo | Redo | quitProgram | saveDialog")
        << "the patch was never saved: Save As asks where";
    Run("undoItems = { 'Add LFO' }; redoItems = {}; callbacks.onTimer()");
    // Keys without Ctrl, and keys for another of the editor's components, are left alone.
    EXPECT_EQ(Eval("(function() calls = {} return tostring(on(MAIN, 'onKeyPressed', 'z', 'z', false, false, false)) "
                   ".. #calls end)()"),
              "false0");
    EXPECT_EQ(CtrlKeys("TILES", "z"), "false | ");
}

TEST_F(DesktopKeys, ANameFieldLeftOpenTakesItsNameBeforeAKeyRunsItsCommand)
{
    Run("ORX_IS_STANDALONE = true; controls = app.topBar.controls(app.editor.parts.topBar)");
    Run("clickAt(MAIN, controls.name); typed = 'Lead'");
    EXPECT_EQ(CtrlKeys("MAIN", "q"), "true | stopTextField | quitProgram");
    EXPECT_EQ(Eval("app.session.name"), "Lead");
}

} // namespace
