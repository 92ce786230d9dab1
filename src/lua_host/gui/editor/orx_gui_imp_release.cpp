// Creating and releasing editor window hosts, with the release deferred while a script's nested loop runs.

#include <algorithm>
#include <vector>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/editor/gui_reference_count.h"
#include "lua_host/gui/editor/orx_gui_imp.h"

namespace
{

/** Hosts whose release waits for a script's nested loop to unwind. Message thread only. */
std::vector<OrxGUIImp*>& PendingReleases()
{
    static std::vector<OrxGUIImp*> pending;
    return pending;
}

void DestroyHost(OrxGUIImp* host)
{
    delete host;
    orx::editor_gui::ReleaseGUISupport();
}

// Run by the editor component from the message loop once no script of its state is running any more.
void RunDeferredRelease(void* argument)
{
    auto* host = static_cast<OrxGUIImp*>(argument);
    auto& pending = PendingReleases();
    const auto it = std::find(pending.begin(), pending.end(), host);
    if (it == pending.end())
        return;
    pending.erase(it);
    DestroyHost(host);
}

} // namespace

OrxGUIImp* CreateOrxGUIImp(const std::string& supportScriptPath, const orx::HostText& hostText, lua_State* L,
                           orx::MutexHandle lock, int width, int height, float scale, unsigned keyFlag,
                           void* parentWindow)
{
    orx::editor_gui::AcquireGUISupport();
    try
    {
        return new OrxGUIImp(supportScriptPath, hostText, L, lock, width, height, scale, keyFlag, parentWindow);
    }
    catch (const std::exception&)
    {
        orx::editor_gui::ReleaseGUISupport();
        throw;
    }
}

void ReleaseOrxGUIImp(OrxGUIImp* host)
{
    orx::LuaComponent* component = host != nullptr ? host->GetEditorComponent() : nullptr;
    if (component == nullptr)
        return;
    auto& pending = PendingReleases();
    if (std::find(pending.begin(), pending.end(), host) != pending.end())
        return;
    juce::DialogWindow* modalWindow = component->GetModalWindow();
    if (modalWindow == nullptr && !component->IsStateInScriptCall())
    {
        DestroyHost(host);
        return;
    }
    // A script is inside a nested loop (a modal dialog, or one it runs itself) on this state: destroying the
    // component now would free it under that loop. The component posts the release and runs it once the loop
    // has unwound; a dialog is asked to end first.
    pending.push_back(host);
    component->SetPendingRelease({&RunDeferredRelease, host});
    if (modalWindow != nullptr)
        modalWindow->exitModalState(0);
}

int GetPendingOrxGUIImpReleases() noexcept
{
    return static_cast<int>(PendingReleases().size());
}
