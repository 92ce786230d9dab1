#include "standalone/embedded_editor.h"

// Xlib after JUCE: its macros (None, Bool, Status) would break JUCE's headers.
#include <X11/Xlib.h>

namespace orx
{
namespace
{

// The window shows a moment after it is made: tried this often, this many times, after it is made.
constexpr int kTryMilliseconds = 50;
constexpr int kTries = 60;

/** The parent of a native window, 0 when the server does not know it. */
Window parentOf(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

} // namespace

juce::Component* findEmbeddedEditor(juce::Component& window)
{
    juce::ComponentPeer* own = window.getPeer();
    if (own == nullptr)
        return nullptr;
    // A connection of our own: the tree of windows is the server's, whoever asks.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    const auto ownWindow = reinterpret_cast<Window>(own->getNativeHandle());
    juce::Component* found = nullptr;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers() && found == nullptr; ++i)
    {
        juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
        if (peer != own && parentOf(display, reinterpret_cast<Window>(peer->getNativeHandle())) == ownWindow)
            found = &peer->getComponent();
    }
    XCloseDisplay(display);
    return found;
}

EmbeddedEditorFocus::EmbeddedEditorFocus(juce::Component& window) : window_(window), triesLeft_(kTries)
{
    startTimer(kTryMilliseconds);
}

EmbeddedEditorFocus::~EmbeddedEditorFocus()
{
    stopTimer();
}

void EmbeddedEditorFocus::windowGainedFocus()
{
    // Changing the focus from inside the framework's own change of it would have it undo ours.
    juce::Component::SafePointer<juce::Component> window(&window_);
    juce::MessageManager::callAsync([this, window] {
        if (window != nullptr && window->hasKeyboardFocus(false))
            pass();
    });
}

void EmbeddedEditorFocus::timerCallback()
{
    if (pass() || --triesLeft_ <= 0)
        stopTimer();
}

bool EmbeddedEditorFocus::pass()
{
    if (editor_ == nullptr)
        editor_ = findEmbeddedEditor(window_);
    juce::Component* editor = editor_.getComponent();
    if (editor == nullptr || !editor->isShowing() || editor->isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (!editor->hasKeyboardFocus(true))
        editor->grabKeyboardFocus();
    return editor->hasKeyboardFocus(true);
}

} // namespace orx
