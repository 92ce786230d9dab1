/*
 * Feeds mouse, wheel, key, focus, paint and resize events straight into a component and checks
 * what reaches the scripts. Recorder functions turn a callback's name and arguments into one line
 * of text, so a case can compare a whole call with a single string. Other tests cover who else
 * gets an event, which component is current while a script runs, and what becomes of script
 * errors. The recorders go in before the component is made, and the list is emptied afterwards.
 */
#include "component_fixture.h"

#include "lua_host/gui/component/key_names.h"
#include "lua_host/gui/lua_gui_registry.h"

namespace
{

// Every callbacks function named records its arguments as one line in `calls`.
constexpr const char* kRecorder = R"(
    local function recorder(name, result)
        return function(...)
            local line = { name }
            for i = 1, select('#', ...) do line[#line + 1] = tostring((select(i, ...))) end
            calls[#calls + 1] = table.concat(line, ' ')
            return result
        end
    end
    for _, name in ipairs { 'onMouseMove', 'onMouseDrag', 'onMouseDown', 'onMouseUp', 'onMouseWheel',
                            'onModKeyPressed', 'onFocusGained', 'onFocusLost', 'onPaint', 'windowSizeChanged' } do
        callbacks[name] = recorder(name)
    end
    callbacks.onKeyPressed = recorder('onKeyPressed', true)
)";

// Builds an event without real input. The press position and time equal the current ones, so a
// drag has to be claimed through the last argument instead of following from movement.
juce::MouseEvent MouseAt(juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                         int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks,
                            dragged);
}

class LuaComponentEventsTest : public kx4::testing::LuaComponentFixture
{
protected:
    LuaComponentEventsTest()
    {
        Run(kRecorder);
        component = Make(300, 200);
        // Drops anything recorded while the component was made, so a test starts with an empty
        // list.
        Run("calls = {}");
    }

    std::string Calls() { return Eval("table.concat(calls, '; ')"); }

    // Destroyed before the base class closes the Lua state, which its deletion still needs.
    std::unique_ptr<orx::LuaComponent> component;
};

TEST_F(LuaComponentEventsTest, MouseEventsPassPositionButtonClicksAndModifiers)
{
    using juce::ModifierKeys;
    const auto left = ModifierKeys::leftButtonModifier;
    const auto right = ModifierKeys::rightButtonModifier;
    const auto middle = ModifierKeys::middleButtonModifier;
    struct Case
    {
        const char* event;
        int flags;
        int clicks;
        bool dragged;
        const char* expected;
    };
    // The text holds x, y, button, clicks and four modifier flags, with shift, ctrl and alt first;
    // moves and drags leave out button and clicks. Left is button 1 and right is 2, while the
    // middle button makes no call. Ctrl turns on the second and the fourth flag, since JUCE uses
    // one bit for ctrl and command outside macOS. A drag event not marked as dragged and a double
    // click are not passed on.
    const Case cases[] = {
        {"down", left, 1, false, "onMouseDown 10 20 1 1 false false false false"},
        {"down", right | ModifierKeys::shiftModifier, 1, false, "onMouseDown 10 20 2 1 true false false false"},
        {"down", middle, 1, false, ""},
        {"up", left | ModifierKeys::ctrlModifier, 2, false, "onMouseUp 10 20 1 2 false true false true"},
        {"up", middle, 1, false, ""},
        {"move", ModifierKeys::altModifier, 1, false, "onMouseMove 10 20 false false true false"},
        {"drag", left, 1, false, ""},
        {"drag", left, 1, true, "onMouseDrag 10 20 false false false false"},
        {"double", left, 2, false, ""},
    };
    for (const auto& c : cases)
    {
        Run("calls = {}");
        const auto e = MouseAt(*component, {10.0f, 20.0f}, ModifierKeys(c.flags), c.clicks, c.dragged);
        const std::string event = c.event;
        if (event == "down")
            component->mouseDown(e);
        else if (event == "up")
            component->mouseUp(e);
        else if (event == "move")
            component->mouseMove(e);
        else if (event == "drag")
            component->mouseDrag(e);
        else
            component->mouseDoubleClick(e);
        EXPECT_EQ(Calls(), c.expected) << c.event << " " << c.flags;
    }
    // The event is a local of the loop, so a pointer kept past its dispatch would dangle.
    EXPECT_EQ(component->GetCurrentMouseEvent(), nullptr);
    EXPECT_FALSE(component->IsInEvent());
}

// Counts the events handed on to it, standing in for a component that takes over a drag.
struct DragCatcher : juce::Component
{
    void mouseDrag(const juce::MouseEvent&) override { ++drags; }
    void mouseUp(const juce::MouseEvent&) override { ++releases; }
    int drags = 0;
    int releases = 0;
};

TEST_F(LuaComponentEventsTest, DragTargetTakesDragsAndTheReleaseWhichStillReachesTheScripts)
{
    DragCatcher target;
    target.setSize(50, 50);
    component->SetDragTarget(&target);
    component->SetUnboundedDrag(true);
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);

