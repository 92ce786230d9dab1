#include <iostream>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/text_fields/field_operations.h"
#include "lua_host/gui/text_fields/field_text_editor.h"
#include "lua_host/gui/text_fields/script_text.h"
#include "lua_host/gui/values/lua_font_value.h"

// The multi-line text field of the current component. The functions take no component reference and do nothing
// while the component shows no such field.

namespace orx::platform_gui
{
namespace
{

using namespace text_fields;

constexpr Kind kKind = Kind::multiLine;

/** The current component's field, held for the length of the call. */
std::shared_ptr<juce::TextEditor> Field(lua_State* L, LuaComponent** component = nullptr)
{
    LuaComponent& current = CurrentComponent(L);
    if (component != nullptr)
        *component = &current;
    return current.GetMultiLineTextField().field;
}

FieldTextEditor& AsField(const std::shared_ptr<juce::TextEditor>& field)
{
    return static_cast<FieldTextEditor&>(*field);
}

/** showMultiLineTextField(x, y, width, height, owner, text, callbacks, [flags], [maximum length]) */
int ShowMultiLineTextField(lua_State* L)
{
    if (lua_gettop(L) < 7)
        return 0;
    LuaComponent& current = CurrentComponent(L);
    const FieldRequest request = ReadFieldRequest(L);
    OpenField(current, kKind, request, L);
    return 0;
}

int StopMultiLineTextField(lua_State* L)
{
    EndEdit(CurrentComponent(L), kKind, false, false);
    return 0;
}

int CancelMultiLineTextField(lua_State* L)
{
    RemoveField(CurrentComponent(L), kKind);
    return 0;
}

/** The same registry value as getTextFieldOwner. */
int GetMultiLineTextFieldOwner(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnerKey);
    return 1;
}

int GetMultiLineTextFieldText(lua_State* L)
{
    const auto field = Field(L);
    if (field == nullptr)
        return 0;
    PushScriptText(L, field->getText());
    return 1;
}

/** setMultiLineTextFieldFont(_, _, _, _, font): a font value whose font was collected is reported. */
int SetMultiLineTextFieldFont(lua_State* L)
{
    LuaComponent* component = nullptr;
    const auto field = Field(L, &component);
    const LuaFontRecord* record = CheckFontValue(L, 5);
    if (field == nullptr)
        return 0;
    if (record == nullptr)
    {
        std::cout << "Doesn't exist." << std::endl;
        return 0;
    }
    ApplyFont(*component, kKind, AsField(field), record->font);
    return 0;
}

/** setMultiLineTextFieldColors(highlight colour, second colour): the second is required but not applied. */
int SetMultiLineTextFieldColors(lua_State* L)
{
    const auto field = Field(L);
    const lua_Number highlight = luaL_checknumber(L, 1);
    luaL_checknumber(L, 2);
    if (field != nullptr)
        field->setColour(juce::TextEditor::highlightColourId, ColourFromScript(highlight));
    return 0;
}

/** setMultiLineTextFieldTextColor(colour): the colour of text typed or set from now on. */
int SetMultiLineTextFieldTextColor(lua_State* L)
{
    const auto field = Field(L);
    const lua_Number colour = luaL_checknumber(L, 1);
    if (field != nullptr)
        field->setColour(juce::TextEditor::textColourId, ColourFromScript(colour));
    return 0;
}

int SetMultiLineTextFieldReadOnly(lua_State* L)
{
    const auto field = Field(L);
    if (field != nullptr)
        field->setReadOnly(lua_toboolean(L, 1) != 0);
    return 0;
}

/** setMultiLineTextFieldOrigin(x, y): multi-line mode only. */
int SetMultiLineTextFieldOrigin(lua_State* L)
{
    const auto field = Field(L);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr && field->isMultiLine())
        ScrollTo(AsField(field), x, y);
    return 0;
}

/** setMultiLineTextFieldScrollPosition(x, y): in either mode. */
int SetMultiLineTextFieldScrollPosition(lua_State* L)
{
    const auto field = Field(L);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        ScrollTo(AsField(field), x, y);
    return 0;
}

int MoveMultiLineTextField(lua_State* L)
{
    const auto field = Field(L);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        field->setTopLeftPosition(x - 1, y);
    return 0;
}

int MoveMultiLineTextFieldCaret(lua_State* L)
{
    const auto field = Field(L);
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    if (field != nullptr)
        MoveCaretToTextPoint(AsField(field), x, y);
    return 0;
}

int SetMultiLineTextFieldCaretPosition(lua_State* L)
{
    const auto field = Field(L);
    const int index = CheckInt(L, 1);
    if (field != nullptr)
        SetCaretKeepingSelection(*field, index);
    return 0;
}

int SelectAllMultiLineTextField(lua_State* L)
{
    const auto field = Field(L);
    if (field != nullptr)
        SelectAll(*field);
    lua_settop(L, 0);
    return 0;
}

int SaveMultiLineTextFieldEditState(lua_State* L)
{
    const auto field = Field(L);
    return field != nullptr ? PushEditState(L, *field) : 0;
}

int RestoreMultiLineTextFieldEditState(lua_State* L)
{
    const auto field = Field(L);
    const int start = OptInt(L, 1, 0);
    const int end = OptInt(L, 2, 0);
    const int caret = OptInt(L, 3, 0);
    if (field != nullptr)
        RestoreEditState(*field, start, end, caret);
    return 0;
}

constexpr luaL_Reg kFunctions[] = {
    {"showMultiLineTextField", ShowMultiLineTextField},
    {"stopMultiLineTextField", StopMultiLineTextField},
    {"cancelMultiLineTextField", CancelMultiLineTextField},
    {"getMultiLineTextFieldOwner", GetMultiLineTextFieldOwner},
    {"getMultiLineTextFieldText", GetMultiLineTextFieldText},
    {"setMultiLineTextFieldFont", SetMultiLineTextFieldFont},
    {"setMultiLineTextFieldColors", SetMultiLineTextFieldColors},
    {"setMultiLineTextFieldTextColor", SetMultiLineTextFieldTextColor},
    {"setMultiLineTextFieldReadOnly", SetMultiLineTextFieldReadOnly},
    {"setMultiLineTextFieldOrigin", SetMultiLineTextFieldOrigin},
    {"setMultiLineTextFieldScrollPosition", SetMultiLineTextFieldScrollPosition},
    {"moveMultiLineTextField", MoveMultiLineTextField},
    {"moveMultiLineTextFieldCaret", MoveMultiLineTextFieldCaret},
    {"setMultiLineTextFieldCaretPosition", SetMultiLineTextFieldCaretPosition},
    {"selectAllMultiLineTextField", SelectAllMultiLineTextField},
    {"saveMultiLineTextFieldEditState", SaveMultiLineTextFieldEditState},
    {"restoreMultiLineTextFieldEditState", RestoreMultiLineTextFieldEditState},
};

} // namespace

std::span<const luaL_Reg> MultiLineTextFieldFunctions()
{
    return kFunctions;
}

} // namespace orx::platform_gui
