#pragma once

// The instance's VST2 editor: the effEdit... requests, answered through the kernel's editor side.

#include <memory>

#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"

class Platform2VSTPlugIn;

namespace orx
{
class PlugInGUIKernel;
class PlugInKernel;
} // namespace orx

/** Shows the scripted editor inside the host's window.

    Made once by the adapter's constructor with the unscaled size and scale the scripts gave; every open passes
    those same values on, whatever `resizeWindow` later made of the rectangle. While the editor is open the host's
    user-interface thread is JUCE's message thread and idle() pumps JUCE's messages; while it is closed the
    library's background thread runs them. Closing only detaches the editor, so the scripts keep it between opens;
    it is torn down with this object. */
class Platform2VSTPlugInEditor final : public AEffEditor
{
public:
    /** The rectangle is (height, width) × scale × guiScale, rounded. */
    Platform2VSTPlugInEditor(Platform2VSTPlugIn* effect, orx::PlugInKernel* kernel, int width, int height, float scale,
                             float guiScale);
    /** Closes an open editor first, then deletes the GUI kernel and with it the editor window. */
    ~Platform2VSTPlugInEditor() override;

    bool getRect(ERect** rect) override;
    /** Fails when there is no display to show the editor on. */
    bool open(void* parentWindow) override;
    void close() override;
    /** Pumps JUCE's messages. A modal loop of the scripts may run inside it, for as long as the user takes: the host
        is then given idle time (audioMasterIdle) every few tens of milliseconds, and a host that calls idle()
        again meanwhile returns at once.

        Needed on Linux, where idle() cannot be left empty: a Windows host's own message loop would deliver the
        editor window's messages and its timers, but an X11 host's loop knows nothing of JUCE. The editor's X
        events, repaints and timers (the scripts' 10 ms timer among them) are JUCE messages, and they must be
        delivered on the thread that owns the editor's components, which is the host's user-interface thread
        while the editor is open; effEditIdle is the only call a VST2 host makes there regularly. For the same
        reason a script's modal loop inside idle() holds the host's thread, so the host's own loop stands still
        unless the plug-in hands it idle time: hence the timer that calls audioMasterIdle. */
    void idle() override;
    /** Forwards a host key to the editor. A key with neither character nor virtual key is taken from the keyboard
        ('.', '-', '+', ',' or space, the first held down); false when none is, before the first open, and for a
        negative character. */
    bool onKeyDown(VstKeyCode& keyCode) override;

    /** The rectangle the host reads; `resizeWindow` writes it. */
    ERect& Rectangle() noexcept { return rect_; }
    orx::PlugInGUIKernel* GetGUIKernel() const noexcept { return guiKernel_; }

private:
    orx::PlugInGUIKernel* guiKernel_;
    ERect rect_{};
    Platform2VSTPlugIn* hostInstance_;
    int width_;
    int height_;
    float scale_;
    /** JUCE's message loop on the host's thread, while the editor is open (and during teardown). */
    std::unique_ptr<kx4::vst2::HostDrivenMessageLoop> messageLoop_;

    /** Gives the host idle time while a nested loop of the scripts holds its thread inside idle(). */
    class HostIdleTimer;
    std::unique_ptr<HostIdleTimer> hostIdleTimer_;
    /** idle() is on the stack: a nested loop runs inside it, and a host calling idle() again returns at once. */
    bool inIdle_ = false;
    double idleEnteredMs_ = 0.0;
    /** A close that came from inside a nested loop: the loop and its timer go when idle() returns. */
    bool closeWhenIdleReturns_ = false;
};
