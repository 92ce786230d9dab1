#include "lua_host/gui/editor/gui_reference_count.h"

#include <atomic>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_host/gui/editor/orx_gui_imp.h"

namespace orx::editor_gui
{
namespace
{

std::atomic<int> guiReferences{0};

} // namespace

void AcquireGUISupport()
{
    if (guiReferences.fetch_add(1) == 0)
        juce::initialiseJuce_GUI();
}

void ReleaseGUISupport()
{
    if (guiReferences.fetch_sub(1) == 1)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::shutdownJuce_GUI();
    }
}

} // namespace orx::editor_gui

int GetGUIReferenceCount() noexcept
{
    return orx::editor_gui::guiReferences.load();
}
