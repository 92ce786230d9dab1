#include "lua_host/gui/text_fields/text_field_scripts.h"

#include <cmath>
#include <functional>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/script_text.h"
#include "platform/os/os_log.h"

namespace orx::text_fields
{
namespace
{

using Body = std::function<void(lua_State*)>;

/** The parts of a component that one kind of field uses. */
struct FieldState
{
    std::shared_ptr<juce::TextEditor>& field;
    juce::TextEditor::Listener* listener;
    std::int32_t& lastWidth;
    std::int32_t& lastHeight;
};

FieldState StateOf(LuaComponent& component, Kind kind)
{
    if (kind == Kind::singleLine)
    {
        auto& slot = component.GetSingleLineTextField();
        return {slot.field, slot.listener.get(), slot.lastTextWidth, slot.lastTextHeight};
    }
    auto& slot = component.GetMultiLineTextField();
    return {slot.field, slot.listener.get(), slot.lastTextWidth, slot.lastTextHeight};
}

LuaComponent::ScriptCall::Current CurrentFor(Kind kind)
{
    return kind == Kind::singleLine ? LuaComponent::ScriptCall::Current::set : LuaComponent::ScriptCall::Current::leave;
}

int RunBody(lua_State* L)
{
    const auto* body = static_cast<const Body*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    (*body)(L);
    return 0;
}

/** Runs the body protected, so that nothing a script does (a metamethod that raises included) unwinds into the
    framework's listeners; the stack is left as it was. */
void RunProtected(lua_State* L, const Body& body)
{
    const int top = lua_gettop(L);
    if (lua_cpcall(L, RunBody, const_cast<Body*>(&body)) != 0)
        kx4::os::LogTextToOutput("Error in a text field's callbacks: %s\n", lua_component_detail::ErrorText(L));
    lua_settop(L, top);
}

bool HasCallbacksTable(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kCallbacksKey);
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    return isTable;
}

/** Pushes the callback of that name when the callbacks value is a table holding a function there. */
bool PushFieldCallback(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kCallbacksKey);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

void CallPrintingErrors(lua_State* L, int arguments, const char* name, bool lineEnd)
{
    if (lua_pcall(L, arguments, 0, 0) == 0)
        return;
    kx4::os::LogTextToOutput("Error calling %s: %s%s", name, lua_component_detail::ErrorText(L),
                                   lineEnd ? "\n" : "");
    lua_pop(L, 1);
}

bool Shows(LuaComponent& component, Kind kind, const juce::TextEditor& field)
{
    return StateOf(component, kind).field.get() == &field;
}

/** The field's text width, and its text height rounded to whole lines of its font. */
std::pair<std::int32_t, std::int32_t> MeasuredSize(const juce::TextEditor& field)
{
    const double lineHeight = field.getFont().getHeight();
    const double textHeight = field.getTextHeight();
    const double lines = lineHeight > 0.0 ? std::floor(textHeight / lineHeight + 0.5) : 0.0;
    return {field.getTextWidth(), static_cast<std::int32_t>(std::lround(lines * lineHeight))};
}

/** Runs the body of one report from the field: the field is held, and the scripts are entered the way its kind
    enters them. Nothing without a state. */
void Report(LuaComponent& component, Kind kind, FieldTextEditor& field, const Body& body)
{
    lua_State* L = component.GetLuaState();
    if (L == nullptr)
        return;
    const FieldHold hold(field.weak_from_this().lock());
    const LuaComponent::ScriptCall call(component, CurrentFor(kind));
    RunProtected(L, body);
}

// Whether a script owns the component's open fields (the owner value is set).
bool IsOwned(LuaComponent& component, lua_State* L)
{
    const LuaComponent::ScriptCall call(component, LuaComponent::ScriptCall::Current::leave);
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnerKey);
    const bool owned = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return owned;
}

} // namespace

FieldTextEditor* FieldOf(LuaComponent& component, Kind kind)
{
    return static_cast<FieldTextEditor*>(StateOf(component, kind).field.get());
}

void ReportTextChanged(LuaComponent& component, Kind kind, FieldTextEditor& field)
{
    Report(component, kind, field, [&](lua_State* L) {
        if (!HasCallbacksTable(L))
            return;
        if (PushFieldCallback(L, "textChanged"))
        {
            PushScriptText(L, field.getText());
            CallPrintingErrors(L, 1, "textChanged", true);
        }
        if (!Shows(component, kind, field))
            return;
        const auto [width, height] = MeasuredSize(field);
        FieldState state = StateOf(component, kind);
        if (width == state.lastWidth && height == state.lastHeight)
            return;
        // Stored first, so that a script changing the field from this callback is not told the same size again.
        state.lastWidth = width;
        state.lastHeight = height;
        if (PushFieldCallback(L, "textSizeChanged"))
        {
            lua_pushinteger(L, width);
            lua_pushinteger(L, height);
            CallPrintingErrors(L, 2, "textSizeChanged", true);
        }
    });
}

void ReportTab(LuaComponent& component, Kind kind, FieldTextEditor& field, bool shift)
{
    Report(component, kind, field, [&](lua_State* L) {
        if (PushFieldCallback(L, "tabPressed"))
        {
            lua_pushboolean(L, shift);
            CallPrintingErrors(L, 1, "tabPressed", true);
        }
    });
}

