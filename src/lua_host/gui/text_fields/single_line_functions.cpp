#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/text_fields/field_functions.h"
#include "lua_host/gui/values/lua_font_value.h"

// The single-line text field of a component. Each function acts on the field of its target component (the
// reference at the position its template argument gives, else the current component) and does nothing without one.

namespace orx::platform_gui
{
namespace
{

using namespace text_fields;
using namespace text_fields::functions;

constexpr Kind kSingleLine = Kind::singleLine;

/** setTextFieldFont(font, [ref 2]) */
int SetTextFieldFont(lua_State* L)
{
    LuaComponent* component = nullptr;
    const auto field = Field<kSingleLine>(L, 2, &component);
    const LuaFontRecord* record = CheckFontValue(L, 1);
    if (field != nullptr && record != nullptr)
        ApplyFont(*component, kSingleLine, AsField(field), record->font);
    return 0;
}

/** setTextFieldCaretVisible(flag, [ref 3]): the flag must be a boolean. */
int SetTextFieldCaretVisible(lua_State* L)
{
    const auto field = Field<kSingleLine>(L, 3);
    luaL_checktype(L, 1, LUA_TBOOLEAN);
    if (field != nullptr)
        field->setCaretVisible(lua_toboolean(L, 1) != 0);
    return 0;
}

constexpr luaL_Reg kSingleLineFunctions[] = {
    {"showTextField", Show<kSingleLine, 10>},
    {"stopTextField", Stop<kSingleLine, 1>},
    {"cancelTextField", Cancel<kSingleLine, 1>},
    {"getTextFieldOwner", GetOwner},
    {"getTextFieldText", GetText<kSingleLine, 1>},
    {"setTextFieldFont", SetTextFieldFont},
    {"setTextFieldColors", SetColours<kSingleLine, 3>},
    {"setTextFieldHighlightColor", SetColour<kSingleLine, 3, juce::TextEditor::highlightColourId>},
    {"setTextFieldCaretVisible", SetTextFieldCaretVisible},
    // Argument 1 is also the reference, and a reference counts as true.
    {"setTextFieldReadOnly", SetReadOnly<kSingleLine, 1>},
    {"setTextFieldOrigin", ScrollText<kSingleLine, 3, true>},
    {"moveTextField", Move<kSingleLine, 3>},
    {"moveTextFieldCaret", MoveCaret<kSingleLine, 3>},
    {"setTextFieldCaretPosition", SetCaretPosition<kSingleLine, 2>},
    {"selectAllTextField", SelectAllText<kSingleLine, 1>},
    {"saveTextFieldEditState", SaveEditState<kSingleLine, 1>},
    {"restoreTextFieldEditState", RestoreEditStateOf<kSingleLine, 4>},
};

} // namespace

std::span<const luaL_Reg> SingleLineTextFieldFunctions()
{
    return kSingleLineFunctions;
}

} // namespace orx::platform_gui
