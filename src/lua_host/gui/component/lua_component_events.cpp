/*
 * Turns paint, resize, mouse, key and focus events into protected Lua calls. The shared pattern is
 * to open a ScriptCall, remember the stack top, push a callback with its arguments, run lua_pcall
 * and restore the top, which drops results and error values alike. Mouse handlers go through
 * DispatchMouse, whose result decides whether a wheel event continues to the base class. While
 * dragTarget_ is set, drags go to it instead of the scripts, whereas a release reaches both and
 * then ends unbounded movement.
 */
#include "lua_host/gui/component/lua_component.h"

#include <algorithm>

#include "lua_host/gui/component/key_names.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/drawing/gc_operation_list.h"
#include "lua_host/gui/text_fields/text_field_scripts.h"

// The component's framework events, each handed to its `callbacks` function inside one script call.

namespace orx
{
namespace
{

using lua_component_detail::PrintError;
using lua_component_detail::PushCallback;

constexpr int kResizeCornerSize = 20;
// Keeps a returning cursor off the component's very edge.
constexpr int kCursorReturnInset = 4;

// Pushes four booleans, which callers must include in their argument counts; Ctrl fills the
// command slot as well.
void PushModifiers(lua_State* L, const juce::ModifierKeys& mods)
{
    lua_pushboolean(L, mods.isShiftDown());
    lua_pushboolean(L, mods.isCtrlDown());
    lua_pushboolean(L, mods.isAltDown());
    lua_pushboolean(L, mods.isCtrlDown()); // command
}

// Draws the list at the top of the stack, protected, so that a bad list is reported like a script error.
int DrawList(lua_State* L)
{
    // paint passes the Graphics pointer as the last argument, so popping it leaves the list on
    // top.
    auto* g = static_cast<juce::Graphics*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    DrawGCOperationList(L, *g);
    return 0;
}

void PushKeyText(lua_State* L, juce::juce_wchar character)
{
    // A key that produces no text reaches the script as nil rather than as an empty string.
    if (character == 0)
    {
        lua_pushnil(L);
        return;
    }
    const juce::String text = juce::String::charToString(character);
    lua_pushstring(L, text.toRawUTF8());
}

void PushKeyName(lua_State* L, int keyCode)
{
    // A name from LuaKeyName wins. Otherwise a code from 0 to 255 becomes a one-byte string, so an
    // unnamed 65 gives "A", and anything else gives nil.
    if (const char* name = LuaKeyName(keyCode))
        lua_pushstring(L, name);
    else if (keyCode >= 0 && keyCode <= 255)
    {
        // The explicit length matters for code 0, which lua_pushstring would turn into an empty
        // string.
        const char byte = static_cast<char>(keyCode);
        lua_pushlstring(L, &byte, 1);
    }
    else
        lua_pushnil(L);
}

// Restores a flag or pointer when the dispatch that changed it ends.
template <typename T>
class ScopedValue
{
public:
    // The old value is saved before the overwrite, so nested dispatches each put back what they
    // found.
    ScopedValue(T& target, T value) : target_(target), saved_(target) { target_ = value; }
    ~ScopedValue() { target_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& target_;
    T saved_;
};

} // namespace

void LuaComponent::paint(juce::Graphics& g)
{
    if (luaState_ == nullptr)
        return;
    const ScriptCall call(*this);
    lua_State* L = luaState_;
    const int top = lua_gettop(L);
    if (PushCallback(L, "onPaint"))
    {
        const auto clip = g.getClipBounds();
        lua_pushinteger(L, clip.getX());
        lua_pushinteger(L, clip.getY());
        lua_pushinteger(L, clip.getWidth());
        lua_pushinteger(L, clip.getHeight());
        if (lua_pcall(L, 4, 1, 0) != 0)
            PrintError(L);
        else
        {
            // onPaint's single result is on top here. Inserting DrawList beneath it and pushing
            // the pointer above gives the order lua_pcall needs: function, list, pointer.
            lua_pushcfunction(L, DrawList);
            lua_insert(L, -2);
            lua_pushlightuserdata(L, &g);
            if (lua_pcall(L, 2, 0, 0) != 0)
                PrintError(L);
        }
    }
    lua_settop(L, top);
}

void LuaComponent::resized()
{
    logicalWidth_ = static_cast<float>(getWidth());
    logicalHeight_ = static_cast<float>(getHeight());

    bool scriptsTrackSize = false;
    if (luaState_ != nullptr)
    {
        const ScriptCall call(*this);
        lua_State* L = luaState_;
        const int top = lua_gettop(L);
        if (PushCallback(L, "windowSizeChanged"))
        {
            // Set once the callback exists, even if the call then fails; its error message is
            // dropped with the stack.
            scriptsTrackSize = true;
            lua_pushinteger(L, getWidth());
            lua_pushinteger(L, getHeight());
            lua_pcall(L, 2, 1, 0);
        }
        lua_settop(L, top);
    }
    // With a state but no windowSizeChanged callback the corner keeps its old bounds. Otherwise a
    // 400 by 300 component puts it at 380, 280.
    if (luaState_ == nullptr || scriptsTrackSize)
        resizeCorner_->setBounds(getWidth() - kResizeCornerSize, getHeight() - kResizeCornerSize, kResizeCornerSize,
                                 kResizeCornerSize);
}

bool LuaComponent::DispatchMouse(const char* function, const juce::MouseEvent& e, MouseKind kind,
                                 const juce::MouseWheelDetails* wheel)
{
    const ScopedValue<bool> inEvent(inEvent_, true);
    if (luaState_ == nullptr)
        return false;
    // The pointer refers to the caller's event, so it must be put back before that event goes
    // away.
    const ScopedValue<const juce::MouseEvent*> current(currentMouseEvent_, &e);
    lastMouseScreenPosition_ = e.getScreenPosition();

    const bool rightButton = e.mods.isRightButtonDown();
    // A press or release with neither left nor right down, such as a middle click, never reaches
    // the scripts, though its position is already recorded.
    if (kind == MouseKind::pressOrRelease && !e.mods.isLeftButtonDown() && !rightButton)
        return false;

    const ScriptCall call(*this);
    lua_State* L = luaState_;
    const int top = lua_gettop(L);
    bool handled = false;
    if (PushCallback(L, function))
    {
        lua_pushinteger(L, e.x);
        lua_pushinteger(L, e.y);
        // Two coordinates plus four modifiers make 6; button and click count raise it to 8, the
        // wheel's two deltas and boolean to 9.
        int arguments = 6;
        if (kind == MouseKind::pressOrRelease)
        {
            lua_pushinteger(L, rightButton ? 2 : 1);
            lua_pushinteger(L, e.getNumberOfClicks());
            arguments = 8;
        }
        else if (kind == MouseKind::wheel)
        {
            lua_pushnumber(L, wheel->deltaX * wheelMultiplier_);
            lua_pushnumber(L, wheel->deltaY * wheelMultiplier_);
            lua_pushboolean(L, 0);
            arguments = 9;
        }
        PushModifiers(L, e.mods);
        // Four results are always requested and Lua pads missing ones with nil, so the first sits
        // at -4 and a callback returning nothing counts as unhandled.
        if (lua_pcall(L, arguments, 4, 0) != 0)
            PrintError(L);
        else
            handled = lua_toboolean(L, -4) != 0;
    }
    lua_settop(L, top);
    return handled;
}

void LuaComponent::mouseMove(const juce::MouseEvent& e)
{
    DispatchMouse("onMouseMove", e, MouseKind::moveOrDrag);
}

void LuaComponent::mouseDown(const juce::MouseEvent& e)
{
    DispatchMouse("onMouseDown", e, MouseKind::pressOrRelease);
}

void LuaComponent::mouseDrag(const juce::MouseEvent& e)
{
    // Small jitter during a click is not reported as a drag.
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    if (auto* target = dragTarget_.getComponent())
    {
        target->mouseDrag(e.getEventRelativeTo(target));
        return;
    }
    DispatchMouse("onMouseDrag", e, MouseKind::moveOrDrag);
}

void LuaComponent::mouseUp(const juce::MouseEvent& e)
{
    unboundedDrag_ = false;
    if (auto* target = dragTarget_.getComponent())
    {
        target->mouseUp(e.getEventRelativeTo(target));
        // Cleared before onMouseUp runs, so later drags go to this component's own scripts again.
        dragTarget_ = nullptr;
    }
    DispatchMouse("onMouseUp", e, MouseKind::pressOrRelease);
    ReturnCursorAfterUnboundedDrag();
    // A pending release is not run from here: it is posted once the scripts have unwound (SetPendingRelease).
}

void LuaComponent::ReturnCursorAfterUnboundedDrag()
{
    for (auto source : juce::Desktop::getInstance().getMouseSources())
    {
        if (!source.isUnboundedMouseMovementEnabled())
            continue;
        source.enableUnboundedMouseMovement(false);
        const auto bounds = getScreenBounds();
        const auto pressed = source.getLastMouseDownPosition().toInt() + cursorReturnOffset_;
        const int left = bounds.getX() + kCursorReturnInset;
        const int top = bounds.getY() + kCursorReturnInset;
        // For left edge 100 and width 300, x stays within 104 to 396. Below 8 pixels wide the span
        // becomes 0, because std::clamp needs its upper bound not to be under the lower.
        const int x = std::clamp(pressed.x, left, left + std::max(bounds.getWidth() - 2 * kCursorReturnInset, 0));
        const int y = std::clamp(pressed.y, top, top + std::max(bounds.getHeight() - 2 * kCursorReturnInset, 0));
        source.setScreenPosition(juce::Point<int>(x, y).toFloat());
    }
}

void LuaComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // An unhandled wheel event, including one with no callback or a failed one, takes the
    // framework's default route.
    if (!DispatchMouse("onMouseWheel", e, MouseKind::wheel, &wheel))
        juce::Component::mouseWheelMove(e, wheel);
}

bool LuaComponent::keyPressed(const juce::KeyPress& key)
{
    const ScopedValue<bool> inEvent(inEvent_, true);
    if (luaState_ == nullptr)
        return false;
    const ScriptCall call(*this);
    lua_State* L = luaState_;
    const int top = lua_gettop(L);
    bool handled = false;
    if (PushCallback(L, "onKeyPressed"))
    {
        PushKeyText(L, key.getTextCharacter());
        PushKeyName(L, key.getKeyCode());
        const auto mods = key.getModifiers();
        lua_pushboolean(L, mods.isShiftDown());
        lua_pushboolean(L, mods.isCtrlDown());
        lua_pushboolean(L, mods.isAltDown());
        lua_pushboolean(L, mods.isCtrlDown()); // command
        if (lua_pcall(L, 6, 1, 0) != 0)
            PrintError(L);
        else
            handled = lua_toboolean(L, -1) != 0;
    }
    lua_settop(L, top);
    return handled;
}

void LuaComponent::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    if (luaState_ == nullptr)
        return;
    const ScriptCall call(*this, ScriptCall::Current::leave);
    lua_State* L = luaState_;
    const int top = lua_gettop(L);
    if (PushCallback(L, "onModKeyPressed"))
    {
        // Two nils fill the text and key name places of onKeyPressed, so modifiers are arguments
        // three to six in both callbacks.
        lua_pushnil(L);
        lua_pushnil(L);
        PushModifiers(L, modifiers);
        if (lua_pcall(L, 6, 1, 0) != 0)
            PrintError(L);
    }
    lua_settop(L, top);
}

void LuaComponent::CallOptionalNoArguments(const char* function, bool printErrors)
{
    if (luaState_ == nullptr)
        return;
    const ScriptCall call(*this);
    lua_State* L = luaState_;
    const int top = lua_gettop(L);
    // The call runs only if the callback was found; with printErrors false a failure is silently
    // discarded by the stack reset.
    if (PushCallback(L, function) && lua_pcall(L, 0, 1, 0) != 0 && printErrors)
        PrintError(L);
    lua_settop(L, top);
}

void LuaComponent::focusGained(FocusChangeType)
{
    CallOptionalNoArguments("onFocusGained", false);
    // Runs after the script has finished, and also when there is no Lua state.
    text_fields::ReturnFocusToOwnedField(*this);
}

void LuaComponent::focusLost(FocusChangeType)
{
    CallOptionalNoArguments("onFocusLost", false);
}

void LuaComponent::focusOfChildComponentChanged(FocusChangeType)
{
    text_fields::ReturnFocusToOwnedField(*this);
}

} // namespace orx
