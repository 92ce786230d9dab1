#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/base_services.h"
#include "gui/look/context_menu_look.h"
#include "platform/luaintf/LuaRef.h"

namespace orx
{
class LuaComponent;
}

namespace orx::ui
{

/** Hands the number chosen in a script's context menu (0: none) to the script's function, once, under the Lua lock of
    the editor component that opened the menu. It keeps the menu's look alive until the menu is gone.

    An error in the function is printed to standard error. When the editor component is gone by the time the menu
    closes, nothing is called. */
class ContextMenuCallback : public juce::ModalComponentManager::Callback
{
public:
    ContextMenuCallback(LuaComponent& component, LuaIntf::LuaRef callback, std::shared_ptr<ContextMenuLook> look);
    ~ContextMenuCallback() override;

    void modalStateFinished(int result) override;

private:
    void ReleaseCallback();

    juce::Component::SafePointer<juce::Component> component;
    // Taken when the menu opens, so the reference can be released safely when the component is gone.
    MutexHandle luaLock;
    LuaIntf::LuaRef callback;
    bool callbackIsFunction;
    std::shared_ptr<ContextMenuLook> look;
};

} // namespace orx::ui
