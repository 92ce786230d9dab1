#include "lua_host/gui/editor/gui_reference_count.h"

#include <atomic>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_host/gui/editor/orx_gui_imp.h"

namespace orx::editor_gui
{
namespace
{

std::atomic<int> guiReferences{0};
/** Whether the first editor window started JUCE; only then does the last one stop it. A plug-in library or a
    program that runs JUCE itself keeps it running after its editors are gone. */
bool startedJuce = false;

} // namespace

void AcquireGUISupport()
{
    if (guiReferences.fetch_add(1) == 0)
    {
        startedJuce = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
        if (startedJuce)
            juce::initialiseJuce_GUI();
    }
}

void ReleaseGUISupport()
{
    if (guiReferences.fetch_sub(1) == 1)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        if (startedJuce)
            juce::shutdownJuce_GUI();
        startedJuce = false;
    }
}

} // namespace orx::editor_gui

int GetGUIReferenceCount() noexcept
{
    return orx::editor_gui::guiReferences.load();
}
