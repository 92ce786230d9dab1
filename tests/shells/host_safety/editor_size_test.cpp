// The size a plug-in reports for its editor is the size its window takes: a host sizes the window it holds the
// editor in from the report, before the editor opens and after, and a report larger than the editor leaves a strip
// of the host's window uncovered, a smaller one cuts the editor off. (The framework takes no desktop scale in a
// plug-in, whatever the desktop publishes, so the editor's size is the scripts' alone here.)

#include "child_window.h"
#include "hosted_plug_ins.h"
#include "report_sessions.h"

#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

namespace host_safety_test
{
namespace
{

class EditorSize : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override { kx4::testing::IgnoreXErrors(); }
};

TEST_P(EditorSize, TheReportedSizeIsTheSizeOfTheEditorsWindow)
{
    const PlugIn& plugIn = GetParam();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";

    auto session = MakeSession(plugIn);
    ASSERT_TRUE(session->Create());
    session->Resume();
    ASSERT_TRUE(session->OpenEditor()); // into a window of the size reported before the open
    session->Settle(800);

    XWindowAttributes host{};
    ASSERT_NE(XGetWindowAttributes(display, session->EditorWindow(), &host), 0);
    int width = 0, height = 0;
    ASSERT_TRUE(ChildWindowSize(display, session->EditorWindow(), width, height));
    int reportedWidth = 0, reportedHeight = 0;
    ASSERT_TRUE(session->ReportedSize(reportedWidth, reportedHeight));
    std::printf("%s: reported before the open %dx%d, after %dx%d; the editor's window %dx%d\n", plugIn.name, host.width,
                host.height, reportedWidth, reportedHeight, width, height);
    EXPECT_EQ(host.width, width);
    EXPECT_EQ(host.height, height);
    EXPECT_EQ(reportedWidth, width);
    EXPECT_EQ(reportedHeight, height);
    session->Close();
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, EditorSize, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
