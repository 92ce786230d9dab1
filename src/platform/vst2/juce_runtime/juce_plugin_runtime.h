#pragma once

// JUCE inside a plug-in library. A Linux host has no JUCE message loop of its own, so the library runs one:
// on a background thread while no editor is open, and on the host's user-interface thread, pumped from
// effEditIdle, while one is. JUCE starts with the first instance and shuts down with the last. An engine compiled
// into a JUCE program instead finds that program's JUCE running when its first instance starts, and leaves JUCE
// and its message loop to the program.

namespace kx4::vst2
{

/** Keeps JUCE alive for one plug-in instance.

    The first guard of the process initialises JUCE and starts the background message thread; the last one
    stops the thread and shuts JUCE down on the calling thread, so a host may unload the library afterwards.
    Make it the first base (or member) of an instance so that it outlives the instance's editor and every other
    JUCE object the instance owns. Construct and destroy guards on the host's main thread. */
class JuceLibraryGuard
{
public:
    JuceLibraryGuard();
    ~JuceLibraryGuard();

    JuceLibraryGuard(const JuceLibraryGuard&) = delete;
    JuceLibraryGuard& operator=(const JuceLibraryGuard&) = delete;
};

/** Hands JUCE's message loop to the host's user-interface thread while an editor is open.

    Construct it in the editor's open, on the thread that will call effEditIdle: the background thread stops and
    the calling thread becomes JUCE's message thread, so the editor's components can be made there. Call pump()
    from the editor's idle. When the last loop of the process is destroyed the background thread takes over
    again. Needs a live JuceLibraryGuard. */
class HostDrivenMessageLoop
{
public:
    HostDrivenMessageLoop();
    ~HostDrivenMessageLoop();

    HostDrivenMessageLoop(const HostDrivenMessageLoop&) = delete;
    HostDrivenMessageLoop& operator=(const HostDrivenMessageLoop&) = delete;

    /** Delivers the messages that are waiting (timers, repaints, window events), a bounded number per call so
        that a busy editor cannot hold the host's thread. Never waits for new ones. */
    void pump() noexcept;
};

/** Whether JUCE sees a display to put an editor on. Without one (DISPLAY unset, or no server answering) JUCE has
    no primary display and an editor must refuse to open. Call it on JUCE's message thread, for instance after
    making the editor's HostDrivenMessageLoop. */
bool hasPrimaryDisplay();

} // namespace kx4::vst2
