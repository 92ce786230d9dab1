#include <iostream>

#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/text_fields/field_functions.h"
#include "lua_host/gui/values/lua_font_value.h"

// The multi-line text field of the current component. The functions take no component reference and do nothing
// while the component shows no such field.

namespace orx::platform_gui
{
namespace
{

using namespace text_fields;
using namespace text_fields::functions;

constexpr Kind kKind = Kind::multiLine;
constexpr int kNone = kNoReference;

/** setMultiLineTextFieldFont(_, _, _, _, font): a font value whose font was collected is reported. */
int SetMultiLineTextFieldFont(lua_State* L)
{
    LuaComponent* component = nullptr;
    const auto field = Field<kKind>(L, kNone, &component);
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

constexpr luaL_Reg kFunctions[] = {
    {"showMultiLineTextField", Show<kKind, kNone>},
    {"stopMultiLineTextField", Stop<kKind, kNone>},
    {"cancelMultiLineTextField", Cancel<kKind, kNone>},
    // The same registry value as getTextFieldOwner.
    {"getMultiLineTextFieldOwner", GetOwner},
    {"getMultiLineTextFieldText", GetText<kKind, kNone>},
    {"setMultiLineTextFieldFont", SetMultiLineTextFieldFont},
    {"setMultiLineTextFieldColors", SetColours<kKind, kNone>},
    // The colour of text typed or set from now on.
    {"setMultiLineTextFieldTextColor", SetColour<kKind, kNone, juce::TextEditor::textColourId>},
    {"setMultiLineTextFieldReadOnly", SetReadOnly<kKind, kNone>},
    {"setMultiLineTextFieldOrigin", ScrollText<kKind, kNone, true>},
    {"setMultiLineTextFieldScrollPosition", ScrollText<kKind, kNone, false>},
    {"moveMultiLineTextField", Move<kKind, kNone>},
    {"moveMultiLineTextFieldCaret", MoveCaret<kKind, kNone>},
    {"setMultiLineTextFieldCaretPosition", SetCaretPosition<kKind, kNone>},
    {"selectAllMultiLineTextField", SelectAllText<kKind, kNone>},
    {"saveMultiLineTextFieldEditState", SaveEditState<kKind, kNone>},
    {"restoreMultiLineTextFieldEditState", RestoreEditStateOf<kKind, kNone>},
};

} // namespace

std::span<const luaL_Reg> MultiLineTextFieldFunctions()
{
    return kFunctions;
}

} // namespace orx::platform_gui
