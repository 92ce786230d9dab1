#pragma once

// The process-wide count of editor window hosts, which keeps JUCE's GUI support running while one exists.

namespace orx::editor_gui
{

/** One more editor window host; the first starts JUCE's GUI support unless it already runs (a plug-in library or
    a program that runs JUCE itself). */
void AcquireGUISupport();

/** One less; the last resets JUCE's default look-and-feel and stops the GUI support if the first started it. */
void ReleaseGUISupport();

} // namespace orx::editor_gui