void ReportVisibleArea(LuaComponent& component, Kind kind, FieldTextEditor& field, juce::Rectangle<int> area)
{
    Report(component, kind, field, [&](lua_State* L) {
        if (PushFieldCallback(L, "visibleAreaChanged"))
        {
            lua_pushinteger(L, area.getX());
            lua_pushinteger(L, area.getY());
            lua_pushinteger(L, area.getWidth());
            lua_pushinteger(L, area.getHeight());
            CallPrintingErrors(L, 4, "visibleAreaChanged", false);
        }
    });
}

void EndEdit(LuaComponent& component, Kind kind, bool cancelled, bool byKey)
{
    const std::shared_ptr<juce::TextEditor> current = StateOf(component, kind).field;
    if (current == nullptr)
        return;
    auto& field = static_cast<FieldTextEditor&>(*current);
    const FieldHold hold(current);
    const LuaComponent::ScriptCall call(component, CurrentFor(kind));
    bool keyToComponent = false;
    // A second end of the same edit (from its own endEdit callback) only removes the field.
    if (lua_State* L = component.GetLuaState(); L != nullptr && !field.IsEnding())
    {
        field.MarkEnding();
        RunProtected(L, [&](lua_State* L) {
            if (PushFieldCallback(L, "endEdit"))
            {
                if (cancelled)
                    lua_pushnil(L);
                else
                    PushScriptText(L, field.getText());
                lua_pushboolean(L, byKey && !cancelled);
                lua_pushboolean(L, byKey && cancelled);
                CallPrintingErrors(L, 3, "endEdit", true);
            }
            lua_getfield(L, LUA_REGISTRYINDEX, kFlagsKey);
            keyToComponent = byKey && lua_type(L, -1) == LUA_TNUMBER &&
                             (static_cast<long long>(lua_tonumber(L, -1)) & kKeyToComponentFlag) != 0;
        });
    }
    if (keyToComponent)
    {
        // As the keyboard gives them on this platform.
        component.keyPressed(cancelled ? juce::KeyPress(juce::KeyPress::escapeKey, {}, 0x1b)
                                       : juce::KeyPress(juce::KeyPress::returnKey, {}, '\r'));
    }
    if (Shows(component, kind, field))
        RemoveField(component, kind);
}

void RemoveField(LuaComponent& component, Kind kind)
{
    FieldState state = StateOf(component, kind);
    if (state.field != nullptr)
    {
        const LuaComponent::ScriptCall call(component, LuaComponent::ScriptCall::Current::leave);
        if (lua_State* L = component.GetLuaState())
        {
            lua_pushnil(L);
            lua_setfield(L, LUA_REGISTRYINDEX, kOwnerKey);
        }
        std::shared_ptr<juce::TextEditor> field = std::move(state.field);
        state.field = nullptr;
        auto& editor = static_cast<FieldTextEditor&>(*field);
        editor.SetFieldListener(nullptr);
        if (state.listener != nullptr)
            editor.removeListener(state.listener);
        editor.setVisible(false);
        component.removeChildComponent(&editor);
        FieldTextEditor::Release(std::move(field));
    }
    if (kind == Kind::singleLine)
        component.GetSingleLineTextField().listener.reset();
    component.grabKeyboardFocus();
}

void KeepFocusWhileOwned(LuaComponent& component, Kind kind, FieldTextEditor& field)
{
    lua_State* L = component.GetLuaState();
    if (L == nullptr || !Shows(component, kind, field))
        return;
    // Both fields of a component share the owner value: taking the focus back from the other one would pass it to
    // and fro for ever.
    const Kind other = kind == Kind::singleLine ? Kind::multiLine : Kind::singleLine;
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused == FieldOf(component, other))
        return;
    if (!IsOwned(component, L))
        return;
    // Only the window's own components lose the focus back to an owned field: two windows' fields would pass it to
    // and fro for ever. In an editor inside a host's window, the keyboard leaving the window (the host took it
    // back, or another editor did) ends the edit, as a click elsewhere does; the host then keeps its keys.
    const juce::ComponentPeer* peer = field.getPeer();
    const bool otherWindow = focused != nullptr && focused->getTopLevelComponent() != field.getTopLevelComponent();
    if (peer != nullptr && peer->leavesKeysToItsHost() && (otherWindow || (focused == nullptr && !peer->isFocused())))
    {
        EndEdit(component, kind, false, false);
        return;
    }
    if (!otherWindow)
        field.grabKeyboardFocus();
}

void ReturnFocusToOwnedField(LuaComponent& component)
{
    lua_State* L = component.GetLuaState();
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (L == nullptr || focused == nullptr || !(focused == &component || component.isParentOf(focused)))
        return;
    FieldTextEditor* showing = nullptr;
    for (const Kind kind : {Kind::singleLine, Kind::multiLine})
    {
        FieldTextEditor* field = FieldOf(component, kind);
        if (field == nullptr || !field->isShowing())
            continue;
        if (focused == field || field->isParentOf(focused))
            return;
        if (showing == nullptr)
            showing = field;
    }
    if (showing == nullptr)
        return;
    if (IsOwned(component, L))
        showing->grabKeyboardFocus();
}

} // namespace orx::text_fields
