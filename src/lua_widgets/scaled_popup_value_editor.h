#pragma once

#include <memory>

#include <lua.hpp>

#include "lua_widgets/closes_with_component.h"
#include "lua_widgets/popup_value_editor.h"
#include "lua_widgets/scaler_wrapper.h"

namespace orx::ui
{

/** The popup value editor as a window of its own on the desktop, scaled like the editor that shows it; it takes the
    keyboard focus when it opens, so typing goes straight to its field.

    Scripts make one with `pluginGUI.createPopupValueEditor{ font =, callback =, ... }` (keys in popup_style.h) and call
    `SetText(text)`, `GetText()` and `Close()` on it. The Lua value does not own the window: only `Close` (or the end of
    the Lua component it was made for) destroys it; a value used after that does nothing, and `GetText` then gives "".
 */
class ScaledPopupValueEditor : public ScalerWrapper<PopupValueEditor>
{
public:
    /** Registers `pluginGUI.createPopupValueEditor` with `SetText`, `GetText` and * `Close`. */
    static void declare_lua(lua_State* L);

    ScaledPopupValueEditor(float scale, const PopupStyle& style, LuaIntf::LuaRef callback, MutexHandle luaLock);
    ~ScaledPopupValueEditor() override;

    /** Drops the callback first, so that the loss of focus the destruction causes calls nothing; then destroys the
        editor. */
    void Close();

    /** Destroys the editor when `component` goes away. `componentOwnsLock`: the lock goes with the component, so the
        callback is then dropped without it. */
    void CloseWith(juce::Component& component, bool componentOwnsLock);

    struct LuaHandle
    {
        juce::Component::SafePointer<ScaledPopupValueEditor> editor;
    };

private:
    std::unique_ptr<ClosesWithComponent> tie;
};

} // namespace orx::ui
