// Where the window opens: inside the screen's user area at every desktop scale, at the largest zoom that fits on a
// first start, and where it was left when that is still on a screen.

#include "standalone/window_placement.h"
#include "standalone/window_settings.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <iterator>
#include <string>
#include <vector>

namespace
{

/** A screen of that many of its own pixels at a desktop scale, with a panel of 28 pixels along its top. */
orx::ScreenArea Screen(int width, int height, double scale)
{
    const auto logical = [scale](int pixels) { return static_cast<int>(pixels / scale); };
    return {{0, logical(28), logical(width), logical(height - 28)}, scale};
}

/** The window's frame (a window manager's title bar and borders) lies inside the user area. */
void ExpectFramedInside(const orx::StartWindow& window, const orx::ScreenArea& screen)
{
    const int top = static_cast<int>(orx::kFrameTop / screen.scale + 0.999);
    const int side = static_cast<int>(orx::kFrameSide / screen.scale + 0.999);
    // The frame above the inside, or (as some window managers place it) the inside below the frame's place.
    const juce::Rectangle<int> framed = window.bounds.withTrimmedTop(-top).expanded(side, 0).withTrimmedBottom(-top);
    EXPECT_TRUE(screen.userArea.contains(framed)) << framed.toString() << " in " << screen.userArea.toString();
}

TEST(WindowPlacement, AFirstStartFitsTheLargestZoomUpTo100PercentInsideTheScreen)
{
    struct Case
    {
        int width, height;
        double scale;
        double zoom;
    };
    const Case cases[] = {
        {1920, 1080, 1.0, 1.0},  {1920, 1080, 1.5, 0.8}, {1920, 1080, 2.0, 0.5},
        {1600, 1000, 1.0, 1.0},  {1600, 1000, 1.5, 0.67}, {1600, 1000, 2.0, 0.5},
        {1366, 768, 1.0, 0.8},   {1366, 768, 1.5, 0.5},  {1366, 768, 2.0, 0.5},
        {3840, 2160, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.scale));
        const std::vector<orx::ScreenArea> screens = {Screen(c.width, c.height, c.scale)};
        const orx::StartWindow window = orx::placeAtStart(std::nullopt, screens);
        EXPECT_DOUBLE_EQ(window.zoom, c.zoom);
        ExpectFramedInside(window, screens[0]);
        // Never below the smallest editor at its zoom where the screen holds that.
        EXPECT_GE(window.bounds.getWidth(), orx::smallestWindow(window.zoom).x);
        EXPECT_GE(window.bounds.getHeight(), orx::smallestWindow(window.zoom).y);
    }
}

TEST(WindowPlacement, AStoredWindowOpensWhereItWasUnlessThatIsOffEveryScreenOrTheScreenShrank)
{
    const std::vector<orx::ScreenArea> screens = {Screen(1920, 1080, 1.0), {{1920, 0, 1280, 1024}, 1.0}};
    const orx::StoredWindow left{200, 150, 1000, 700, 1.25, 1920, 1052};

    orx::StartWindow window = orx::placeAtStart(left, screens);
    EXPECT_EQ(window.bounds, juce::Rectangle<int>(200, 150, 1000, 700));
    EXPECT_DOUBLE_EQ(window.zoom, 1.25);

    // On the second screen, partly past its right edge: moved inside it.
    window = orx::placeAtStart(orx::StoredWindow{2900, 100, 1000, 700, 1.0, 1280, 1024}, screens);
    EXPECT_EQ(window.bounds.getPosition(), juce::Point<int>(1920 + 1280 - 8 - 1000, 100));

    // Off every screen (a monitor unplugged since): centred on the primary one.
    window = orx::placeAtStart(orx::StoredWindow{5000, 3000, 1000, 700, 1.0, 1920, 1052}, screens);
    EXPECT_EQ(window.bounds.getCentre(), juce::Point<int>(960, 28 + 40 + (1052 - 80) / 2));

    // Stored on a larger screen than this one: as a first start, the zoom chosen afresh.
    const std::vector<orx::ScreenArea> laptop = {Screen(1366, 768, 1.0)};
    window = orx::placeAtStart(orx::StoredWindow{0, 40, 1900, 1000, 1.0, 1920, 1052}, laptop);
    EXPECT_DOUBLE_EQ(window.zoom, 0.8);
    ExpectFramedInside(window, laptop[0]);

    // Too small or too large a stored size: the smallest editor at its zoom, the screen's room at most.
    window = orx::placeAtStart(orx::StoredWindow{100, 100, 10, 10, 1.5, 1920, 1052}, screens);
    EXPECT_EQ(window.bounds.getWidth(), 1200);
    EXPECT_EQ(window.bounds.getHeight(), 750);
}