    // While a target is set, the drag goes to it and the scripts hear nothing.
    component->mouseDrag(MouseAt(*component, {10.0f, 20.0f}, left, 1, true));
    EXPECT_EQ(target.drags, 1);
    EXPECT_EQ(Calls(), "");

    // The release ends the drag: target and scripts both get it, then the target and the unbounded
    // mode are cleared.
    component->mouseUp(MouseAt(*component, {10.0f, 20.0f}, left, 1, true));
    EXPECT_EQ(target.releases, 1);
    EXPECT_EQ(component->GetDragTarget(), nullptr);
    EXPECT_FALSE(component->IsUnboundedDrag());
    EXPECT_EQ(Calls(), "onMouseUp 10 20 1 1 false false false false");

    // With the target gone, a further drag leaves its count at 1.
    component->mouseDrag(MouseAt(*component, {10.0f, 20.0f}, left, 1, true));
    EXPECT_EQ(target.drags, 1);
}

// As the parent, it shows by its count whether a wheel event was passed upwards.
struct WheelCatcher : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

TEST_F(LuaComponentEventsTest, WheelPassesScaledDeltasAndGoesToTheParentWhenNotHandled)
{
    WheelCatcher parent;
    parent.addAndMakeVisible(*component);
    juce::MouseWheelDetails wheel{};
    // Deltas reach the scripts multiplied by 128: 0.25 becomes 32 and -0.5 becomes -64.
    wheel.deltaX = 0.25f;
    wheel.deltaY = -0.5f;
    const auto e = MouseAt(*component, {1.0f, 2.0f}, juce::ModifierKeys(juce::ModifierKeys::shiftModifier));

    component->mouseWheelMove(e, wheel);
    // The first flag comes before the modifiers, so shift is the second one here. The recorder
    // returns nothing, which counts as not handled, and the parent gets the event too.
    EXPECT_EQ(Calls(), "onMouseWheel 1 2 32 -64 false true false false false");
    EXPECT_EQ(parent.wheels, 1);

    // Returning true marks the wheel as handled, so the parent's count stays at 1.
    Run("callbacks.onMouseWheel = function() return true end");
    component->mouseWheelMove(e, wheel);
    EXPECT_EQ(parent.wheels, 1);
    // The parent is a local and goes away before the fixture's component, so the two are parted
    // first.
    parent.removeChildComponent(component.get());
}

// Native function for the scripts: what the component that answers for the state sees right now.
int DescribeDispatch(lua_State* L)
{
    // Called from a script, so the Lua error raised when no component is found has a protected
    // call around it.
    auto* component = orx::LuaComponent::FromLuaState(L, true);
    lua_pushlightuserdata(L, component);
    lua_pushboolean(L, component->GetCurrentMouseEvent() != nullptr);
    lua_pushboolean(L, component->IsInEvent());
    return 3;
}

