#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/dialogs/dialog_functions.h"
#include "lua_host/gui/dialogs/script_window_size.h"
#include "lua_host/gui/dialogs/temp_dialog_window.h"
#include "lua_host/gui/lua_gui_registry.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "platform/os/os_log.h"

#include <memory>
#include <optional>
#include <string>

// platformGUI.showModalDialog: a dialog written as a script of its own, run on a Lua state of its own, shown
// modally over the editor; the caller waits and gets one text back.

namespace orx::platform_gui
{
namespace
{

constexpr const char* kLoadError = "Error loading modal component script: ";
constexpr const char* kSizeError = "Error calling windowSizeChanged: ";
constexpr int kInitialDialogSide = 100;

/** One side from initModalDialog's results: nil is 0; anything else must be a valid number. */
std::optional<double> SideFrom(lua_State* L, int index)
{
    if (lua_isnil(L, index))
        return 0.0;
    if (lua_type(L, index) != LUA_TNUMBER)
        return std::nullopt;
    return lua_tonumber(L, index);
}

/** Asks the dialog's scripts for their size and tells them the size they get. Nothing when the dialog must not
    be shown; the reason is printed. */
std::optional<juce::Point<int>> SetUpDialog(LuaComponent& dialog, const std::string& text, const juce::Component* owner)
{
    lua_State* L = dialog.GetLuaState();
    const ScopedMutexLock lock(dialog.GetLuaLock());
    lua_settop(L, 0);
    if (!dialog.GetStartChunkError().empty())
    {
        kx4::os::LogTextToOutput("%s%s", kLoadError, dialog.GetStartChunkError().c_str());
        return std::nullopt;
    }
    if (!lua_component_detail::PushCallback(L, "initModalDialog"))
        return std::nullopt;
    lua_pushlstring(L, text.data(), text.size());
    if (lua_pcall(L, 1, 2, 0) != 0)
    {
        kx4::os::LogTextToOutput("%s%s", kLoadError, lua_component_detail::ErrorText(L));
        lua_settop(L, 0);
        return std::nullopt;
    }
    const auto width = SideFrom(L, -2);
    const auto height = SideFrom(L, -1);
    lua_settop(L, 0);
    if (!width || !height || !script_window_size::IsValid(*width, *height))
    {
        kx4::os::LogTextToOutput("%sinitModalDialog must return a width and a height of at least 0", kLoadError);
        return std::nullopt;
    }
    const auto size = script_window_size::Clamped(*width, *height, owner);

    if (!lua_component_detail::PushCallback(L, "windowSizeChanged"))
        return std::nullopt;
    lua_pushinteger(L, size.x);
    lua_pushinteger(L, size.y);
    if (lua_pcall(L, 2, 0, 0) != 0)
    {
        kx4::os::LogTextToOutput("%s%s", kSizeError, lua_component_detail::ErrorText(L));
        lua_settop(L, 0);
        return std::nullopt;
    }
    lua_settop(L, 0);
    return size;
}

/** The dialog's answer: its returned string, else what `callbacks.getDialogResult` gives. */
std::optional<std::string> DialogResult(LuaComponent& dialog)
{
    lua_State* L = dialog.GetLuaState();
    const ScopedMutexLock lock(dialog.GetLuaLock());
    const int top = lua_gettop(L);
    std::optional<std::string> result;
    lua_getfield(L, LUA_REGISTRYINDEX, kReturnedStringKey);
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        result = lua_tostring(L, -1);
    else if (lua_component_detail::PushCallback(L, "getDialogResult"))
    {
        // An error message left by the call is a string too, and is taken as the answer.
        lua_pcall(L, 0, 1, 0);
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
            result = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return result;
}

LuaComponent* OwnerOf(lua_State* L, LuaComponent& parent)
{
    lua_getfield(L, LUA_REGISTRYINDEX, lua_gui_registry::kMainComponent);
    void* main = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return main != nullptr && LuaComponent::IsLiveComponent(main) ? static_cast<LuaComponent*>(main) : &parent;
}

/** Runs the whole dialog; never raises in the caller's state. */
std::optional<std::string> RunModalDialog(LuaComponent& parent, LuaComponent& owner, const std::string& script,
                                          const std::string& text)
{
    const std::string& supportPath = parent.GetSupportScriptPath();
    auto dialog = std::make_unique<LuaComponent>(supportPath.empty() ? nullptr : supportPath.c_str(),
                                                 &parent.GetHostText(), script.c_str(), kInitialDialogSide,
                                                 kInitialDialogSide, 1.0f, nullptr, false, nullptr);
    const auto size = SetUpDialog(*dialog, text, &owner);
    if (!size)
        return std::nullopt;

    auto window = std::make_unique<TempDialogWindow>();
    window->setContentNonOwned(dialog.get(), true);
    dialog->setSize(size->x, size->y);
    dialog->setWantsKeyboardFocus(true);
    dialog->setVisible(true);
    window->centreAroundComponent(&owner, window->getWidth(), window->getHeight());
    window->setVisible(true);

    // The owner may go while the loop runs (its editor released); its modal-window field must not outlive it.
    const juce::Component::SafePointer<LuaComponent> safeOwner(&owner);
    juce::DialogWindow* outerWindow = owner.GetModalWindow();
    owner.SetModalWindow(window.get());
    window->enterModalState(true);
    dialog->grabKeyboardFocus();
    window->runModalLoop();
    if (safeOwner != nullptr)
        safeOwner->SetModalWindow(outerWindow);
    window->clearContentComponent();

    auto result = DialogResult(*dialog);
    window.reset();
    dialog.reset();
    return result;
}

/** showModalDialog(script, [text], [parent reference]) -> the dialog's text or nil. */
int ShowModalDialog(lua_State* L)
{
    LuaComponent* parent = nullptr;
    if (lua_type(L, 3) == LUA_TLIGHTUSERDATA && lua_touserdata(L, 3) != nullptr)
        parent = &TargetComponent(L, 3);
    else
        parent = LuaComponent::FromLuaState(L, true);
    const std::string script = luaL_checkstring(L, 1);
    const std::string text = luaL_optstring(L, 2, "");
    if (!script_window_size::HasDisplay())
        return luaL_error(L, "showModalDialog: there is no display to show the dialog on");

    const auto result = RunModalDialog(*parent, *OwnerOf(L, *parent), script, text);
    if (result)
        lua_pushlstring(L, result->data(), result->size());
    else
        lua_pushnil(L);
    return 1;
}

constexpr luaL_Reg kShowModalDialogFunctions[] = {
    {"showModalDialog", ShowModalDialog},
};

} // namespace

std::span<const luaL_Reg> ModalDialogFunctions()
{
    return kShowModalDialogFunctions;
}

} // namespace orx::platform_gui
