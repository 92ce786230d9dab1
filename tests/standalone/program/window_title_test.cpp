// The program window's title names the patch, as the X server has it (what a task bar, a window list and the
// window manager's title bar show), bare and under a window manager: "Zed — Voltarium KX-4", and with a "*" in front
// while the patch has unsaved changes, following the top bar's mark as the patch opens, changes, is saved, renamed
// in the top bar and saved again.

#include "patch_menu_fixture.h"

#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace standalone_test
{
namespace
{

using kx4::testing::SaveScreenshot;

class WindowTitle : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    // The program types in the desktop's character type (desktop_input.h), in which the X library writes the title
    // as UTF-8; this process otherwise has "C", in which it drops the dash.
    WindowTitle() : oldType_(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    ~WindowTitle() override { std::setlocale(LC_CTYPE, oldType_.c_str()); }

    /** The window's name as the server has it (UTF-8), or "(none)". */
    std::string ServerTitle()
    {
        XTextProperty name{};
        const auto id = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window_->getPeer()->getNativeHandle()));
        if (XGetWMName(x_.get(), id, &name) == 0 || name.value == nullptr)
            return "(none)";
        const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
        XFree(name.value);
        return text;
    }

    /** Waits for the title to become `expected` (its patch part; the program's name follows); the title then. */
    std::string TitleBecomes(const std::string& patch)
    {
        const std::string expected = patch + " \xE2\x80\x94 Voltarium KX-4";
        pumpUntil([&] { return ServerTitle() == expected; }, 3000);
        return ServerTitle();
    }

    std::string Lua(const std::string& chunk) { return RunLua(*editor_, chunk); }

    std::string oldType_;

    /** Ctrl+S with the pointer resting over the rack, as a hand types it. */
    void CtrlS()
    {
        const juce::Rectangle<int> rack = OnScreen(x_, *editor_);
        hand_.MoveTo({rack.getCentreX(), rack.getY() + rack.getHeight() / 3});
        EXPECT_TRUE(pumpUntil([&] { return editor_->hasKeyboardFocus(true); }, 5000)) << "the editor has no keys";
        hand_.Key(XK_s, true);
    }
};

TEST_P(WindowTitle, NamesThePatchAndMarksItWhileUnsaved)
{
    Start(GetParam(), false);
    ASSERT_NE(editor_, nullptr);
    EXPECT_EQ(TitleBecomes("Init"), "Init \xE2\x80\x94 Voltarium KX-4");

    const juce::File patches = data_.getChildFile("Orrexa/Voltarium KX-4/Patches");
    ASSERT_TRUE(patches.createDirectory());
    const juce::File zed = patches.getChildFile("Zed.llon");
    ASSERT_TRUE(zed.replaceWithText(
        Lua("local s = package.loaded.app.session\n"
            "return require('patch_entry').add(s.engineText(), { name = 'Zed', cableLevel = 255 })"),
        false, false, nullptr));
    Lua("package.loaded.app.commands:openFile([[" + zed.getFullPathName().toStdString() + "]])");
    EXPECT_EQ(TitleBecomes("Zed"), "Zed \xE2\x80\x94 Voltarium KX-4");

    Lua("package.loaded.app.session.setCableLevel(100)");
    EXPECT_EQ(TitleBecomes("*Zed"), "*Zed \xE2\x80\x94 Voltarium KX-4");
    EXPECT_EQ(Lua("return tostring(package.loaded.app.topBar.modified)"), "true");
    pump(300);
    // Under a window manager, its title bar above the window.
    const juce::Rectangle<int> top = OnScreen(x_, *window_).withHeight(60);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(top.withTrimmedTop(GetParam() ? -30 : 0)),
                   std::string("standalone/window_title_unsaved_") + (GetParam() ? "managed" : "bare") + ".png");

    CtrlS();
    EXPECT_EQ(TitleBecomes("Zed"), "Zed \xE2\x80\x94 Voltarium KX-4");
    EXPECT_TRUE(zed.loadFileAsString().contains("cableLevel=100,"));

    // Renamed in the top bar: the new name, unsaved until Ctrl+S moves the file to it.
    const juce::Rectangle<int> name =
        Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).name");
    Click(OnScreen(x_, *editor_).getPosition() + name.getCentre());
    ASSERT_TRUE(pumpUntil(
        [] { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr; },
        3000));
    pump(200);
    hand_.Key(XK_y, false, true);
    hand_.Type("od");
    hand_.Key(XK_Return);
    EXPECT_EQ(TitleBecomes("*Yod"), "*Yod \xE2\x80\x94 Voltarium KX-4");
    CtrlS();
    EXPECT_EQ(TitleBecomes("Yod"), "Yod \xE2\x80\x94 Voltarium KX-4");
    EXPECT_TRUE(patches.getChildFile("Yod.llon").existsAsFile());
    pump(300);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(top.withTrimmedTop(GetParam() ? -30 : 0)),
                   std::string("standalone/window_title_saved_") + (GetParam() ? "managed" : "bare") + ".png");
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowTitle, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
