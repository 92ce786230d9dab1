#include "lua_host/gui/platform_gui/platform_gui_functions.h"
#include "lua_host/gui/text_fields/field_functions.h"
#include "lua_host/gui/values/lua_font_value.h"
#include "platform/os/os_log.h"

// The multi-line text field of the current component. The functions take no component reference and do nothing
// while the component shows no such field.

namespace orx::platform_gui
{
namespace
{

using namespace text_fields;
using namespace text_fields::functions;

constexpr Kind kMultiLine = Kind::multiLine;
constexpr int kNone = kNoReference;

/** setMultiLineTextFieldFont(_, _, _, _, font): a font value whose font was collected is reported. */
int SetMultiLineTextFieldFont(lua_State* L)
{
    LuaComponent* component = nullptr;
    const auto field = Field<kMultiLine>(L, kNone, &component);
    const LuaFontRecord* record = CheckFontValue(L, 5);
    if (field == nullptr)
        return 0;
    if (record == nullptr)
    {
        kx4::os::LogTextToOutput("Doesn't exist.\n");
        return 0;
    }
    ApplyFont(*component, kMultiLine, AsField(field), record->font);
    return 0;
}

constexpr luaL_Reg kMultiLineFunctions[] = {
    {"showMultiLineTextField", Show<kMultiLine, kNone>},
    {"stopMultiLineTextField", Stop<kMultiLine, kNone>},
    {"cancelMultiLineTextField", Cancel<kMultiLine, kNone>},
    // The same registry value as getTextFieldOwner.
    {"getMultiLineTextFieldOwner", GetOwner},
    {"getMultiLineTextFieldText", GetText<kMultiLine, kNone>},
    {"setMultiLineTextFieldFont", SetMultiLineTextFieldFont},
    {"setMultiLineTextFieldColors", SetColours<kMultiLine, kNone>},
    // The colour of text typed or set from now on.
    {"setMultiLineTextFieldTextColor", SetColour<kMultiLine, kNone, juce::TextEditor::textColourId>},
    {"setMultiLineTextFieldReadOnly", SetReadOnly<kMultiLine, kNone>},
    {"setMultiLineTextFieldOrigin", ScrollText<kMultiLine, kNone, true>},
    {"setMultiLineTextFieldScrollPosition", ScrollText<kMultiLine, kNone, false>},
    {"moveMultiLineTextField", Move<kMultiLine, kNone>},
    {"moveMultiLineTextFieldCaret", MoveCaret<kMultiLine, kNone>},
    {"setMultiLineTextFieldCaretPosition", SetCaretPosition<kMultiLine, kNone>},
    {"selectAllMultiLineTextField", SelectAllText<kMultiLine, kNone>},
    {"saveMultiLineTextFieldEditState", SaveEditState<kMultiLine, kNone>},
    {"restoreMultiLineTextFieldEditState", RestoreEditStateOf<kMultiLine, kNone>},
};

} // namespace

std::span<const luaL_Reg> MultiLineTextFieldFunctions()
{
    return kMultiLineFunctions;
}

} // namespace orx::platform_gui
