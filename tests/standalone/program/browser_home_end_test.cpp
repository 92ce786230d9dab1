// Home and End in the patch browser, with and without a window manager: the list starts with the Factory heading,
// which cannot be selected, yet Home after a click on a patch of one's own selects the first factory patch, with the
// heading in sight; End selects the last patch, the list scrolled to its end.

#include "patch_menu_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace standalone_test
{
namespace
{

class BrowserHomeAndEnd : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BrowserHomeAndEnd, SelectTheFirstFactoryPatchAndTheLastRow)
{
    WriteDrones();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    orx::TreeView* view = TreeViewIn(*browser);
    ASSERT_NE(view, nullptr);
    const int bottom = view->getContentComponent()->getHeight() - view->getViewport()->getViewHeight();
    ASSERT_GT(bottom, 0) << "the list should scroll";
    const auto selected = [&] { return SelectedText(*view); };
    ASSERT_TRUE(ClickRow(*view, "Drone 02")) << "the click selected " << selected();

    struct Step
    {
        KeySym key;
        const char* selected;
        int scrollY;
    };
    const Step steps[] = {
        {XK_End, "Drone 25", bottom},
        {XK_Home, "Init", 0},
        {XK_End, "Drone 25", bottom},
    };
    for (const Step& step : steps)
    {
        const std::string key = step.key == XK_Home ? "home" : "end";
        x_.Key(step.key, pumpFor_);
        EXPECT_TRUE(pumpUntil([&] { return selected() == step.selected && view->getScrollY() == step.scrollY; },
                              3000))
            << key << " selected " << selected() << " scrolled to " << view->getScrollY() << "; expected "
            << step.selected << " at " << step.scrollY;
        pump(200);
        kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *browser)),
                                     "standalone/patch_browser_" + key + (GetParam() ? "_managed" : "_bare") + ".png");
    }
    RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, BrowserHomeAndEnd, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
