/*
 * Checks the `platformGUI` functions that act on the editor component itself: repainting, size,
 * scaling, timer, cursor and references to components. Scripts run through the fixture, and their
 * effect is then read from the C++ component or through the matching getter. Components reach Lua
 * as bare addresses, so several tests turn on which addresses are accepted and on who destroys the
 * component.
 */
#include "platform_gui_fixture.h"

namespace kx4::testing
{
namespace
{

using ComponentFunctions = PlatformGUIFixture;

// Stands in as the editor's repaint observer and records the integer rectangles it is given, in
// call order.
struct RepaintLog : orx::BigHackForCarbon
{
    void RepaintRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override
    {
        regions.push_back({x, y, width, height});
    }
    std::vector<juce::Rectangle<int>> regions;
};

TEST_F(ComponentFunctions, RedrawTruncatesTheCornerAndRoundsTheFarEdges)
{
    orx::LuaComponent& editor = MakeComponent(300, 200);
    RepaintLog log;
    editor.SetRepaintObserver(&log);
    // The far edges are 1.5 + 10.2 = 11.7 and 2.5 + 3.3 = 5.8, rounded to 12 and 6. Rounding the
    // width by itself would give 10 and leave the right edge uncovered.
    ASSERT_EQ(Run("platformGUI.redraw(1.5, 2.5, 10.2, 3.3)"), "");
    ASSERT_EQ(Run("platformGUI.redraw()"), "");
    ASSERT_EQ(log.regions.size(), 2u);
    EXPECT_EQ(log.regions[0], juce::Rectangle<int>(1, 2, 11, 4)); // x 1..12, y 2..6
    EXPECT_EQ(log.regions[1], juce::Rectangle<int>(0, 0, 300, 200));
    // The log is local while the editor belongs to the fixture and outlives it, so the pointer has
    // to be withdrawn before the test returns.
    editor.SetRepaintObserver(nullptr);
}

TEST_F(ComponentFunctions, ReferencesResolveToLiveComponentsOnly)
{
    orx::LuaComponent& editor = MakeComponent(300, 200);
    // Held outside the fixture's list so that the test can destroy it while the Lua state is still
    // open. It shares that state, yet calls without a reference keep going to the first editor.
    auto other = std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, lock);
    other->setSize(40, 30);
    SetGlobalPointer("other", other.get());
    EXPECT_EQ(Eval("platformGUI.getComponentRef() == platformGUI.getMainComponentRef()"), "true");
    EXPECT_EQ(Eval("platformGUI.getComponentSize()"), "300 200");
    EXPECT_EQ(Eval("platformGUI.getComponentSize(other)"), "40 30");

    // The global `other` still holds the old address. Every function taking a reference has to
    // notice this from the address alone, since the object can no longer be read.
    other.reset();
    const std::string deleted = "error: Trying to use component reference for a deleted object (cleanup bug in Lua)";
    for (const char* call : {"getComponentSize(other)", "forceOnTop(other)", "setComponentSize(10, 10, other)",
                             "redraw(0, 0, 1, 1, other)"})
    {
        EXPECT_EQ(Eval(std::string("platformGUI.") + call), deleted) << call;
    }

