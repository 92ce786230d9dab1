#pragma once

// The process-wide count of editor window hosts, which keeps JUCE's GUI support running while one exists.

namespace orx::editor_gui
{

/** One more editor window host; the first starts JUCE's GUI support (JUCE counts its own users, so a host or
    program that already runs it is not disturbed). */
void AcquireGUISupport();

/** One less; the last resets JUCE's default look-and-feel and stops the GUI support it started. */
void ReleaseGUISupport();

} // namespace orx::editor_gui
