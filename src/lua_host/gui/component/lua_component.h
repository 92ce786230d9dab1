#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include "core/base_services.h"
#include "lua_host/gui/component/big_hack_for_carbon.h"
#include "lua_host/gui/component/script_made_components.h"
#include "lua_host/gui/component/text_field_slots.h"
#include "lua_host/gui/component/timer_schedule.h"
#include "lua_host/state/host_text.h"

namespace orx
{

/** A component whose painting, mouse, keyboard, focus, resize and timer events are handled by the functions of the
    global table `callbacks` in a Lua state. It is the editor of every plug-in instance, the content of the modal
    windows and raw components the scripts create on the same state, and of the dialogs that run on a state of
    their own.

    The first non-raw component made on a state sets the state up for the editor: it becomes the state's main
    component, registers `platformGUI` and the other GUI classes, and runs the timer that serves
    `callbacks.onTimer`. Later components on that state register nothing and run no timer of their own.

    Threads: everything runs on the message thread, and every script call holds the component's Lua lock (a
    recursive mutex shared with the instance's other threads). A caller that needs JUCE's message lock takes it
    before the Lua lock, never while holding it; the component itself never takes the message lock. A Lua error
    in a callback never leaves the component: it is printed or dropped and the event counts as not handled. */
class LuaComponent : public juce::Component, public juce::FileDragAndDropTarget, public juce::Timer
{
public:
    /** Runs `function(argument)` once; see SetPendingRelease. */
    struct PendingRelease
    {
        void (*function)(void* argument) = nullptr;
        void* argument = nullptr;

        explicit operator bool() const noexcept { return function != nullptr; }
    };

    /** Makes a component on `L`, or on a new state of its own when `L` is null.

        With a state, the lock is `lock`, else the one stored in the state; with no state, the component makes its
        own lock (a given one is refused with a message on the error stream). A raw component must be given a
        state; it only joins the state and reports itself through `callbacks.onComponentCreated`.

        Otherwise the component takes `width` × `height` (200 for a value ≤ 0) as its logical size and `scale` as
        its scale factor, asks `callbacks.getInitialWindowSize` and `callbacks.getScaleFactor` when a size is 0,
        runs `startChunk`, and, when it is the state's first, sets the state up as described above. Its own state
        is set up with `supportScriptPath` and `hostText` first. Script errors on the way are dropped. Each text
        pointer may be null. */
    LuaComponent(const char* supportScriptPath, const HostText* hostText, const char* startChunk, std::int32_t width,
                 std::int32_t height, float scale, lua_State* L, bool raw, MutexHandle lock);

    /** Tells the scripts (`callbacks.onComponentDeleted`, and for the main component `kx4CloseModalWindows`,
        `willCloseGUI`), deletes the components its scripts made, closes a state of its own (after
        `callbacks.willClose`), clears the registry entries that name it and marks its address deleted. */
    ~LuaComponent() override;

    LuaComponent(const LuaComponent&) = delete;
    LuaComponent& operator=(const LuaComponent&) = delete;

    //==================================================================================================================
    // Components of a state

    /** The component that answers for `L`: the registry's current component, else its main component. When there
        is none: null, or with `required` the Lua error "No GUI is associated to this Lua state." (call it only from
        inside a Lua function then). */
    static LuaComponent* FromLuaState(lua_State* L, bool required);

    /** True when a Lua component lives at `address` now. A reference the scripts hand back is usable only then. */
    static bool IsLiveComponent(const void* address);

    /** True when a Lua component was destroyed at `address` and none has been made there since. */
    static bool IsDeletedComponent(const void* address);

    /** True once a component set up a state whose global `plugInFormat` is "AU". */
    static bool IsAUHostFormat();

    /** Under the Lua lock, calls `callbacks.kx4CloseModalWindows()`; a missing function or an error is skipped. */
    void CloseModalWindows();

    lua_State* GetLuaState() const noexcept { return luaState_; }
    MutexHandle GetLuaLock() const noexcept { return luaLock_; }
    bool OwnsLuaState() const noexcept { return ownsState_; }
    /** The texts the component was made with; dialogs and raw components made for it copy them. */
    const std::string& GetSupportScriptPath() const noexcept { return supportScriptPath_; }
    const HostText& GetHostText() const noexcept { return hostText_; }
    /** Takes over the parent's texts: a raw component keeps none of its own. */
    void CopyScriptTextsFrom(const LuaComponent& parent)
    {
        supportScriptPath_ = parent.supportScriptPath_;
        hostText_ = parent.hostText_;
    }

