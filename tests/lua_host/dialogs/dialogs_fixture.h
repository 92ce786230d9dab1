#pragma once

// A state with its editor component on the screen, and a hand on the mouse and keyboard: clicks, drags and key
// presses go through the X server's test extension, so the windows receive them exactly as a person's.
//
// The scripts' windows run nested loops, so a test cannot act after starting one: it lines up its steps first
// (When), and a timer running inside the loop takes each step once its window is on the screen.

#include "core/base_services.h"
#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/dialogs/lua_dialog_window.h"
#include "lua_host/gui/dialogs/temp_dialog_window.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "resources/data_files/font_factory.h"
#include "support/component_search.h"
#include "support/lua_chunks.h"
#include "support/screenshot.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's event names clash with the framework's: only the key symbols and XTest calls are used below.
#undef KeyPress
#undef KeyRelease

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace dialogs_test
{

/** The test's own connection to the X server: where the pointer goes, which buttons and keys go down. */
class XHand
{
public:
    XHand() : display_(XOpenDisplay(nullptr)) {}
    ~XHand()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    XHand(const XHand&) = delete;
    XHand& operator=(const XHand&) = delete;

    bool IsThere() const { return display_ != nullptr; }

    void MoveTo(juce::Point<int> screen) const
    {
        XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
        XFlush(display_);
    }
    void Button(bool down) const
    {
        XTestFakeButtonEvent(display_, Button1, down ? True : False, CurrentTime);
        XFlush(display_);
    }
    void Click(juce::Point<int> screen) const
    {
        MoveTo(screen);
        Button(true);
        Button(false);
    }
    /** Presses and releases the key, with Control or Shift held when asked. */
    void Key(KeySym symbol, bool control = false, bool shift = false) const
    {
        const auto code = [this](KeySym s) { return XKeysymToKeycode(display_, s); };
        if (control)
            XTestFakeKeyEvent(display_, code(XK_Control_L), True, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, code(XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(display_, code(symbol), True, CurrentTime);
        XTestFakeKeyEvent(display_, code(symbol), False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, code(XK_Shift_L), False, CurrentTime);
        if (control)
            XTestFakeKeyEvent(display_, code(XK_Control_L), False, CurrentTime);
        XFlush(display_);
    }
    /** Types lower-case letters, digits and dots. */
    void Type(const std::string& text) const
    {
        for (const char c : text)
            Key(c == '.' ? XK_period : static_cast<KeySym>(c));
    }

    /** Whether the server shows the window mapped where the framework placed it. The framework's own connection
        maps and moves its windows asynchronously, and an event sent before the server has done so lands on
        whatever it still shows there. */
    bool Shows(juce::Component& window) const
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;
        const auto id = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, id, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, id, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return juce::Point<int>(x, y) == window.getScreenPosition();
    }

    /** What the screen shows in that area now. */
    juce::Image Capture(juce::Rectangle<int> area) const
    {
        juce::Image shot(juce::Image::RGB, std::max(area.getWidth(), 1), std::max(area.getHeight(), 1), true);
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), area.getX(), area.getY(),
                      static_cast<unsigned>(shot.getWidth()), static_cast<unsigned>(shot.getHeight()), AllPlanes, ZPixmap);
        if (image == nullptr)
            return shot;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(0xFF000000u | XGetPixel(image, x, y))));
        XDestroyImage(image);
        return shot;
    }

private:
    Display* display_;
};

/** Steps a test lines up before it starts a nested loop; each runs once its condition has held for a little
    while and the server shows the modal window it acts on, in order, from the message loop. A window still there
    long after it appeared has lost the input meant for it: the test fails and the window is closed, so that the
    nested loop returns instead of waiting for ever. */
class Steps final : private juce::Timer
{
public:
    explicit Steps(const XHand& hand) : hand_(hand) { startTimer(30); }
    ~Steps() override { stopTimer(); }

