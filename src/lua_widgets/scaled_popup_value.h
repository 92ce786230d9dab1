#pragma once

#include <memory>

#include <lua.hpp>

#include "lua_widgets/closes_with_component.h"
#include "lua_widgets/popup_value.h"
#include "lua_widgets/scaler_wrapper.h"

namespace orx::ui
{

/** The popup value as a window of its own on the desktop, scaled like the editor that shows it.

    Scripts make one with `pluginGUI.createPopupValue{ x =, y =, font =, ... }` (keys in popup_style.h) and call
    `SetText(text)` and `Close()` on it. The Lua value does not own the window: only `Close` (or the end of the Lua
    component it was made for) destroys it; a value used after that does nothing. */
class ScaledPopupValue : public ScalerWrapper<PopupValue>
{
public:
    /** Registers `pluginGUI.createPopupValue` with `SetText` and `Close`. */
    static void declare_lua(lua_State* L);

    ScaledPopupValue(float scale, const PopupStyle& style);
    ~ScaledPopupValue() override;

    /** Destroys the popup when `component` goes away. */
    void CloseWith(juce::Component& component);

    /** What scripts hold: the popup while it lives. */
    struct LuaHandle
    {
        juce::Component::SafePointer<ScaledPopupValue> popup;
    };

private:
    std::unique_ptr<ClosesWithComponent> tie;
};

} // namespace orx::ui
