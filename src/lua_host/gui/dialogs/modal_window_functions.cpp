#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/dialogs/dialog_functions.h"
#include "lua_host/gui/dialogs/dialog_look.h"
#include "lua_host/gui/dialogs/lua_dialog_window.h"
#include "lua_host/gui/dialogs/native_window_background.h"
#include "lua_host/gui/dialogs/script_window_size.h"
#include "lua_host/gui/dialogs/temp_dialog_window.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/state/lua_state.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

// Modal windows on the caller's own state, and what the scripts do with the windows around their components:
// resize them, drag them, close them.

namespace orx::platform_gui
{
namespace
{

constexpr int kResizeLimit = 10000;

int Truncated(lua_State* L, int index)
{
    return static_cast<int>(std::clamp(std::trunc(luaL_checknumber(L, index)), -1.0e9, 1.0e9));
}

/** A size from the scripts: refused unless finite and at least 0, then clamped (script_window_size.h). */
juce::Point<int> CheckedSize(lua_State* L, const char* function, int widthIndex, int heightIndex,
                             const juce::Component* near)
{
    const double width = luaL_checknumber(L, widthIndex);
    const double height = luaL_checknumber(L, heightIndex);
    if (!script_window_size::IsValid(width, height))
        luaL_error(L, "%s: a window size must be a number of at least 0, got %f x %f", function, width, height);
    return script_window_size::Clamped(width, height, near);
}

/** Places a window whose top-left corner the script gave, relative to its parent, inside the display. */
void PlaceAt(juce::Component& window, juce::Point<int> position, const juce::Component* parent)
{
    if (parent != nullptr && parent->isShowing())
        position += parent->getScreenPosition();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(position);
    if (display == nullptr)
    {
        window.setTopLeftPosition(position);
        return;
    }
    window.setBounds(window.getBounds().withPosition(position).constrainedWithin(display->userArea));
}

/** createModalWindow(title, callback, [x, y,] width, height, [close button]) -> reference of its component. */
int CreateModalWindow(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count < 4 || count > 7)
        return luaL_error(L, "createModalWindow: wrong number of arguments in function call; expected 4 to 7, got %d\n",
                          count);
    const char* title = luaL_checkstring(L, 1);
    if (!lua_isfunction(L, 2))
        return luaL_error(L, "createModalWindow: expected function for 2nd argument, got %s.\n", luaL_typename(L, 2));
    const bool withPosition = count >= 6;
    const int sizeIndex = withPosition ? 5 : 3;
    const juce::Point<int> position =
        withPosition ? juce::Point<int>(Truncated(L, 3), Truncated(L, 4)) : juce::Point<int>(-1, -1);
    LuaComponent* parent = LuaComponent::FromLuaState(L, false);
    const auto size = CheckedSize(L, "createModalWindow", sizeIndex, sizeIndex + 1, parent);
    const bool closeButton = lua_toboolean(L, sizeIndex + 2) != 0;
    if (!script_window_size::HasDisplay())
        return luaL_error(L, "createModalWindow: there is no display to show the window on");

    auto* component = new LuaComponent(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, LuaGetLock(L));
    component->setBounds(0, 0, size.x, size.y);
    auto modalState = std::make_unique<LuaComponentModalState>(L, 2);

    auto* window = new LuaDialogWindow(juce::String::fromUTF8(title), std::move(modalState));
    window->setResizeLimits(1, 1, kResizeLimit, kResizeLimit);
    window->setUsingNativeTitleBar(true);
    window->setTitleBarButtonsRequired(closeButton ? juce::DocumentWindow::closeButton : 0, false);
    window->SetLuaContent(component);
    component->setSize(size.x, size.y);
    // Placed before it shows: shown first, it would flash at the screen's corner.
    if (position.x <= 0 || position.y <= 0)
        window->centreAroundComponent(parent, window->getWidth(), window->getHeight());
    else
        PlaceAt(*window, position, parent);
    // The native window is made only now, at its size and place. Made with the window object, at the framework's
    // smallest size in the screen's corner, it could be taken by a window manager that had not yet seen it moved,
    // and the window would stay there, too small for its content.
    window->addToDesktop(window->getDesktopWindowStyleFlags());
    // Until the content has painted, the server shows the window's own background: the dialogs' grey, not white.
    SetNativeWindowBackground(*window, DialogBodyColour());
    window->enterModalState(true, nullptr, true);
    window->setVisible(true);

