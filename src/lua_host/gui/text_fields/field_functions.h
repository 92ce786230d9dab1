#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/text_fields/field_operations.h"
#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/script_text.h"

// The platformGUI text-field functions that the single-line and the multi-line set implement alike. `Ref` is the
// position of the optional component reference a single-line function takes; the multi-line functions take none
// and act on the current component (their `Ref` is kNoReference). Each does nothing while there is no field.

namespace orx::text_fields::functions
{

inline constexpr int kNoReference = 0;

/** The component the function acts on. */
template <Kind K>
LuaComponent& FieldComponent(lua_State* L, int referenceIndex)
{
    if constexpr (K == Kind::singleLine)
        return TargetComponent(L, referenceIndex);
    else
        return CurrentComponent(L);
}

/** The component's field, held for the length of the call. */
template <Kind K>
std::shared_ptr<juce::TextEditor> Field(lua_State* L, int referenceIndex, LuaComponent** component = nullptr)
{
    LuaComponent& target = FieldComponent<K>(L, referenceIndex);
    if (component != nullptr)
        *component = &target;
    if constexpr (K == Kind::singleLine)
        return target.GetSingleLineTextField().field;
    else
        return target.GetMultiLineTextField().field;
}

inline FieldTextEditor& AsField(const std::shared_ptr<juce::TextEditor>& field)
{
    return static_cast<FieldTextEditor&>(*field);
}

/** (x, y, width, height, owner, text, callbacks, [flags], [maximum length], [ref]) */
template <Kind K, int Ref>
int Show(lua_State* L)
{
    if (lua_gettop(L) < 7)
        return 0;
    LuaComponent& target = FieldComponent<K>(L, Ref);
    const FieldRequest request = ReadFieldRequest(L);
    OpenField(target, K, request, L);
    return 0;
}

/** ([ref]): endEdit(text, false, false), then the field goes. */
template <Kind K, int Ref>
int Stop(lua_State* L)
{
    EndEdit(FieldComponent<K>(L, Ref), K, false, false);
    return 0;
}

/** ([ref]): the field goes without any callback; the component takes the keyboard focus. */
template <Kind K, int Ref>
int Cancel(lua_State* L)
{
    RemoveField(FieldComponent<K>(L, Ref), K);
    return 0;
}

/** (): the owner of the last field opened, of either kind; nil once it is gone. */
inline int GetOwner(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnerKey);
    return 1;
}

/** ([ref]) -> text */
template <Kind K, int Ref>
int GetText(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    if (field == nullptr)
        return 0;
    PushScriptText(L, field->getText());
    return 1;
}

/** (colour, [ref]): sets that colour of the field. */
template <Kind K, int Ref, int ColourId>
int SetColour(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const lua_Number colour = luaL_checknumber(L, 1);
    if (field != nullptr)
        field->setColour(ColourId, ColourFromScript(colour));
    return 0;
}

/** (highlight colour, second colour, [ref]): the second is required but not applied. */
template <Kind K, int Ref>
int SetColours(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const lua_Number highlight = luaL_checknumber(L, 1);
    luaL_checknumber(L, 2);
    if (field != nullptr)
        field->setColour(juce::TextEditor::highlightColourId, ColourFromScript(highlight));
    return 0;
}

/** (flag): any true value; for the single-line field argument 1 is also the reference. */
template <Kind K, int Ref>
int SetReadOnly(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    if (field != nullptr)
        field->setReadOnly(lua_toboolean(L, 1) != 0);
    return 0;
}

/** (x, y, [ref]): scrolls the text so that its point (x, y) is at the top-left corner; `MultiLineOnly` skips a
    field in single-line mode. */
template <Kind K, int Ref, bool MultiLineOnly>
int ScrollText(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr && (!MultiLineOnly || field->isMultiLine()))
        ScrollTo(AsField(field), x, y);
    return 0;
}

/** (x, y, [ref]): the field's top-left corner to (x - 1, y). */
template <Kind K, int Ref>
int Move(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        field->setTopLeftPosition(x - 1, y);
    return 0;
}

/** (x, y, [ref]): (x, y) in text coordinates. */
template <Kind K, int Ref>
int MoveCaret(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        MoveCaretToTextPoint(AsField(field), x, y);
    return 0;
}

/** (index, [ref]) */
template <Kind K, int Ref>
int SetCaretPosition(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const int index = CheckInt(L, 1);
    if (field != nullptr)
        SetCaretKeepingSelection(*field, index);
    return 0;
}

/** ([ref]) */
template <Kind K, int Ref>
int SelectAllText(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    if (field != nullptr)
        SelectAll(*field);
    lua_settop(L, 0);
    return 0;
}

/** ([ref]) -> selection start, selection end, caret index */
template <Kind K, int Ref>
int SaveEditState(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    return field != nullptr ? PushEditState(L, *field) : 0;
}

/** ([start], [end], [caret], [ref]) */
template <Kind K, int Ref>
int RestoreEditStateOf(lua_State* L)
{
    const auto field = Field<K>(L, Ref);
    const int start = OptInt(L, 1, 0);
    const int end = OptInt(L, 2, 0);
    const int caret = OptInt(L, 3, 0);
    if (field != nullptr)
        RestoreEditState(*field, start, end, caret);
    return 0;
}

} // namespace orx::text_fields::functions
