#pragma once

// The process-wide GUI scale: the display's scale factor, taken once per process, that sizes every editor.

namespace orx::vst2_adapter
{

/** 1.0 until a display scale above 1.1 was taken. */
float GetGUIScale() noexcept;

/** Outside the standalone program, and until a scale was taken: asks the display for its scale and, when it is
    above 1.1, keeps it as the GUI scale and hands it to JUCE. A smaller scale changes nothing, so the next
    instance asks again. Call on the host's main thread. */
void TakeSystemGUIScaleOnce();

} // namespace orx::vst2_adapter