    // An address that never held a component is refused too, not dereferenced.
    int notAComponent = 0;
    SetGlobalPointer("forged", &notAComponent);
    EXPECT_NE(Eval("platformGUI.getComponentSize(forged)").find("error: "), std::string::npos);
    EXPECT_EQ(editor.getWidth(), 300);
}

TEST_F(ComponentFunctions, SizesStayWithinTheSizerLimits)
{
    orx::LuaComponent& editor = MakeComponent(300, 200);
    ASSERT_EQ(Run("platformGUI.setComponentSize(5000, 10)"), "");
    EXPECT_EQ(editor.getBounds().getWidth(), 5000); // no limits until the sizer is enabled

    // The corner follows the size only for scripts that hear of size changes.
    ASSERT_EQ(Run("callbacks = { windowSizeChanged = function() end }"), "");
    ASSERT_EQ(Run("platformGUI.setJuceSizerEnabled(true, 200, 100, 1000, 800)"), "");
    EXPECT_TRUE(editor.IsFitToScreenRequested());
    // Both values are brought into the limits just set: 5000 down to the maximum width 1000, and
    // 10.9 up to the minimum height 100.
    ASSERT_EQ(Run("platformGUI.setComponentSize(5000, 10.9)"), "");
    EXPECT_EQ(Eval("platformGUI.getComponentSize()"), "1000 100");
    EXPECT_TRUE(editor.GetResizeCorner().isVisible());
    EXPECT_EQ(editor.GetResizeCorner().getParentComponent(), &editor);
    // The 20 by 20 corner sits at the bottom right of the limited size: 1000 - 20 = 980 and 100 -
    // 20 = 80.
    EXPECT_EQ(editor.GetResizeCorner().getBounds(), juce::Rectangle<int>(980, 80, 20, 20));

    ASSERT_EQ(Run("platformGUI.setJuceSizerEnabled(false)"), "");
    EXPECT_EQ(editor.GetResizeCorner().getParentComponent(), nullptr);
}

TEST_F(ComponentFunctions, TimerIntervalAndScaling)
{
    orx::LuaComponent& editor = MakeComponent(300, 200);
    // Scripts give seconds and the component keeps milliseconds, so 0.02 becomes 20. A negative
    // interval is stored as 0.
    ASSERT_EQ(Run("platformGUI.setTimerInterval(0.02)"), "");
    EXPECT_DOUBLE_EQ(editor.GetTimerInterval(), 20.0);
    ASSERT_EQ(Run("platformGUI.setTimerInterval(-1)"), "");
    EXPECT_DOUBLE_EQ(editor.GetTimerInterval(), 0.0);

    ASSERT_EQ(Run("platformGUI.setScaling(1.5)"), "");
    EXPECT_EQ(Eval("platformGUI.getScaling()"), "1.5");
    // The canonical size leaves the scale out, so it stays at 300 by 200 with a scale of 1.5.
    EXPECT_EQ(Eval("platformGUI.getCanonicalWindowSize()"), "300 200");
    EXPECT_NE(Eval("platformGUI.setScaling(0)").find("bad argument #1 to 'setScaling'"), std::string::npos);
    EXPECT_FLOAT_EQ(editor.GetScaleFactor(), 1.5f);
}

TEST_F(ComponentFunctions, MouseCursorAndWarpOffset)
{
    orx::LuaComponent& editor = MakeComponent(300, 200);
    EXPECT_NE(Eval("platformGUI.setMouseCursor('arrow')").find("invalid option 'arrow'"), std::string::npos);
    ASSERT_EQ(Run("platformGUI.setMouseCursor('crosshair')"), "");
    EXPECT_EQ(editor.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));

    editor.SetUnboundedDrag(true);
    // During an unbounded drag the call raises no error but has no effect; the crosshair set
    // before must remain.
    ASSERT_EQ(Run("platformGUI.setMouseCursor('wait')"), "");
    EXPECT_EQ(editor.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    EXPECT_EQ(Eval("platformGUI.isUnboundedMouseDragEnabled()"), "true");
    editor.SetUnboundedDrag(false);

    // Outside a mouse event nothing starts; an unset offset (-1, -1) ignores warps.
    ASSERT_EQ(Run("platformGUI.enableUnboundedMouseDrag()"), "");
    EXPECT_FALSE(editor.IsUnboundedDrag());
    ASSERT_EQ(Run("platformGUI.offsetMouseWarp(5, 5)"), "");
    EXPECT_EQ(editor.GetCursorReturnOffset(), juce::Point<int>(-1, -1));
    editor.SetCursorReturnOffset({0, 0});
    // Each step is held at zero or above before the next is added. y goes from 0 - 3 to 0 and then
    // to 1, where a plain sum would give -2; x simply adds up to 7.
    ASSERT_EQ(Run("platformGUI.offsetMouseWarp(5, -3) platformGUI.offsetMouseWarp(2, 1)"), "");
    EXPECT_EQ(editor.GetCursorReturnOffset(), juce::Point<int>(7, 1));
}

TEST_F(ComponentFunctions, RawComponentsJoinTheStateWithoutAParent)
{
    // Built by hand because MakeComponent passes no support script path, and the raw component is
    // expected to take over this one.
    components.push_back(
        std::make_unique<orx::LuaComponent>("/some/support.lua", nullptr, nullptr, 300, 200, 1.0f, L, false, lock));
    ASSERT_EQ(Run("raw = platformGUI.createRawLuaComponent(10.7, 20, 64, 48)"), "");
    EXPECT_EQ(Eval("platformGUI.getComponentSize(raw)"), "64 48");
    lua_getglobal(L, "raw");
    auto* raw = static_cast<orx::LuaComponent*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // The address came out of Lua, so it is looked up among the live components before anything is
    // read through it.
    ASSERT_TRUE(orx::LuaComponent::IsLiveComponent(raw));
    EXPECT_EQ(raw->getBounds(), juce::Rectangle<int>(10, 20, 64, 48));
    EXPECT_TRUE(raw->isVisible());
    EXPECT_EQ(raw->getParentComponent(), nullptr);
    EXPECT_EQ(raw->GetLuaState(), L);
    EXPECT_EQ(raw->GetSupportScriptPath(), "/some/support.lua");
    // The raw component has no parent and is not in the fixture's list, so the test deletes it,
    // while the Lua state it uses is still open.
    delete raw;
}

} // namespace
} // namespace kx4::testing
