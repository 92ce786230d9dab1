#include "product_common/vst2_adapter/gui_scale.h"

#include "core/standalone_flag.h"
#include "lua_host/gui/editor/orx_gui_imp.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"

namespace orx::vst2_adapter
{
namespace
{

constexpr float kScaleThreshold = 1.1f;
/** Beyond any display: a larger "scale" is a host's mistake, and would make an editor no screen holds. */
constexpr float kLargestHostScale = 8.0f;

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

bool SetHostGUIScale(float scale)
{
    if (Voltarium::IsStandaloneFlagSet() || !(scale > 0.0f && scale <= kLargestHostScale))
        return false;
    kx4::vst2::HostDrivenMessageLoop loop;
    guiScale = scale;
    SetGlobalGUIScale(scale);
    guiScaleTaken = true;
    return true;
}

} // namespace orx::vst2_adapter
