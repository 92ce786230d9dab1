// The editor's zoom and its smallest size against the stand-in host: the steps from the bar's menu, the keys and
// the wheel, the window size asked of the host (or the editor's own size where the host keeps its window), the
// zoom kept with the instance and as a plug-in user's default, and a layout where nothing overlaps however small.

#include "stand_in_host.h"

#include "lua_host/libraries/patch_file_library.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class EditorZoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/kx4_zoom_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        config_ = folder;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old != nullptr)
            oldConfig_ = old;
        hadConfig_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder, 1);
        L_ = NewInstance();
    }
    void TearDown() override
    {
        lua_close(L_);
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code error;
        std::filesystem::remove_all(config_, error);
    }

    /** An instance with its controller's callbacks, the host's file functions and a host that resizes its window
        when `hostResizes` is true. */
    static lua_State* NewInstance()
    {
        lua_State* L = editor_app_test::NewStandInHost();
        orx::AddPatchFileFunctions(L);
        lua_settop(L, 0);
        editor_app_test::RunChunk(L, "require 'synth_controller'; hostResizes = true; host = { resizeWindow = "
                                     "function(w, h) calls[#calls + 1] = 'resizeWindow ' .. w .. ' ' .. h; "
                                     "return hostResizes end }");
        // As the adapter does: the editor is made at the zoom the scripts give (the stand-in made it at 100 %).
        editor_app_test::RunChunk(L, "app.editor.main = nil; package.loaded.editor_zoom.factor = nil; "
                                     "scales[MAIN] = callbacks.getScaleFactor(); callbacks.onComponentCreated(MAIN)");
        return L;
    }

    void Run(const std::string& chunk) { editor_app_test::RunChunk(L_, chunk); }
    std::string Eval(const std::string& expression) { return editor_app_test::Evaluate(L_, expression); }

    std::filesystem::path config_;
    std::string oldConfig_;
    bool hadConfig_ = false;
    lua_State* L_ = nullptr;
};

TEST_F(EditorZoom, TheMenuKeysAndWheelStepTheZoomAndAskTheHostForTheWindow)
{
    EXPECT_EQ(Eval("callbacks.getScaleFactor()"), "1");
    // The bar's button opens every step, the one in use ticked.
    Run("calls = {}; clickAt(MAIN, app.topBar.controls(app.editor.parts.topBar).zoom)");
    EXPECT_EQ(Eval("#shownMenu .. ' ' .. shownMenu[1][1] .. ' ' .. shownMenu[11][1] .. ' ' .. "
                   "tostring(shownMenu[6].checked)"),
              "11 50 % 200 % true");
    Run("chooseItem(8)"); // 125 %
    EXPECT_EQ(Eval("platformGUI.getScaling() .. ' ' .. lastCall()"), "1.25 resizeWindow 1500 1000");
    EXPECT_EQ(Eval("app.topBar.zoom"), "1.25");

    // Ctrl and the wheel over the editor's own space; the wheel alone is left to the view under it.
    Run("on(MAIN, 'onMouseWheel', 600, 300, 0, 1, false, false, true, false)");
    EXPECT_EQ(Eval("platformGUI.getScaling()"), "1.5");
    EXPECT_EQ(Eval("on(MAIN, 'onMouseWheel', 600, 300, 0, -1, false, false, false, false)"), "false");
    Run("on(MAIN, 'onMouseWheel', 600, 300, 0, -1, false, false, true, false)");
    EXPECT_EQ(Eval("platformGUI.getScaling()"), "1.25");

    // The keys are the standalone's: a plug-in leaves them to its host.
    EXPECT_EQ(Eval("on(MAIN, 'onKeyPressed', '=', '=', false, true, false)"), "false");
    Run("ORX_IS_STANDALONE = true");
    struct Case
    {
        const char* text;
        const char* key;
        const char* zoom;
    };
    for (const Case& c : {Case{"=", "=", "1.5"}, Case{"+", "+", "1.75"}, Case{"=", "=", "2"}, Case{"=", "=", "2"},
                          Case{"0", "0", "1"}, Case{"-", "-", "0.9"}})
    {
        EXPECT_EQ(Eval(std::string("on(MAIN, 'onKeyPressed', '") + c.text + "', '" + c.key + "', false, true, false)"),
                  "true");
        EXPECT_EQ(Eval("platformGUI.getScaling()"), c.zoom) << "after Ctrl+" << c.key;
    }
    EXPECT_EQ(Eval("lastCall()"), "resizeWindow 1080 720");
}

TEST_F(EditorZoom, TheStepsGoOnFromTheZoomTheHostGaveTheEditor)
{
    // The standalone program fits its window to the screen by the editor's scale alone, its size unchanged.
    Run("ORX_IS_STANDALONE = true; scales[MAIN] = 0.5; callbacks.onTimer()");
    EXPECT_EQ(Eval("app.topBar.zoom .. ' ' .. app.zoom.current()"), "0.5 0.5");
    Run("scales[MAIN] = 0.5");
    EXPECT_EQ(Eval("on(MAIN, 'onKeyPressed', '=', '=', false, true, false)"), "true");
    EXPECT_EQ(Eval("platformGUI.getScaling() .. ' ' .. lastCall()"), "0.67 resizeWindow 804 536");

    // A host that can give no window as large draws the editor at a smaller zoom: the bar shows that one.
    Run("host.resizeWindow = function(w, h) scales[MAIN] = 1.5; return true end; app.zoom.set(2)");
    EXPECT_EQ(Eval("app.topBar.zoom .. ' ' .. app.zoom.current()"), "1.5 1.5");
}

