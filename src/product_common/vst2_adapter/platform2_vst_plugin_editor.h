#pragma once

// The instance's VST2 editor: the effEdit... requests, answered through the kernel's editor side.

#include <memory>

#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/juce_runtime/juce_plugin_runtime.h"
#include "product_common/vst2_adapter/parent_window_watch.h"

class Platform2VSTPlugIn;

namespace orx
{
class PlugInGUIKernel;
class PlugInKernel;
} // namespace orx

/** Shows the scripted editor inside the host's window.

    Made once by the adapter's constructor with the unscaled size and scale the scripts gave. Each open asks the
    scripts again, since a restored state may bring another size or zoom. While open, the rectangle is the editor
    window's size, which follows a zoom chosen in the editor and a size the host gives; a VST2 host that resizes
    the window it gave is heard at the next idle(). While the editor is open the host's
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

    /** Open, the rectangle is the editor window's size; closed, the size the scripts ask for now (a state
        restored meanwhile may have brought another zoom). */
    bool getRect(ERect** rect) override;
    /** Fails when there is no display to show the editor on. The editor opens at the size and scale the scripts
        ask for now. */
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
    /** The host gave the editor a window of width × height pixels: the editor is laid out anew to fill it. False
        while closed, and for a side ≤ 0 or beyond 32767. */
    bool SetHostSize(int width, int height);
    /** The smallest window in pixels that keeps every control reachable, at the editor's scale. False while the
        editor was never opened. */
    bool GetMinimumSize(int& width, int& height);
    /** The host's scale changed: the rectangle follows. */
    void ScaleChanged();
    /** Forwards a host key to the editor. A key with neither character nor virtual key is taken from the keyboard
        ('.', '-', '+', ',' or space, the first held down); false when none is, before the first open, and for a
        negative character. */
    bool onKeyDown(VstKeyCode& keyCode) override;

    /** The rectangle the host reads; `resizeWindow` writes it. */
    ERect& Rectangle() noexcept { return rect_; }
    orx::PlugInGUIKernel* GetGUIKernel() const noexcept { return guiKernel_; }

private:
    /** The rectangle of the open editor's window, or of the size and scale the scripts ask for. */
    void UpdateRectangle();
    /** Applies a size the host gave its window since the last idle (a VST2 host resizes without telling). */
    void FollowHostWindow();

    orx::PlugInGUIKernel* guiKernel_;
    std::unique_ptr<orx::vst2_adapter::ParentWindowWatch> parentWatch_;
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