TEST(WindowPlacement, AZoomTheScreenCannotHoldIsLoweredAndAGrownWindowKeepsItsFrameOnTheScreen)
{
    struct Case
    {
        double zoom;
        juce::Point<int> room;
        double fitting;
    };
    const Case cases[] = {
        {2.0, {1918, 1055}, 2.0},  {2.0, {1364, 743}, 1.25}, {static_cast<float>(0.9), {1918, 1055}, 0.9},
        {1.1, {880, 549}, 1.0},    {1.0, {300, 200}, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(orx::largestZoomThatFits(c.zoom, c.room), c.fitting)
            << c.zoom << " in " << c.room.toString();

    // Stored at 200 % on a screen of the same size whose desktop now scales by 1.5: a zoom whose smallest editor
    // fits, and the window inside the screen.
    const std::vector<orx::ScreenArea> laptop = {Screen(1366, 768, 1.5)};
    const orx::StartWindow window = orx::placeAtStart(orx::StoredWindow{0, 40, 1300, 700, 2.0, 1300, 700}, laptop);
    EXPECT_DOUBLE_EQ(window.zoom, 0.8);
    ExpectFramedInside(window, laptop[0]);

    // Grown past the screen's bottom-right corner: moved back, the frame (title bar above, border below) inside.
    const juce::BorderSize<int> frame(20, 1, 5, 1);
    const juce::Rectangle<int> screen(0, 0, 1920, 1080);
    EXPECT_EQ(orx::keptOnScreen({1800, 900, 1904, 1000}, frame, screen), juce::Rectangle<int>(15, 75, 1904, 1000));
    EXPECT_EQ(orx::keptOnScreen({-50, -50, 3000, 2000}, frame, screen), juce::Rectangle<int>(1, 20, 1918, 1055));
    EXPECT_EQ(orx::keptOnScreen({100, 100, 800, 500}, frame, screen), juce::Rectangle<int>(100, 100, 800, 500));
}

// The program picks its start zoom among the steps the editor's scripts offer in their menu, and sizes the window
// by the editor's own default and smallest sizes: the scripts' figures.
TEST(WindowPlacement, TheZoomStepsAndSizesAreTheEditorScriptsOwn)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const auto field = [L](const char* script, const char* name) {
        EXPECT_EQ(luaL_dofile(L, (std::string(VOLTARIUM_PRODUCT_SCRIPTS "/") + script).c_str()), 0)
            << lua_tostring(L, -1);
        lua_getfield(L, -1, name);
    };
    field("editor_zoom.lua", "STEPS");
    std::vector<double> steps;
    for (int i = 1; lua_rawgeti(L, -1, i), !lua_isnil(L, -1); ++i, lua_pop(L, 1))
        steps.push_back(lua_tonumber(L, -1));
    EXPECT_EQ(steps, std::vector<double>(std::begin(orx::kEditorZoomSteps), std::end(orx::kEditorZoomSteps)));
    const auto number = [&](const char* script, const char* name) {
        lua_settop(L, 0);
        field(script, name);
        return lua_tointeger(L, -1);
    };
    EXPECT_EQ(number("editor_layout.lua", "minWidth"), orx::kEditorMinimumWidth);
    EXPECT_EQ(number("editor_layout.lua", "minHeight"), orx::kEditorMinimumHeight);
    EXPECT_EQ(number("shared/app_info.lua", "defaultViewWidth"), orx::kEditorDefaultWidth);
    EXPECT_EQ(number("shared/app_info.lua", "defaultViewHeight"), orx::kEditorDefaultHeight);
    lua_close(L);
}

TEST(WindowSettings, TheStoredWindowReadsBackAndADamagedFileIsNone)
{
    const orx::StoredWindow stored{-20, 35, 1400, 900, 1.25, 1920, 1052};
    EXPECT_EQ(orx::parseStoredWindow(orx::formatStoredWindow(stored)), stored);

    const char* damaged[] = {
        "",
        "[]",
        R"({"x": 0, "y": 0, "width": 800, "height": 500, "zoom": 1})", // no screen
        R"({"x": 0, "y": 0, "width": 0, "height": 500, "zoom": 1, "screen_width": 10, "screen_height": 10})",
        R"({"x": 0, "y": 0, "width": 800, "height": 500, "zoom": 0, "screen_width": 10, "screen_height": 10})",
        R"({"x": "0", "y": 0, "width": 800, "height": 500, "zoom": 1, "screen_width": 10, "screen_height": 10})",
        R"({"x": 1e300, "y": 0, "width": 800, "height": 500, "zoom": 1, "screen_width": 10, "screen_height": 10})",
        R"({"x": 0, "y": 0, "width": 800, "height": 500, "zoom": 1, "screen_width": 10, "screen_height": 10)",
    };
    for (const char* text : damaged)
        EXPECT_FALSE(orx::parseStoredWindow(text).has_value()) << text;
}

} // namespace