    void When(std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({std::move(ready), std::move(act), 0});
    }
    bool AllTaken() const { return steps_.empty(); }

private:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
        int heldTicks;
    };

    static constexpr int kHeldTicks = 6;
    static constexpr juce::uint32 kModalMilliseconds = 20000;

    void timerCallback() override
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal != seen_.getComponent())
        {
            seen_ = modal;
            seenAt_ = juce::Time::getMillisecondCounter();
        }
        else if (modal != nullptr && juce::Time::getMillisecondCounter() - seenAt_ > kModalMilliseconds)
        {
            ADD_FAILURE() << "a modal window stayed open for " << kModalMilliseconds << " ms: its step was lost";
            seen_ = nullptr;
            modal->exitModalState(0);
            return;
        }
        if (steps_.empty())
            return;
        Step& step = steps_.front();
        const bool shown = modal == nullptr || hand_.Shows(*modal->getTopLevelComponent());
        step.heldTicks = step.ready() && shown ? step.heldTicks + 1 : 0;
        if (step.heldTicks < kHeldTicks)
            return;
        auto act = std::move(step.act);
        steps_.pop_front();
        act();
    }

    const XHand& hand_;
    std::deque<Step> steps_;
    juce::Component::SafePointer<juce::Component> seen_;
    juce::uint32 seenAt_ = 0;
};

/** The top modal component when it is of that type and on the screen. */
template <typename Window>
Window* ShowingModal()
{
    auto* modal = dynamic_cast<Window*>(juce::Component::getCurrentlyModalComponent());
    return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr ? modal : nullptr;
}

/** The name field of the file chooser on the screen (a Save dialog's), or null while none shows. */
inline juce::TextEditor* ShowingFileNameField()
{
    auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
    return dialog != nullptr ? kx4::testing::FindComponent<juce::TextEditor>(*dialog) : nullptr;
}

/** The first button in `parent` with that text, or null. */
inline juce::Button* FindButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = FindButton(*child, text))
            return found;
    }
    return nullptr;
}

inline juce::Point<int> ScreenCentre(juce::Component& component)
{
    return component.getScreenBounds().getCentre();
}

class DialogsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (!hand.IsThere())
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_NE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
        FontFactory::SetFontPath(VOLTARIUM_TEST_FONT_FOLDER);
        lock = orx::MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
        editor = std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, 480, 320, 1.0f, L, false, lock);
        Run(R"(
            callbacks = {}
            function callbacks.onPaint(x, y, w, h)
              local list = { 1250, 0, 0, 480, 320, 0x1E2022FF, 1250, 0, 0, 480, 28, 0x3B3D3EFF }
              list.n = #list
              return list
            end)");
        editor->addToDesktop(0);
        editor->setTopLeftPosition(120, 90);
        editor->setVisible(true);
        Pump(200);
    }

    void TearDown() override
    {
        if (L == nullptr)
            return;
        editor.reset();
        Pump(50);
        CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    static void Pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    /** Runs the chunk; "" on success, else the error message. */
    std::string Run(const std::string& code) { return kx4::testing::RunLuaChunk(L, code); }

    /** The results of an expression list, each through tostring, joined by spaces; "error: " and the message (its
        chunk position cut off) when it raises. */
    std::string Eval(const std::string& code) { return kx4::testing::EvalLuaChunk(L, code); }

    /** A dialog script, in the global DIALOG; like every script it makes its own `callbacks` table. */
    void SetDialog(const std::string& script) { SetGlobal("DIALOG", "callbacks = callbacks or {}\n" + script); }

    void SetGlobal(const char* name, const std::string& text)
    {
        lua_pushlstring(L, text.data(), text.size());
        lua_setglobal(L, name);
    }

    /** Saves what the screen shows of the component (with a margin for its shadow) as screenshots/dialogs/<name>. */
    void Shoot(juce::Component& window, const char* name, int margin = 0)
    {
        Pump(100);
        const auto area = window.getScreenBounds().expanded(margin);
        kx4::testing::SaveScreenshot(hand.Capture(area), juce::String("dialogs/") + name);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XHand hand;
    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<orx::LuaComponent> editor;
    Steps steps{hand};
};

} // namespace dialogs_test
