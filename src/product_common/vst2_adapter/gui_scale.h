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

/** The host's scale for its windows (VST3 content scale, LV2 ui:scaleFactor): outside the standalone program it
    becomes the GUI scale and JUCE's, for every editor of the library, and no display scale is taken after it.
    False, changing nothing, for a scale that is not a number in (0, 8] and in the standalone program. Call on
    the host's main thread. */
bool SetHostGUIScale(float scale);

} // namespace orx::vst2_adapter