    /** True while a mouse, key or timer event of this component is being dispatched. */
    bool IsInEvent() const noexcept { return inEvent_; }

    /** The error message of the start chunk given at construction; empty when it ran (or there was none). */
    const std::string& GetStartChunkError() const noexcept { return startChunkError_; }

    /** True while any component of this component's state is inside a script call: a nested message loop that a
        script runs keeps it true until the loop has unwound. */
    bool IsStateInScriptCall() const;

    //==================================================================================================================
    // Size and scale

    /** The component's size in its own unscaled pixels; it occupies logical size × scale factor of its parent. */
    float GetLogicalWidth() const noexcept { return logicalWidth_; }
    float GetLogicalHeight() const noexcept { return logicalHeight_; }
    float GetScaleFactor() const noexcept { return scaleFactor_; }
    /** Sets the scale factor and gives the component a uniform scale transform by it. */
    void SetScaleFactor(float scale);

    /** The limits `platformGUI.setComponentSize` and the resize corner keep the size in. */
    juce::ComponentBoundsConstrainer& GetSizeConstrainer() noexcept { return sizeConstrainer_; }
    /** The corner that resizes the component within the constrainer's limits; made hidden and unparented. */
    juce::ResizableCornerComponent& GetResizeCorner() noexcept { return *resizeCorner_; }
    /** Shows the resize corner as a 20 × 20 child kept in front at the bottom right, or removes it. */
    void SetResizeCornerShown(bool shown);
    /** Asks the next timer tick to shrink the component to fit its display. */
    void RequestFitToScreen() noexcept { fitToScreenRequested_ = true; }
    bool IsFitToScreenRequested() const noexcept { return fitToScreenRequested_; }

    //==================================================================================================================
    // Timer

    /** Milliseconds between `callbacks.onTimer` calls; ≤ 0 means none. */
    double GetTimerInterval() const noexcept { return timerSchedule_.Interval(); }
    /** Sets the interval, drops the accumulated lag and counts the next interval from now. */
    void SetTimerInterval(double milliseconds);
    const TimerSchedule& GetTimerSchedule() const noexcept { return timerSchedule_; }
    /** The millisecond clock the timer reads: the framework's high-resolution counter unless replaced (tests
        drive the timer with a clock of their own). */
    using Clock = double (*)();
    void SetClock(Clock clock) noexcept { clock_ = clock; }

    //==================================================================================================================
    // Repaint observer

    /** Hears of every region the scripts repaint; the editor window host for the editor, null otherwise. */
    BigHackForCarbon* GetRepaintObserver() const noexcept { return repaintObserver_; }
    void SetRepaintObserver(BigHackForCarbon* observer) noexcept { repaintObserver_ = observer; }

    //==================================================================================================================
    // Mouse

    /** The mouse event being dispatched to the scripts; null outside a mouse dispatch. */
    const juce::MouseEvent* GetCurrentMouseEvent() const noexcept { return currentMouseEvent_; }
    /** Screen position of the latest mouse event dispatched to the scripts. */
    juce::Point<int> GetLastMouseScreenPosition() const noexcept { return lastMouseScreenPosition_; }

    /** Set while a drag moves the mouse without screen limits; cleared at the release. */
    bool IsUnboundedDrag() const noexcept { return unboundedDrag_; }
    void SetUnboundedDrag(bool unbounded) noexcept { unboundedDrag_ = unbounded; }
    /** Where the cursor reappears after an unbounded drag, relative to the press position; (−1, −1) until a
        drag sets it. */
    juce::Point<int> GetCursorReturnOffset() const noexcept { return cursorReturnOffset_; }
    void SetCursorReturnOffset(juce::Point<int> offset) noexcept { cursorReturnOffset_ = offset; }

    /** A component that receives this component's drags and releases instead of the scripts; null normally. */
    juce::Component* GetDragTarget() const noexcept { return dragTarget_.getComponent(); }
    void SetDragTarget(juce::Component* target) noexcept { dragTarget_ = target; }

