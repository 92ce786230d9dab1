// A host resizing the window it holds the editor in: the editor's own window follows, the size the plug-in reports
// is the new one, and the plug-in does not ask the host back for the size it was given.

#include "child_window.h"
#include "hosted_plug_ins.h"
#include "report_sessions.h"

#include "support/screenshot.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <utility>

namespace host_safety_test
{
namespace
{

/** Saves what the window shows now, for a person to look at. */
void ShootWindow(Display* display, ::Window window, const std::string& name)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return;
    juce::Image shot(juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            shot.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(XGetPixel(image, x, y) | 0xFF000000u)));
    XDestroyImage(image);
    kx4::testing::SaveScreenshot(shot, name);
}

class EditorResize : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override { kx4::testing::IgnoreXErrors(); }
};

TEST_P(EditorResize, TheEditorFollowsTheHostsWindowAndReportsItsNewSize)
{
    const PlugIn& plugIn = GetParam();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";

    auto session = MakeSession(plugIn);
    ASSERT_TRUE(session->Create());
    ASSERT_TRUE(session->OpenEditor());
    session->Settle(500);
    int width = 0, height = 0;
    ASSERT_TRUE(session->ReportedSize(width, height));
    const int asked = session->sizeRequests;

    const std::pair<int, int> sizes[] = {{width - 300, height - 200}, {width + 60, height + 40}, {width, height}};
    for (const auto& [newWidth, newHeight] : sizes)
    {
        const std::pair<int, int> given = session->ResizeByHost(newWidth, newHeight);
        EXPECT_EQ(given, std::make_pair(newWidth, newHeight)); // never below the editor's smallest size
        session->Settle(300);
        int reportedWidth = 0, reportedHeight = 0;
        ASSERT_TRUE(session->ReportedSize(reportedWidth, reportedHeight));
        EXPECT_EQ(std::make_pair(reportedWidth, reportedHeight), given) << plugIn.name;
        EXPECT_EQ(ChildWindowSize(display, session->EditorWindow()), given) << plugIn.name;
        if (newWidth < width)
            ShootWindow(display, session->EditorWindow(),
                                      std::string("host_safety/editor_resized_") + plugIn.name + ".png");
    }
    EXPECT_EQ(session->sizeRequests, asked); // the host's own size is not asked back
    session->Close();
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, EditorResize, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