TEST_F(LuaComponentEventsTest, ADispatchMakesItsComponentCurrentForTheLengthOfTheCall)
{
    // The fixture's component came first and is the current one; this second one should take its
    // place only during its own dispatch.
    auto second = Make(100, 100);
    lua_register(L, "describe", DescribeDispatch);
    Run("callbacks.onMouseDown = function() seen = { describe() } end "
        "callbacks.onModKeyPressed = function() modSeen = { describe() } end");
    lua_pushlightuserdata(L, second.get());
    lua_setglobal(L, "second");

    second->mouseDown(MouseAt(*second, {}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    // The script saw the second component, its mouse event and the event flag, all during the
    // call.
    EXPECT_EQ(Eval("seen[1] == second"), "true");
    EXPECT_EQ(Eval("seen[2]"), "true");
    EXPECT_EQ(Eval("seen[3]"), "true");
    // After the dispatch the earlier component is current again.
    EXPECT_EQ(RegistryEntry(orx::lua_gui_registry::kCurrentComponent, component.get()), "component");

    // Modifier changes leave the current component alone.
    second->modifierKeysChanged(juce::ModifierKeys(juce::ModifierKeys::altModifier));
    EXPECT_EQ(Eval("modSeen[1] == second"), "false");
}

TEST_F(LuaComponentEventsTest, KeysPassTheirTextAndName)
{
    using juce::KeyPress;
    struct Case
    {
        KeyPress key;
        const char* expected;
    };
    // Text and name come from different parts of the key press: code 65 gives the name A,
    // character 97 gives the text a. A key without a character passes nil as text, and a code
    // without a known name passes nil as name. Return has both, its text being the carriage return
    // itself.
    const Case cases[] = {
        {KeyPress(65, {}, 97), "onKeyPressed a A false false false false"},
        {KeyPress(KeyPress::deleteKey), "onKeyPressed nil delete false false false false"},
        {KeyPress(0x1234), "onKeyPressed nil nil false false false false"},
        {KeyPress(KeyPress::F12Key, juce::ModifierKeys::ctrlModifier, 0), "onKeyPressed nil F12 false true false true"},
        {KeyPress(KeyPress::numberPad7, juce::ModifierKeys::shiftModifier, '7'),
         "onKeyPressed 7 numberPad7 true false false false"},
        {KeyPress(KeyPress::returnKey, {}, '\r'), "onKeyPressed \r return false false false false"},
    };
    for (const auto& c : cases)
    {
        Run("calls = {}");
        // The recorder for this callback returns true, and the component hands that on as its
        // answer to JUCE.
        EXPECT_TRUE(component->keyPressed(c.key));
        EXPECT_EQ(Calls(), c.expected);
    }
    Run("callbacks.onKeyPressed = function() return false end");
    // A false result tells JUCE that the key was not used.
    EXPECT_FALSE(component->keyPressed(KeyPress(65, {}, 97)));

    // The editor maps host keys through the same names.
    EXPECT_EQ(orx::LuaKeyCode("pageDown"), KeyPress::pageDownKey);
    EXPECT_EQ(orx::LuaKeyCode("F16"), KeyPress::F16Key);
    // An unknown name gives 0 instead of an error.
    EXPECT_EQ(orx::LuaKeyCode("nonsense"), 0);
}

TEST_F(LuaComponentEventsTest, ModifierAndFocusChanges)
{
    component->modifierKeysChanged(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    component->focusGained(juce::Component::focusChangedDirectly);
    component->focusLost(juce::Component::focusChangedDirectly);
    // A modifier change passes two nils ahead of its four flags; the focus callbacks get no
    // arguments.
    EXPECT_EQ(Calls(), "onModKeyPressed nil nil true false false false; onFocusGained; onFocusLost");
}

TEST_F(LuaComponentEventsTest, PaintPassesTheClipBounds)
{
    juce::Image image(juce::Image::ARGB, 300, 200, true);
    juce::Graphics g(image);
    // Narrows the area to be painted, so the script should see 10 20 30 40 and not the whole 300
    // by 200.
    g.reduceClipRegion(10, 20, 30, 40);
    component->paint(g);
    EXPECT_EQ(Calls(), "onPaint 10 20 30 40");
}

// Breaks one callback at a time and sends the event that calls it. Errors from the focus and size
// callbacks are dropped, the others are printed with a newline. Either way the stack must be empty
// and the current component unchanged afterwards. A failing key callback also counts as an unused
// key, which is checked inside its own event function.
TEST_F(LuaComponentEventsTest, ScriptErrorsArePrintedOrDroppedAndNeverLeaveTheComponent)
{
    struct Case
    {
        const char* callback;
        std::function<void(orx::LuaComponent&)> event;
        bool printed;
    };
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The size in the last case differs from the 300 by 200 set at the start, because JUCE reports
    // a resize only when the size changes.
    const Case cases[] = {
        {"onPaint",
         [](orx::LuaComponent& c) {
             juce::Image image(juce::Image::ARGB, 10, 10, true);
             juce::Graphics g(image);
             c.paint(g);
         },
         true},
        {"onMouseDown", [&](orx::LuaComponent& c) { c.mouseDown(MouseAt(c, {}, left)); }, true},
        {"onMouseUp", [&](orx::LuaComponent& c) { c.mouseUp(MouseAt(c, {}, left)); }, true},
        {"onMouseMove", [&](orx::LuaComponent& c) { c.mouseMove(MouseAt(c, {}, {})); }, true},
        {"onKeyPressed", [](orx::LuaComponent& c) { EXPECT_FALSE(c.keyPressed(juce::KeyPress(65, {}, 97))); }, true},
        {"onModKeyPressed", [](orx::LuaComponent& c) { c.modifierKeysChanged({}); }, true},
        {"onFocusGained", [](orx::LuaComponent& c) { c.focusGained(juce::Component::focusChangedDirectly); }, false},
        {"windowSizeChanged", [](orx::LuaComponent& c) { c.setSize(320, 240); }, false},
    };
    for (const auto& c : cases)
    {
        // Level 0 keeps Lua from putting the chunk name and line in front, so the printed text can
        // be matched exactly.
        Run(std::string("callbacks.") + c.callback + " = function() error('broken " + c.callback + "', 0) end");
        testing::internal::CaptureStdout();
        c.event(*component);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, c.printed ? std::string("broken ") + c.callback + "\n" : "") << c.callback;
        EXPECT_EQ(lua_gettop(L), 0) << c.callback;
        // The current component is restored on the error path as well.
        EXPECT_EQ(RegistryEntry(orx::lua_gui_registry::kCurrentComponent, component.get()), "component");
    }
    EXPECT_FALSE(component->IsInEvent());
}

// The corner is a 20 by 20 square at the bottom right, so at 300 by 200 it starts at 280, 180. It
// moves with a resize only while callbacks.windowSizeChanged exists; the logical size follows in
// both cases.
TEST_F(LuaComponentEventsTest, ResizeCornerFollowsOnlyWhenTheScriptsTrackTheSize)
{
    component->SetResizeCornerShown(true);
    auto& corner = component->GetResizeCorner();
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(280, 180, 20, 20));

    component->setSize(400, 300);
    EXPECT_EQ(Calls(), "windowSizeChanged 400 300");
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(380, 280, 20, 20));
    EXPECT_EQ(component->GetLogicalWidth(), 400.0f);

    Run("callbacks.windowSizeChanged = nil");
    component->setSize(500, 350);
    // With the callback gone the corner keeps its place from 400 by 300; had it followed, it would
    // be at 480, 330.
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(380, 280, 20, 20));
    EXPECT_EQ(component->GetLogicalHeight(), 350.0f);
}

} // namespace