    //==================================================================================================================
    // Modal dialogs and deferred release

    /** The dialog window running modally on behalf of this component; null otherwise. No `callbacks.onTimer`
        call is made while one is set. */
    juce::DialogWindow* GetModalWindow() const noexcept { return modalWindow_; }
    void SetModalWindow(juce::DialogWindow* window) noexcept { modalWindow_ = window; }

    /** Hands over the release of this component (and whatever owns it) for later: it runs from the message loop,
        never from inside the caller, and only once no component of the state is inside a script call, so that a
        nested loop a script runs never loses its component, state or lock under it. While the release is pending
        the component's destruction skips `callbacks.willClose`. */
    void SetPendingRelease(PendingRelease release);
    PendingRelease GetPendingRelease() const noexcept { return pendingRelease_; }

    //==================================================================================================================
    // Bitmaps, text fields and components the platformGUI functions keep with the component

    /** What the scripts made while running for this component; deleted with it. */
    ScriptMadeComponents& GetScriptMadeComponents() noexcept { return scriptMade_; }

    /** Images the scripts may draw into for this component; not owned. */
    std::set<juce::Image*>& GetEditableBitmaps() noexcept { return editableBitmaps_; }
    SingleLineTextFieldSlot& GetSingleLineTextField() noexcept { return singleLineField_; }
    MultiLineTextFieldSlot& GetMultiLineTextField() noexcept { return multiLineField_; }

    //==================================================================================================================
    // Events (dispatched to `callbacks`)

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override {}
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool) override { return false; }
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;
    void timerCallback() override;

    // Files are never accepted.
    bool isInterestedInFileDrag(const juce::StringArray&) override { return false; }
    void fileDragEnter(const juce::StringArray&, int, int) override {}
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray&) override {}
    void filesDropped(const juce::StringArray&, int, int) override {}

    /** One entry of the component into its scripts (script_call.h): holds the Lua lock, sets the current
        component and counts the call, so that nothing frees the state under it. Also used by the text fields. */
    class ScriptCall;

private:
    enum class MouseKind
    {
        moveOrDrag,
        pressOrRelease,
        wheel
    };

    void InitialiseStateForEditor();
    void AskScriptsForInitialSize();
    bool DispatchMouse(const char* function, const juce::MouseEvent& e, MouseKind kind,
                       const juce::MouseWheelDetails* wheel = nullptr);
    void CallOptionalNoArguments(const char* function, bool printErrors);
    void ReturnCursorAfterUnboundedDrag();
    void FitToScreen();
    void ServeTimerCalls();
    void EndOfScriptCall();
    void PostPendingRelease();
    double Now() const { return clock_ != nullptr ? clock_() : juce::Time::getMillisecondCounterHiRes(); }

    juce::Point<int> cursorReturnOffset_{-1, -1};
    lua_State* luaState_ = nullptr;
    bool ownsState_ = false;
    std::set<juce::Image*> editableBitmaps_;
    juce::Point<int> lastMouseScreenPosition_;
    bool fitToScreenRequested_ = false;
    juce::ComponentBoundsConstrainer sizeConstrainer_;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner_;
    TimerSchedule timerSchedule_;
    float wheelMultiplier_ = 0.0f;
    MultiLineTextFieldSlot multiLineField_;
    SingleLineTextFieldSlot singleLineField_;
    BigHackForCarbon* repaintObserver_ = nullptr;
    const juce::MouseEvent* currentMouseEvent_ = nullptr;
    juce::Component::SafePointer<juce::Component> dragTarget_;
    MutexHandle luaLock_ = nullptr;
    juce::DialogWindow* modalWindow_ = nullptr;
    PendingRelease pendingRelease_;
    bool pendingReleasePosted_ = false;
    bool unboundedDrag_ = false;
    std::string supportScriptPath_;
    HostText hostText_;
    bool inEvent_ = false;
    float scaleFactor_ = 1.0f;
    float logicalWidth_ = 0.0f;
    float logicalHeight_ = 0.0f;
    bool inTimer_ = false;
    int scriptCallDepth_ = 0;
    Clock clock_ = nullptr;
    std::string startChunkError_;
    ScriptMadeComponents scriptMade_;
};

} // namespace orx
