/*
 * Gives scripts a text editor in a desktop window of its own. The creation function reads the
 * table, takes the callback, builds and ties the window, and gives the field the keyboard focus
 * last. Both ways of closing follow one order: the callback is dropped, then the window deletes
 * itself. The Lua handle watches the window through a SafePointer, so its functions test for null
 * before they touch the editor.
 */
#include "lua_widgets/scaled_popup_value_editor.h"

#include <string>
#include <utility>

#include "lua_host/gui/component/lua_component.h"
#include "lua_widgets/lua_colour.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{

namespace
{

ScaledPopupValueEditor::LuaHandle CreatePopupValueEditor(lua_State* L, const LuaIntf::TableRef& parameters)
{
    popup_table::RequireMessageThread(L);
    // The table goes on top, above the arguments; the bound call's result is pushed above it. No scoped stack restore:
    // unwinding a Lua error through it would drop the error value.
    parameters.push(L);
    // Kept as an absolute index because the reads below push values on top of the table.
    const int table = lua_gettop(L);

    PopupStyle style;
    style.font = popup_table::ReadFont(L, table);
    // A missing key falls back to the value PopupStyle starts with, so the defaults stand in one
    // place.
    style.backgroundColour = popup_table::ReadColour(L, table, "backgroundColor", style.backgroundColour);
    style.textColour = popup_table::ReadColour(L, table, "textColor", style.textColour);
    style.borderColour = popup_table::ReadColour(L, table, "borderColor", style.borderColour);
    style.cursorColour = popup_table::ReadColour(L, table, "cursorColor", style.cursorColour);
    style.highlightColour = popup_table::ReadColour(L, table, "highlightColor", style.highlightColour);
    style.borderWidth = static_cast<float>(popup_table::ReadNumber(L, table, "borderWidth", style.borderWidth));
    style.width = TruncateToInt32(popup_table::ReadNumber(L, table, "width", style.width));
    style.height = TruncateToInt32(popup_table::ReadNumber(L, table, "height", style.height));
    // Neither coordinate is required here. A missing one reads as 0, which puts the arrow tip at
    // the component's left or top edge.
    const std::int32_t x = popup_table::ReadCoordinate(L, table, "x");
    const std::int32_t y = popup_table::ReadCoordinate(L, table, "y");

    LuaComponent* component = LuaComponent::FromLuaState(L, true);
    lua_getfield(L, table, "callback");
    // popFrom takes the value off the stack again. Its type is not checked here; the editor looks
    // for a function when an event arrives.
    LuaIntf::LuaRef callback = LuaIntf::LuaRef::popFrom(L);

    // The callback is moved in, so the editor holds the reference from here on; `callback` must
    // not be used below.
    auto editor = std::make_unique<ScaledPopupValueEditor>(component->GetScaleFactor(), style, std::move(callback),
                                                           component->GetLuaLock());
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary, nullptr);
    editor->setVisible(true);
    editor->setAlwaysOnTop(true);
    // Uses the wrapper's scaled height, so the arrow tip meets the point at other scales too.
    editor->setTopLeftPosition(popup_table::PlaceArrowTip(*component, x, y, editor->getHeight()));
    editor->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    // When the component owns the Lua state, its lock ends with it, so the closing code must know
    // this beforehand.
    editor->CloseWith(*component, component->OwnsLuaState());
    // JUCE gives the focus to a component that is showing, so this comes after the window is on
    // the desktop and visible.
    editor->GetInner().GetTextField().grabKeyboardFocus();
    // Ownership ends here: the window is now destroyed by Close or by the tie to the component.
    return {editor.release()};
}

} // namespace

ScaledPopupValueEditor::ScaledPopupValueEditor(float scale, const PopupStyle& style, LuaIntf::LuaRef callback,
                                               MutexHandle luaLock)
    : ScalerWrapper<PopupValueEditor>(scale, style, std::move(callback), luaLock)
{}

ScaledPopupValueEditor::~ScaledPopupValueEditor() = default;

void ScaledPopupValueEditor::Close()
{
    GetInner().DropCallback();
    // No member may be used after this line, neither here nor by the caller.
    delete this;
}

void ScaledPopupValueEditor::CloseWith(juce::Component& component, bool componentOwnsLock)
{
    // The flag is copied into the lambda, so the component need not be asked while it is going
    // away.
    tie = std::make_unique<ClosesWithComponent>(component, [this, componentOwnsLock] {
        if (componentOwnsLock)
            GetInner().DropCallbackUnlocked();
        else
            GetInner().DropCallback();
        // Comes after the drop in both branches, because the drop still needs the live inner
        // editor.
        delete this;
    });
}

void ScaledPopupValueEditor::declare_lua(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginModule("pluginGUI")
        .beginClass<LuaHandle>("createPopupValueEditor")
        .addConstructor(&CreatePopupValueEditor)
        .addFunction("SetText",
                     [](LuaHandle& handle, const std::string& text) {
                         if (auto* editor = handle.editor.getComponent())
                             editor->GetInner().SetText(
                                 juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
                     })
        .addFunction("GetText",
                     [](LuaHandle& handle) {
                         // The text is copied out as UTF-8, so the script's string does not depend
                         // on the editor's life.
                         auto* editor = handle.editor.getComponent();
                         return editor != nullptr ? editor->GetInner().GetText().toStdString() : std::string();
                     })
        .addFunction("Close",
                     [](LuaHandle& handle) {
                         // Unlike the plain popup, which is deleted outright, the editor has a
                         // callback to let go of first.
                         if (auto* editor = handle.editor.getComponent())
                             editor->Close();
                     })
        .endClass()
        .endModule();
}

} // namespace orx::ui
