/*
 * Gives scripts a bubble in a desktop window of its own. The creation function reads the table,
 * builds and places the window, ties it to the Lua component and then gives up ownership. From
 * then on the window lives until a script closes it or the component ends. The script's handle
 * holds a SafePointer, which becomes null when the window is destroyed, and SetText and Close both
 * go through it.
 */
#include "lua_widgets/scaled_popup_value.h"

#include <string>

#include "lua_host/gui/component/lua_component.h"
#include "lua_widgets/lua_colour.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{

namespace
{

ScaledPopupValue::LuaHandle CreatePopupValue(lua_State* L, const LuaIntf::TableRef& parameters)
{
    popup_table::RequireMessageThread(L);
    // The table goes on top, above the arguments; the bound call's result is pushed above it. No scoped stack restore:
    // unwinding a Lua error through it would drop the error value.
    parameters.push(L);
    // An absolute index, which stays right while fields are pushed above the table.
    const int table = lua_gettop(L);

    lua_getfield(L, table, "x");
    lua_getfield(L, table, "y");
    // y is at -1 and x at -2. Nil alone is refused here; ReadCoordinate later reads a value that
    // does not convert as 0.
    if (lua_isnil(L, -1) || lua_isnil(L, -2))
        luaL_error(L, "x, y are required.");
    lua_pop(L, 2);

    PopupStyle style;
    style.font = popup_table::ReadFont(L, table);
    // The fallback is the field's own default from PopupStyle, so a missing key leaves it
    // unchanged.
    style.backgroundColour = popup_table::ReadColour(L, table, "backgroundColor", style.backgroundColour);
    style.textColour = popup_table::ReadColour(L, table, "textColor", style.textColour);
    style.borderColour = popup_table::ReadColour(L, table, "borderColor", style.borderColour);
    style.borderWidth = static_cast<float>(popup_table::ReadNumber(L, table, "borderWidth", style.borderWidth));
    style.width = TruncateToInt32(popup_table::ReadNumber(L, table, "width", style.width));
    const std::int32_t x = popup_table::ReadCoordinate(L, table, "x");
    const std::int32_t y = popup_table::ReadCoordinate(L, table, "y");

    LuaComponent* component = LuaComponent::FromLuaState(L, true);
    // The unique_ptr holds the window until setup is complete, so a C++ exception on the way
    // destroys it.
    auto popup = std::make_unique<ScaledPopupValue>(component->GetScaleFactor(), style);
    // getHeight is the scaled height: 25 at scale 1.5 gives 37. Half of that lifts the window so
    // that the arrow, not the corner, meets the point.
    popup->setTopLeftPosition(popup_table::PlaceArrowTip(*component, x, y, popup->getHeight()));
    popup->addToDesktop(juce::ComponentPeer::windowIsTemporary, nullptr);
    popup->setVisible(true);
    popup->setAlwaysOnTop(true);
    popup->setOpaque(false);
    popup->CloseWith(*component);
    // No smart pointer owns the window after this; the handle merely watches it.
    return {popup.release()};
}

} // namespace

ScaledPopupValue::ScaledPopupValue(float scale, const PopupStyle& style) : ScalerWrapper<PopupValue>(scale, style) {}

ScaledPopupValue::~ScaledPopupValue() = default;

void ScaledPopupValue::CloseWith(juce::Component& component)
{
    // `delete this` needs a popup made with new and owned by nobody else, as CreatePopupValue
    // leaves it.
    tie = std::make_unique<ClosesWithComponent>(component, [this] { delete this; });
}

void ScaledPopupValue::declare_lua(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginModule("pluginGUI")
        .beginClass<LuaHandle>("createPopupValue")
        .addConstructor(&CreatePopupValue)
        .addFunction("SetText",
                     [](LuaHandle& handle, const std::string& text) {
                         // The pointer is fetched anew on each call, since the window may have
                         // gone since the last one.
                         if (auto* popup = handle.popup.getComponent())
                             popup->GetInner().SetText(
                                 juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
                     })
        .addFunction("Close", [](LuaHandle& handle) { delete handle.popup.getComponent(); })
        .endClass()
        .endModule();
}

} // namespace orx::ui
