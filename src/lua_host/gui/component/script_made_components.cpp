#include "lua_host/gui/component/script_made_components.h"

#include <algorithm>

#include "lua_host/gui/component/lua_component.h"

namespace orx
{
namespace
{

class ComponentWatch final : public LuaIntf::ObjectWatch
{
public:
    explicit ComponentWatch(juce::Component& component) : component_(&component) {}
    bool deleted() const noexcept override { return component_ == nullptr; }

private:
    juce::Component::SafePointer<juce::Component> component_;
};

} // namespace

ScriptMadeComponents::~ScriptMadeComponents()
{
    DeleteAll();
}

void ScriptMadeComponents::Add(juce::Component& component)
{
    // Entries of components deleted meanwhile are dropped here, so a long-lived owner's list stays short.
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    if (std::find(components_.begin(), components_.end(), &component) == components_.end())
        components_.emplace_back(&component);
}

void ScriptMadeComponents::DeleteAll()
{
    while (!components_.empty())
    {
        juce::Component* component = components_.back().getComponent();
        components_.pop_back();
        if (component == nullptr)
            continue;
        // Out of its parent first, so the parent never sees a half-destroyed child; a viewport that showed it as
        // owned contents then only forgets it.
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent(component);
        delete component;
    }
}

int ScriptMadeComponents::GetNumLive() const
{
    return static_cast<int>(std::count_if(components_.begin(), components_.end(),
                                          [](const auto& component) { return component != nullptr; }));
}

void AdoptScriptMadeComponent(lua_State* L, juce::Component& component)
{
    if (LuaComponent* owner = LuaComponent::FromLuaState(L, false); owner != nullptr && owner != &component)
        owner->GetScriptMadeComponents().Add(component);
}

std::unique_ptr<LuaIntf::ObjectWatch> WatchComponent(juce::Component& component)
{
    return std::make_unique<ComponentWatch>(component);
}

} // namespace orx
