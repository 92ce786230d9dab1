// A session whose X resources ask for 192 dpi: the program, started without a desktop scale of JUCE's own, opens
// its window and the engine's editor at twice the size in pixels.

#include "standalone_fixture.h"

#include "standalone/system_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace standalone_test
{
namespace
{

/** Replaces the root window's resource text for its lifetime (the X server's, shared by every client). */
class ScopedXResources
{
public:
    explicit ScopedXResources(const std::string& text) : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        if (const char* old = XResourceManagerString(display_))
            old_ = old;
        set(text);
    }
    ~ScopedXResources()
    {
        if (display_ == nullptr)
            return;
        if (old_.empty())
            XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
        else
            set(old_);
        XSync(display_, False);
        XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    /** The window's width in the server's pixels. */
    int physicalWidth(void* window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, reinterpret_cast<Window>(window), &attributes);
        return attributes.width;
    }

private:
    void set(const std::string& text)
    {
        XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(display_, False);
    }

    Display* display_;
    std::string old_;
};

class StandaloneSystemScale : public StandaloneFixture
{
protected:
    StandaloneSystemScale() : StandaloneFixture(0), noAutostart("JACK_NO_START_SERVER", "1") {}
    ~StandaloneSystemScale() override { juce::Desktop::getInstance().setGlobalScaleFactor(1.0f); }

    ScopedEnvironment noAutostart;
};

TEST_F(StandaloneSystemScale, TheXftResolutionScalesTheWindowsFromTheStart)
{
    ScopedXResources resources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ASSERT_TRUE(resources.ok());
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    if (display->scale != 1.0)
        GTEST_SKIP() << "this display is scaled by the desktop already";

    orx::honourSystemDpiScale();
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 2.0f);

    ASSERT_TRUE(orx::writeFileAtomically(settingsFile(), R"({"version": "0.0.1", "midi": {},
        "audio": {"audio_device": "Offline", "audio_output": "Offline", "sampling_rate": 0, "buffer_size": 0}})"));
    auto window = openWindow();
    pump(300);
    ASSERT_NE(window->getPeer(), nullptr);
    EXPECT_EQ(resources.physicalWidth(window->getPeer()->getNativeHandle()), 2 * window->getWidth());

    // The engine's editor is a window of its own inside the main one: scaled the same.
    juce::Component* editor = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Component* candidate = juce::Desktop::getInstance().getComponent(i); candidate != window.get())
            editor = candidate;
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getPeer(), nullptr);
    EXPECT_EQ(resources.physicalWidth(editor->getPeer()->getNativeHandle()), 2 * editor->getWidth());
    EXPECT_EQ(editor->getWidth(), window->getContent().getWidth());
    window.reset();
}

} // namespace
} // namespace standalone_test
