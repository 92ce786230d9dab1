#include "product_common/vst2_adapter/gui_scale.h"

#include "core/standalone_flag.h"
#include "lua_host/gui/editor/orx_gui_imp.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"

namespace orx::vst2_adapter
{
namespace
{

constexpr float kScaleThreshold = 1.1f;

float guiScale = 1.0f;
bool guiScaleTaken = false;

} // namespace

float GetGUIScale() noexcept
{
    return guiScale;
}

void TakeSystemGUIScaleOnce()
{
    if (Voltarium::IsStandaloneFlagSet() || guiScaleTaken)
        return;
    // JUCE's desktop belongs to its message thread: borrow it for the question.
    kx4::vst2::HostDrivenMessageLoop loop;
    const float scale = GetSystemDPIScale();
    if (scale > kScaleThreshold)
    {
        guiScale = scale;
        SetGlobalGUIScale(scale);
        guiScaleTaken = true;
    }
}

} // namespace orx::vst2_adapter