TEST_F(EditorZoom, AHostThatKeepsItsWindowGetsTheEditorAtTheNewZoomFillingIt)
{
    Run("hostResizes = false; app.zoom.set(2)");
    EXPECT_EQ(Eval("platformGUI.getScaling()"), "2");
    EXPECT_EQ(Eval("table.concat({ platformGUI.getComponentSize(MAIN) }, ',')"), "600,400");
    // The component tells its new size; the views follow, laid out no smaller than the smallest editor.
    Run("on(MAIN, 'windowSizeChanged', 600, 400)");
    EXPECT_EQ(Eval("table.concat(app.editor.rackView.bounds, ',')"), "0,40,800,460");
}

TEST_F(EditorZoom, TheZoomIsKeptWithTheInstanceAndAsAPlugInUsersDefault)
{
    Run("app.zoom.set(1.5); state = callbacks.saveState(); app.zoom.set(1)");
    EXPECT_EQ(Eval("state:match('zoom=[%d.]+')"), "zoom=1.50");
    // The patch's own file does not carry it.
    EXPECT_EQ(Eval("app.session.engineText():find('zoom', 1, true)"), "nil");

    // A new instance opens at the user's default (the last zoom chosen in any instance).
    Run("app.zoom.set(0.75)");
    lua_State* second = NewInstance();
    EXPECT_EQ(editor_app_test::Evaluate(second, "callbacks.getScaleFactor() .. ' ' .. platformGUI.getScaling()"),
              "0.75 0.75");
    editor_app_test::RunChunk(second, "app.zoom.set(1.1)");
    lua_close(second);
    // A restored instance takes its own zoom at the editor's next tick, and leaves the default alone.
    Run("calls = {}; callbacks.restoreState(state)");
    EXPECT_EQ(Eval("table.concat(calls, ' '):find('resizeWindow', 1, true)"), "nil"); // it waits for the tick
    Run("callbacks.onTimer()");
    EXPECT_EQ(Eval("platformGUI.getScaling() .. ' ' .. lastCall()"), "1.5 resizeWindow 1800 1200");
    EXPECT_EQ(Eval("require('editor_zoom').readDefault()"), "1.1");

    // A damaged default or a zoom between steps is taken to the nearest step; nonsense to 100 %.
    const auto file = config_ / "Orrexa" / "Voltarium KX-4" / "Settings" / "Plug-in Zoom";
    struct Case
    {
        const char* text;
        const char* zoom;
    };
    for (const Case& c : {Case{"1.3\\n", "1.25"}, Case{"9", "2"}, Case{"zoom", "1"}, Case{"", "1"}, Case{"-1", "1"}})
    {
        Run("orx.saveFile('" + file.string() + "', '" + c.text + "')");
        EXPECT_EQ(Eval("require('editor_zoom').readDefault()"), c.zoom) << c.text;
    }
}

TEST_F(EditorZoom, NothingInTheBarOverlapsAndTheKeyboardStaysAtTheBottomAtAnySize)
{
    Run(R"lua(
      function overlaps(a, b)
        return a.w > 0 and b.w > 0 and a.x < b.x + b.w and b.x < a.x + a.w
      end
      function barProblems(width)
        local bar = app.layout.compute(width, 600, false).topBar
        local c = app.topBar.controls(bar)
        local names = { 'menu', 'undo', 'redo', 'undoLabel', 'name', 'zoom', 'sliderLabel', 'slider' }
        local problems = {}
        for i = 1, #names do
          local r = c[names[i]]
          if r.x < 0 or r.x + r.w > math.max(width, app.layout.minWidth) then
            problems[#problems + 1] = names[i] .. ' outside'
          end
          for j = i + 1, #names do
            if overlaps(r, c[names[j]]) then problems[#problems + 1] = names[i] .. '/' .. names[j] end
          end
        end
        if c.name.w < 100 then problems[#problems + 1] = 'name too narrow' end
        return table.concat(problems, ' ')
      end
    )lua");
    for (const char* width : {"800", "1000", "1200", "1920", "500"})
        EXPECT_EQ(Eval(std::string("barProblems(") + width + ")"), "") << "width " << width;

    // The keyboard sits at the bottom edge and the rack between it and the bar, down to the smallest editor.
    for (const char* size : {"800, 500", "1000, 700", "600, 300"})
    {
        const std::string parts = std::string("app.layout.compute(") + size + ", true, 140)";
        EXPECT_EQ(Eval("(function() local p = " + parts +
                       " return p.rack.y + p.rack.h == p.keyboard.y and p.keyboard.y + p.keyboard.h == "
                       "math.max(select(2, " + size + "), 500) and p.rack.h > 0 and p.keyboard.w >= 222 end)()"),
                  "true")
            << size;
    }
}

} // namespace