    component->setVisible(true);
    component->grabKeyboardFocus();
    if (parent != nullptr)
        component->CopyScriptTextsFrom(*parent);
    lua_pushlightuserdata(L, component);
    return 1;
}

/** closeModalWindow([reference], [result = 0]). */
int CloseModalWindow(lua_State* L)
{
    const bool withReference = lua_type(L, 1) == LUA_TLIGHTUSERDATA;
    LuaComponent& component = withReference ? TargetComponent(L, 1) : CurrentComponent(L);
    const int result = static_cast<int>(luaL_optinteger(L, withReference ? 2 : 1, 0));
    auto* window = dynamic_cast<LuaDialogWindow*>(component.getTopLevelComponent());
    if (window == nullptr)
        return luaL_error(L, "closeModalWindow: no DialogWindow top-level component found\n");

    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        // Destroyed under a press (a script's button acting on it), the window would drop what the server has
        // already sent it, the release of that press among them: the framework would hold the button down until
        // the next click, which it would take for a drag. It goes once the release has come.
        window->DeleteAfterTheRelease(result, &component);
    }
    else
    {
        window->FireResult(result);
        if (window->GetLuaContent() == &component)
            window->ReleaseLuaContent();
        delete window;
    }
    DeleteLuaComponentWhenFree(&component);
    return 0;
}

/** The framework dialog window around `component` (a modal window's or a dialog's), or null. */
juce::DialogWindow* EnclosingDialogWindow(juce::Component& component)
{
    return component.findParentComponentOfClass<juce::DialogWindow>();
}

/** Keeps one edge of a window inside the display after it grew or shrank around its centre. */
int KeptInside(int start, int oldSide, int newSide, int windowSide, int areaStart, int areaSide)
{
    int moved = start + (oldSide - newSide) / 2;
    const int overflow = moved + windowSide - (areaStart + areaSide);
    if (overflow > 0)
        moved -= overflow;
    return std::max(moved, areaStart);
}

/** setWindowSizeLegacy(width, height, [reference]). */
int SetWindowSizeLegacy(lua_State* L)
{
    luaL_checknumber(L, 1);
    luaL_checknumber(L, 2);
    LuaComponent& target = TargetComponent(L, 3);
    juce::DialogWindow* window = EnclosingDialogWindow(target);
    const auto size = CheckedSize(L, "setWindowSizeLegacy", 1, 2, window);
    if (window == nullptr)
        return 0;

    // The target is the current component for the script call and what follows it.
    const auto saved = lua_component_detail::SavedCurrentComponent::Read(L);
    lua_component_detail::SetCurrentComponent(L, &target);
    const int top = lua_gettop(L);
    const auto restore = [&] {
        saved.Restore(L);
        lua_settop(L, top);
    };

    if (!lua_component_detail::PushCallback(L, "windowSizeChanged"))
    {
        restore();
        return 0;
    }
    lua_pushinteger(L, size.x);
    lua_pushinteger(L, size.y);
    if (lua_pcall(L, 2, 0, 0) != 0)
    {
        const char* message = lua_tostring(L, -1);
        kx4::os::LogTextToOutput("Error calling windowSizeChanged: %s", message != nullptr ? message : "");
        restore();
        return 0;
    }

    const juce::Component::SafePointer<juce::DialogWindow> safeWindow(window);
    juce::Component* content = window->getContentComponent();
    if (content != nullptr)
    {
        const int oldWidth = content->getWidth();
        const int oldHeight = content->getHeight();
        content->setSize(size.x, size.y);
        if (safeWindow != nullptr)
        {
            const auto bounds = window->getBounds();
            const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(bounds);
            const auto area = display != nullptr ? display->userArea : bounds;
            window->setTopLeftPosition(
                KeptInside(bounds.getX(), oldWidth, size.x, bounds.getWidth(), area.getX(), area.getWidth()),
                KeptInside(bounds.getY(), oldHeight, size.y, bounds.getHeight(), area.getY(), area.getHeight()));
        }
    }
    restore();
    return 0;
}

/** closeModalDialog([text]). */
int CloseModalDialog(lua_State* L)
{
    LuaComponent& component = CurrentComponent(L);
    if (lua_type(L, 1) == LUA_TSTRING)
    {
        lua_pushvalue(L, 1);
        lua_setfield(L, LUA_REGISTRYINDEX, kReturnedStringKey);
    }
    if (auto* window = EnclosingDialogWindow(component))
        window->exitModalState(0);
    return 0;
}

/** startDraggingWindow(): the dialog window follows the mouse until the button is released. */
int StartDraggingWindow(lua_State* L)
{
    LuaComponent& component = CurrentComponent(L);
    auto* window = TempDialogWindow::Enclosing(component);
    const juce::MouseEvent* event = component.GetCurrentMouseEvent();
    if (window == nullptr || event == nullptr)
        return 0;
    static_cast<juce::Component*>(window)->mouseDown(event->getEventRelativeTo(window));
    component.SetDragTarget(window);
    return 0;
}

constexpr luaL_Reg kModalWindowFunctions[] = {
    {"createModalWindow", CreateModalWindow},     {"closeModalWindow", CloseModalWindow},
    {"setWindowSizeLegacy", SetWindowSizeLegacy}, {"closeModalDialog", CloseModalDialog},
    {"startDraggingWindow", StartDraggingWindow},
};

} // namespace

std::span<const luaL_Reg> ModalWindowFunctions()
{
    return kModalWindowFunctions;
}

} // namespace orx::platform_gui
