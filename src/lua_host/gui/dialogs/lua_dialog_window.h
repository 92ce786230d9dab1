#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_host/gui/dialogs/lua_component_modal_state.h"

namespace orx
{

class LuaComponent;

/** The window of `platformGUI.createModalWindow`: a modal framework dialog window around a Lua component of the
    same state, which it shows but does not own.

    The window's end reaches the scripts once, through its modal state: with the result of
    `platformGUI.closeModalWindow`, or −1 for the close button and for any other end (the framework cancelling it,
    the editor going). The content never outlives the window by more than one message: the close button and the
    destructor hand it to the message loop for deletion (at once when no script is running in it). If the content
    goes first, the scripts hear −1 then and the window calls nothing afterwards. Message thread only. */
class LuaDialogWindow final : public juce::DialogWindow, private juce::ComponentListener, private juce::Timer
{
public:
    LuaDialogWindow(const juce::String& title, std::unique_ptr<LuaComponentModalState> modalState);
    ~LuaDialogWindow() override;

    /** Shows `content` inside the window, which follows its size. */
    void SetLuaContent(LuaComponent* content);
    /** The content still shown, or null. */
    LuaComponent* GetLuaContent() const noexcept { return content_; }
    /** Forgets the content without deleting it (the caller deletes it). */
    void ReleaseLuaContent();

    /** Calls the result handler with `result` (only the first call counts). */
    void FireResult(int result);

    /** Ends the window while a mouse button is down, `closed` (its content or a component in it) being deleted by
        the caller: the result handler with `result` and the content let go now, the window deleted once the
        framework has seen the button come up (after a second at most). Until then it shows what the content
        showed. */
    void DeleteAfterTheRelease(int result, LuaComponent* closed);

    void closeButtonPressed() override;
    /** The window passes the keyboard focus on to its component. */
    void focusGained(FocusChangeType) override;

    /** Deletes every modal LuaDialogWindow now (each tells its scripts −1). */
    static void DeleteAllModal();

    /** The nearest LuaDialogWindow that holds `component`, or null. */
    static LuaDialogWindow* Enclosing(juce::Component& component);

private:
    void componentBeingDeleted(juce::Component& component) override;
    void timerCallback() override;
    /** Forgets the content and deletes it from the message loop, once no script runs in it. */
    void DeleteContentSoon();

    std::unique_ptr<LuaComponentModalState> modalState_;
    LuaComponent* content_ = nullptr;
    juce::uint32 releaseWaitStart_ = 0;
};

/** Deletes a Lua component now when none of its state's scripts is running, else from the message loop (where it
    waits no longer than it takes for the component to be free of script calls); a component destroyed meanwhile
    is left alone. */
void DeleteLuaComponentWhenFree(LuaComponent* component);

} // namespace orx
