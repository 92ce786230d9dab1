#pragma once

// The editor window host: one instance's scripted editor, placed inside the window a host (or the standalone
// program) owns.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <lua.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/base_services.h"
#include "lua_host/gui/component/big_hack_for_carbon.h"
#include "lua_host/state/host_text.h"

namespace orx
{
class LuaComponent;
}

/** A key the host forwards to an open editor: the character (0 for a non-character key), the host's virtual key
    (0 for a character key) and its modifier bits, which are not read: the editor takes the modifiers from the
    keyboard itself. */
struct HostKeyRecord
{
    std::int32_t character = 0;
    std::uint8_t virtualKey = 0;
    std::uint8_t modifiers = 0;
};

/** Holds an instance's editor component (made on the instance's Lua state, running "require 'app'") inside a
    scaling wrapper, and moves that wrapper into and out of the host's window.

    It lives from the first editor open to the deletion of the plug-in's editor: closing the editor only detaches
    it, so the scripts keep their editor component and its state between opens. Make and release it with
    CreateOrxGUIImp and ReleaseOrxGUIImp, on JUCE's message thread. */
class OrxGUIImp final : public orx::BigHackForCarbon
{
public:
    /** The top-level component whose native window goes into the host's window. It paints itself black and
        follows the scaled size of its Lua component child. */
    class ScalableWrapperComponent final : public juce::Component
    {
    public:
        ScalableWrapperComponent() = default;

        void paint(juce::Graphics& g) override;
        /** The scripts resized or rescaled their component: the window takes its scaled size. */
        void childBoundsChanged(juce::Component* child) override;
        /** The window was given a size from outside (a host resizing the editor's own window): the component
            is laid out anew to fill it. After a change of the framework's global scale, which keeps each window's
            pixels, the window takes its component's scaled size at the new scale instead. */
        void resized() override;
        /** A key that reaches the window while nothing in it has the focus (a desktop whose focus follows the
            pointer gives keys to the window under it) goes to the editor, as a host's keys do. */
        bool keyPressed(const juce::KeyPress& key) override;

        /** The scaled size of a component of logical size w × h at scale s. */
        static juce::Rectangle<int> ScaledBounds(float w, float h, float s);

        /** Called after every change of the window's size, whoever made it. */
        std::function<void()> onSizeChanged;

    private:
        friend class OrxGUIImp;
        /** Gives the scripts' component the logical size that fills this window at its scale, never less than
            its smallest size. */
        void FitComponentToWindow();
        /** Takes the scaled size of the scripts' component. */
        void FollowComponent();
        /** Publishes the scripts' smallest size at their scale in the native window's size hints, which an LV2
            host's X11 embedding reads as the least size it may give the editor. */
        void PublishSmallestSize();
        orx::LuaComponent* Editor() const;

        /** Set while the window follows its component, so that the component is not fitted back. */
        bool followingComponent_ = false;
        /** The framework's global scale at the window's last resize. */
        float globalScale_ = juce::Desktop::getInstance().getGlobalScaleFactor();
    };

    OrxGUIImp(const std::string& supportScriptPath, const orx::HostText& hostText, lua_State* L, orx::MutexHandle lock,
              int width, int height, float scale, unsigned keyFlag, void* parentWindow);
    /** Removes the editor component from the wrapper, deletes it, then deletes the wrapper. */
    ~OrxGUIImp() override;

    OrxGUIImp(const OrxGUIImp&) = delete;
    OrxGUIImp& operator=(const OrxGUIImp&) = delete;

    /** Script repaints need nothing more here: JUCE repaints the component itself. */
    void RepaintRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;

    /** Leaves the host's window: the scripts' modal windows are closed (callbacks.kx4CloseModalWindows), JUCE's
        modal components cancelled, and the wrapper hidden and taken off the desktop. Null does nothing. */
    static void Detach(OrxGUIImp* host);
    /** Shows the wrapper inside `parentWindow` (an X11 window id on Linux). Null host does nothing. */
    static void Attach(OrxGUIImp* host, void* parentWindow);
    /** Moves the wrapper to the top-left corner of its parent, after the host resized the editor window. */
    static void ResetPosition(OrxGUIImp* host);
    /** The host gave the editor a window of width × height (framework pixels): the window takes that size and
        the scripts' component the logical size that fills it at its scale (callbacks.windowSizeChanged hears
        of it). Null host, or a size ≤ 0, does nothing. */
    static void SetHostSize(OrxGUIImp* host, int width, int height);
    /** The smallest logical size the scripts' component keeps: callbacks.getMinimumWindowSize when the scripts
        define it, else the minimum of the component's size limits; at least 1 × 1. */
    static juce::Point<int> MinimumLogicalSize(orx::LuaComponent& component);
    /** Hands a host key to the editor window as if it had been pressed there; 1 when the editor used it, else 0.
        0 as well without an editor component or without a native window. */
    static int ForwardHostKey(OrxGUIImp* host, const HostKeyRecord& key);

    orx::LuaComponent* GetEditorComponent() const noexcept { return editorComponent_.get(); }
    ScalableWrapperComponent* GetWrapper() const noexcept { return wrapper_.get(); }
    lua_State* GetLuaState() const noexcept { return luaState_; }
    orx::MutexHandle GetLuaLock() const noexcept { return luaLock_; }

private:
    void PlaceAsOwnWindow(int width, int height);
    /** Paints the newly shown window at once. */
    void PaintFirstFrameNow();

    std::unique_ptr<ScalableWrapperComponent> wrapper_;
    std::unique_ptr<orx::LuaComponent> editorComponent_;
    lua_State* luaState_ = nullptr;
    orx::MutexHandle luaLock_ = nullptr;
    /** JUCE's desktop style flags of the wrapper inside a host window, kept for re-attaching. */
    int embeddedStyleFlags_ = 0;
};

/** Makes an editor window host. The first one of the process starts JUCE's GUI support (nothing happens when it
    already runs, as in the standalone program). The editor component runs the scripts: call it with the Lua lock
    held. Bit 0 of `keyFlag` lets the window take key presses. With a null `parentWindow` the editor becomes its
    own titled window, centred on the display. Script errors never fail it: the component handles them. */
OrxGUIImp* CreateOrxGUIImp(const std::string& supportScriptPath, const orx::HostText& hostText, lua_State* L,
                           orx::MutexHandle lock, int width, int height, float scale, unsigned keyFlag,
                           void* parentWindow);

/** Destroys an editor window host; the last one of the process resets JUCE's default look-and-feel and stops its
    GUI support. Null, or a host without an editor component, does nothing.

    While a script runs a modal loop for the editor component, destroying it would free the component under that
    loop. The loop is then asked to end (result 0) and the destruction is posted to the message loop, where it
    waits until the loop has unwound. */
void ReleaseOrxGUIImp(OrxGUIImp* host);

/** How many deferred releases have not run yet. An owner that frees the Lua state next waits (pumping the message
    loop) until this is 0. */
int GetPendingOrxGUIImpReleases() noexcept;

/** How many editor window hosts are alive in the process, across all plug-in instances. */
int GetGUIReferenceCount() noexcept;

/** The display's scale: the primary display's scale factor, 1.0 without a display. */
float GetSystemDPIScale();

/** Sets JUCE's global scale for all windows; an equal value does nothing. */
void SetGlobalGUIScale(float scale);
