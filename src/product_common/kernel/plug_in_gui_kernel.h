#pragma once

// The editor side of a plug-in kernel.

#include "lua_host/state/host_text.h"

class OrxGUIImp;

namespace orx
{

class PlugInKernel;

/** Opens, re-attaches and closes one instance's editor inside the host's window.

    The editor window host is made at the first open (under the instance's Lua lock, since its component runs the
    editor scripts on the instance's state), detached at every close and attached again at the next open, so the
    scripts keep their editor between opens. It is released with the GUI kernel. All calls run on JUCE's message
    thread. Product kernels derive from it to act on the three hooks. */
class PlugInGUIKernel
{
public:
    /** Throws std::runtime_error "Error: PlugInGUIKernel created with null kernel." for a null kernel. */
    explicit PlugInGUIKernel(PlugInKernel* kernel);
    /** Releases the editor window host, when there is one. */
    virtual ~PlugInGUIKernel();

    PlugInGUIKernel(const PlugInGUIKernel&) = delete;
    PlugInGUIKernel& operator=(const PlugInGUIKernel&) = delete;

    /** Shows the editor in `parentWindow` (an X11 window id on Linux) and returns its window host. An open with the
        window the editor is already in changes nothing. The first open takes the data paths from the scripts and
        makes the host with the given unscaled size and scale; a Lua error of callbacks.getDataPath propagates as
        an exception, after the Lua lock was released. `hostText` is not used: the host is made with the
        kernel's. */
    OrxGUIImp* OpenEditor(void* parentWindow, const HostText& hostText, int width, int height, float scale);

    /** Detaches an open editor from its window; does nothing when the editor is not open. */
    void CloseEditor();

    /** The editor window host; null before the first open. */
    OrxGUIImp* GetEditorWindowHost() const noexcept { return editorHost_; }
    /** The window the editor is in; null while closed. */
    void* GetParentWindow() const noexcept { return parentWindow_; }
    PlugInKernel* GetKernel() const noexcept { return kernel_; }

protected:
    /** Not called by the kernel; kept for product kernels. */
    virtual void SpareHook() {}
    /** Once, right after the editor window host was made. */
    virtual void AfterEditorCreated() {}
    /** After every open that made or re-attached the editor. */
    virtual void AfterEditorOpened() {}
    /** At every close of an open editor, before it leaves the window. */
    virtual void BeforeEditorClosed() {}

private:
    PlugInKernel* kernel_;
    void* parentWindow_ = nullptr;
    OrxGUIImp* editorHost_ = nullptr;
};

} // namespace orx

/** The GUI kernel of a plug-in kernel; DeletePlugInGUIKernel deletes it (null does nothing). */
orx::PlugInGUIKernel* CreatePlugInGUIKernel(orx::PlugInKernel* kernel);
void DeletePlugInGUIKernel(orx::PlugInGUIKernel* guiKernel);
