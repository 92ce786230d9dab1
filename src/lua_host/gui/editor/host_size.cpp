// The editor's window given its size by the host: the scripts' component is laid out anew to fill it.

#include "lua_host/gui/editor/orx_gui_imp.h"

#include <algorithm>
#include <cmath>

#include "core/standalone_flag.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/component/script_call.h"
#include "lua_host/gui/editor/window_size_hints.h"

namespace
{

/** The logical side that fills `side` framework pixels at `scale`; a part pixel is filled rather than left
    blank. */
int LogicalSide(int side, float scale)
{
    return static_cast<int>(std::ceil(static_cast<float>(side) / scale - 0.01f));
}

int PositiveInteger(lua_State* L, int index)
{
    return lua_isnumber(L, index) != 0 ? std::max(0, static_cast<int>(lua_tonumber(L, index))) : 0;
}

} // namespace

orx::LuaComponent* OrxGUIImp::ScalableWrapperComponent::Editor() const
{
    for (juce::Component* child : getChildren())
        if (auto* editor = dynamic_cast<orx::LuaComponent*>(child))
            return editor;
    return nullptr;
}

void OrxGUIImp::ScalableWrapperComponent::resized()
{
    const float globalScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    if (globalScale != globalScale_)
    {
        globalScale_ = globalScale;
        FollowComponent(); // the scale changed, not the host's window: the editor keeps its layout
    }
    else if (!followingComponent_)
        FitComponentToWindow();
    PublishSmallestSize(); // the framework's resize wrote the window's size hints afresh
    if (onSizeChanged)
        onSizeChanged();
}

void OrxGUIImp::ScalableWrapperComponent::FollowComponent()
{
    orx::LuaComponent* editor = Editor();
    if (editor == nullptr || followingComponent_)
        return;
    const auto scaled = ScaledBounds(editor->GetLogicalWidth(), editor->GetLogicalHeight(), editor->GetScaleFactor());
    const juce::ScopedValueSetter<bool> following(followingComponent_, true);
    setSize(scaled.getWidth(), scaled.getHeight());
}

void OrxGUIImp::ScalableWrapperComponent::PublishSmallestSize()
{
    orx::LuaComponent* editor = Editor();
    juce::ComponentPeer* peer = getPeer();
    // The standalone program embeds the editor in a window of its own, which reads no hints of it.
    if (editor == nullptr || peer == nullptr || Voltarium::IsStandaloneFlagSet())
        return;
    const juce::Point<int> smallest = MinimumLogicalSize(*editor);
    const float toPixels =
        editor->GetScaleFactor() * juce::Desktop::getInstance().getGlobalScaleFactor() *
        static_cast<float>(peer->getPlatformScaleFactor());
    orx::PublishMinimumWindowSize(*peer, static_cast<int>(static_cast<float>(smallest.x) * toPixels + 0.5f),
                                  static_cast<int>(static_cast<float>(smallest.y) * toPixels + 0.5f));
}

void OrxGUIImp::ScalableWrapperComponent::FitComponentToWindow()
{
    orx::LuaComponent* editor = Editor();
    if (editor == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float scale = editor->GetScaleFactor();
    if (ScaledBounds(editor->GetLogicalWidth(), editor->GetLogicalHeight(), scale) == getLocalBounds())
        return; // the component fills the window already
    const juce::Point<int> smallest = MinimumLogicalSize(*editor);
    const int width = std::max(smallest.x, LogicalSide(getWidth(), scale));
    const int height = std::max(smallest.y, LogicalSide(getHeight(), scale));
    if (width == editor->getWidth() && height == editor->getHeight())
        return;
    // The window keeps the host's size; only the component changes inside it.
    const juce::ScopedValueSetter<bool> following(followingComponent_, true);
    editor->setSize(width, height);
}

void OrxGUIImp::SetHostSize(OrxGUIImp* host, int width, int height)
{
    if (host == nullptr || host->wrapper_ == nullptr || width <= 0 || height <= 0)
        return;
    if (host->wrapper_->getWidth() == width && host->wrapper_->getHeight() == height)
        host->wrapper_->FitComponentToWindow(); // the scale may have changed under an unchanged window
    else
        host->wrapper_->setSize(width, height);
}

juce::Point<int> OrxGUIImp::MinimumLogicalSize(orx::LuaComponent& component)
{
    const juce::ComponentBoundsConstrainer& limits = component.GetSizeConstrainer();
    int width = limits.getMinimumWidth();
    int height = limits.getMinimumHeight();
    if (lua_State* L = component.GetLuaState())
    {
        const orx::LuaComponent::ScriptCall call(component, orx::LuaComponent::ScriptCall::Current::leave);
        const int top = lua_gettop(L);
        if (orx::lua_component_detail::PushCallback(L, "getMinimumWindowSize") && lua_pcall(L, 0, 2, 0) == 0)
        {
            width = PositiveInteger(L, -2);
            height = PositiveInteger(L, -1);
        }
        lua_settop(L, top);
    }
    return {std::max(1, width), std::max(1, height)};
}
