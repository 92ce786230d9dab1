#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/text_fields/field_operations.h"
#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/script_text.h"
#include "lua_host/gui/values/lua_font_value.h"

// The single-line text field of a component. Each function acts on the field of its target component (the
// reference at the position its comment gives, else the current component) and does nothing without one.

namespace orx::platform_gui
{
namespace
{

using namespace text_fields;

constexpr Kind kKind = Kind::singleLine;

/** The target's field, held for the length of the call. */
std::shared_ptr<juce::TextEditor> Field(lua_State* L, int referenceIndex, LuaComponent** component = nullptr)
{
    LuaComponent& target = TargetComponent(L, referenceIndex);
    if (component != nullptr)
        *component = &target;
    return target.GetSingleLineTextField().field;
}

FieldTextEditor& AsField(const std::shared_ptr<juce::TextEditor>& field)
{
    return static_cast<FieldTextEditor&>(*field);
}

/** showTextField(x, y, width, height, owner, text, callbacks, [flags], [maximum length], [ref 10]) */
int ShowTextField(lua_State* L)
{
    if (lua_gettop(L) < 7)
        return 0;
    LuaComponent& target = TargetComponent(L, 10);
    const FieldRequest request = ReadFieldRequest(L);
    OpenField(target, kKind, request, L);
    return 0;
}

/** stopTextField([ref 1]): endEdit(text, false, false), then the field goes. */
int StopTextField(lua_State* L)
{
    EndEdit(TargetComponent(L, 1), kKind, false, false);
    return 0;
}

/** cancelTextField([ref 1]): the field goes without any callback; the component takes the keyboard focus. */
int CancelTextField(lua_State* L)
{
    RemoveField(TargetComponent(L, 1), kKind);
    return 0;
}

/** getTextFieldOwner(): the owner of the last field opened, of either kind; nil once it is gone. */
int GetTextFieldOwner(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnerKey);
    return 1;
}

/** getTextFieldText([ref 1]) -> text */
int GetTextFieldText(lua_State* L)
{
    const auto field = Field(L, 1);
    if (field == nullptr)
        return 0;
    PushScriptText(L, field->getText());
    return 1;
}

/** setTextFieldFont(font, [ref 2]) */
int SetTextFieldFont(lua_State* L)
{
    LuaComponent* component = nullptr;
    const auto field = Field(L, 2, &component);
    const LuaFontRecord* record = CheckFontValue(L, 1);
    if (field != nullptr && record != nullptr)
        ApplyFont(*component, kKind, AsField(field), record->font);
    return 0;
}

/** setTextFieldColors(highlight colour, second colour, [ref 3]): the second is required but not applied. */
int SetTextFieldColors(lua_State* L)
{
    const auto field = Field(L, 3);
    const lua_Number highlight = luaL_checknumber(L, 1);
    luaL_checknumber(L, 2);
    if (field != nullptr)
        field->setColour(juce::TextEditor::highlightColourId, ColourFromScript(highlight));
    return 0;
}

/** setTextFieldHighlightColor(colour, [ref 3]) */
int SetTextFieldHighlightColor(lua_State* L)
{
    const auto field = Field(L, 3);
    const lua_Number colour = luaL_checknumber(L, 1);
    if (field != nullptr)
        field->setColour(juce::TextEditor::highlightColourId, ColourFromScript(colour));
    return 0;
}

/** setTextFieldCaretVisible(flag, [ref 3]): the flag must be a boolean. */
int SetTextFieldCaretVisible(lua_State* L)
{
    const auto field = Field(L, 3);
    luaL_checktype(L, 1, LUA_TBOOLEAN);
    if (field != nullptr)
        field->setCaretVisible(lua_toboolean(L, 1) != 0);
    return 0;
}

/** setTextFieldReadOnly(flag): argument 1 is also the reference, and a reference counts as true. */
int SetTextFieldReadOnly(lua_State* L)
{
    const auto field = Field(L, 1);
    if (field != nullptr)
        field->setReadOnly(lua_toboolean(L, 1) != 0);
    return 0;
}

/** setTextFieldOrigin(x, y, [ref 3]): multi-line mode only. */
int SetTextFieldOrigin(lua_State* L)
{
    const auto field = Field(L, 3);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr && field->isMultiLine())
        ScrollTo(AsField(field), x, y);
    return 0;
}

/** moveTextField(x, y, [ref 3]): the field's top-left corner to (x - 1, y). */
int MoveTextField(lua_State* L)
{
    const auto field = Field(L, 3);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        field->setTopLeftPosition(x - 1, y);
    return 0;
}

/** moveTextFieldCaret(x, y, [ref 3]): (x, y) in text coordinates. */
int MoveTextFieldCaret(lua_State* L)
{
    const auto field = Field(L, 3);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        MoveCaretToTextPoint(AsField(field), x, y);
    return 0;
}

/** setTextFieldCaretPosition(index, [ref 2]) */
int SetTextFieldCaretPosition(lua_State* L)
{
    const auto field = Field(L, 2);
    const int index = CheckInt(L, 1);
    if (field != nullptr)
        SetCaretKeepingSelection(*field, index);
    return 0;
}

/** selectAllTextField([ref 1]) */
int SelectAllTextField(lua_State* L)
{
    const auto field = Field(L, 1);
    if (field != nullptr)
        SelectAll(*field);
    lua_settop(L, 0);
    return 0;
}

/** saveTextFieldEditState([ref 1]) -> selection start, selection end, caret index */
int SaveTextFieldEditState(lua_State* L)
{
    const auto field = Field(L, 1);
    return field != nullptr ? PushEditState(L, *field) : 0;
}

/** restoreTextFieldEditState([start], [end], [caret], [ref 4]) */
int RestoreTextFieldEditState(lua_State* L)
{
    const auto field = Field(L, 4);
    const int start = OptInt(L, 1, 0);
    const int end = OptInt(L, 2, 0);
    const int caret = OptInt(L, 3, 0);
    if (field != nullptr)
        RestoreEditState(*field, start, end, caret);
    return 0;
}

constexpr luaL_Reg kFunctions[] = {
    {"showTextField", ShowTextField},
    {"stopTextField", StopTextField},
    {"cancelTextField", CancelTextField},
    {"getTextFieldOwner", GetTextFieldOwner},
    {"getTextFieldText", GetTextFieldText},
    {"setTextFieldFont", SetTextFieldFont},
    {"setTextFieldColors", SetTextFieldColors},
    {"setTextFieldHighlightColor", SetTextFieldHighlightColor},
    {"setTextFieldCaretVisible", SetTextFieldCaretVisible},
    {"setTextFieldReadOnly", SetTextFieldReadOnly},
    {"setTextFieldOrigin", SetTextFieldOrigin},
    {"moveTextField", MoveTextField},
    {"moveTextFieldCaret", MoveTextFieldCaret},
    {"setTextFieldCaretPosition", SetTextFieldCaretPosition},
    {"selectAllTextField", SelectAllTextField},
    {"saveTextFieldEditState", SaveTextFieldEditState},
    {"restoreTextFieldEditState", RestoreTextFieldEditState},
};

} // namespace

std::span<const luaL_Reg> SingleLineTextFieldFunctions()
{
    return kFunctions;
}

} // namespace orx::platform_gui
