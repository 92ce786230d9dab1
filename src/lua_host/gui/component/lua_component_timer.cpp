#include "lua_host/gui/component/lua_component.h"

#include <algorithm>

#include "lua_host/gui/component/script_call.h"

// The framework timer of a state's main component: it serves the fit-to-screen request and makes the scripts'
// `callbacks.onTimer` calls at the interval they chose.

namespace orx
{
namespace
{

// Room left below the component for the system's task bar and the window's own frame.
constexpr int kFitToScreenBottomMargin = 50;

} // namespace

void LuaComponent::SetTimerInterval(double milliseconds)
{
    timerSchedule_.Restart(milliseconds, Now());
}

void LuaComponent::timerCallback()
{
    const bool wasInEvent = inEvent_;
    inEvent_ = true;
    if (fitToScreenRequested_)
    {
        fitToScreenRequested_ = false;
        FitToScreen();
    }
    if (luaState_ != nullptr)
        ServeTimerCalls();
    inEvent_ = wasInEvent;
}

void LuaComponent::FitToScreen()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    if (display == nullptr)
        return;
    const int maxWidth = static_cast<int>(static_cast<float>(display->userArea.getWidth()) / scaleFactor_);
    const int maxHeight =
        static_cast<int>(static_cast<float>(display->userArea.getHeight() - kFitToScreenBottomMargin) / scaleFactor_);
    if (logicalWidth_ > static_cast<float>(maxWidth) || logicalHeight_ > static_cast<float>(maxHeight))
        setSize(std::min(getWidth(), maxWidth), std::min(getHeight(), maxHeight));
}

void LuaComponent::ServeTimerCalls()
{
    // The current component stays set for the whole tick, but the lock is taken per call, so that the
    // instance's other threads can enter the state between two calls.
    const ScriptCall tick(*this, ScriptCall::Current::set, ScriptCall::Lock::perCall);
    if (timerSchedule_.Interval() <= 0.0 || inTimer_ || modalWindow_ != nullptr)
        return;
    const int calls = timerSchedule_.TakeDueCalls(Now());
    if (calls == 0)
        return;

    inTimer_ = true;
    lua_State* L = luaState_;
    for (int index = 0; index < calls; ++index)
    {
        const ScopedMutexLock lock(luaLock_);
        const int top = lua_gettop(L);
        const bool defined = lua_component_detail::PushCallback(L, "onTimer");
        if (defined && lua_pcall(L, 0, 0, 0) != 0)
            lua_component_detail::PrintError(L);
        lua_settop(L, top);
        if (!defined)
            break;
    }
    inTimer_ = false;
}

} // namespace orx
