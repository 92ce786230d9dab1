// Patch, Save As, New Folder in the program's own window, with and without a window manager, typed as a quick hand
// types: the name typed straight after the click goes into the box, a folder already there is said and the box
// stays, and a new name with Return makes the folder, which the dialog enters and saves the patch into.

#include "patch_menu_fixture.h"

#include "lua_host/gui/dialogs/new_folder_box.h"
#include "support/component_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace standalone_test
{
namespace
{

using dialogs_test::FindButton;
using kx4::testing::FindComponent;
using dialogs_test::ScreenCentre;
using dialogs_test::ShowingModal;

// The Patch menu's Save As, as MenuItem counts the menu's items.
constexpr int kSaveAs = 4;

class NewFolderInSaveAs : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    /** The save dialog when it is on the screen with no box over it. */
    static juce::FileChooserDialogBox* Dialog() { return ShowingModal<juce::FileChooserDialogBox>(); }
    static orx::NewFolderBox* Box() { return ShowingModal<orx::NewFolderBox>(); }

    /** Clicks the dialog's New Folder button and types the name straight after, all before the program has read
        the click. A window manager holds a click on a window until it has given that window the focus, while keys
        go on to the program: the keys are sent once it has passed the click on, as a hand's are. */
    void NewFolderTyped(const std::string& name)
    {
        juce::Button* button = FindButton(*Dialog(), "New Folder");
        ASSERT_NE(button, nullptr);
        Display* display = x_.get();
        const juce::Point<int> at = ScreenCentre(*button);
        XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                            CurrentTime) != GrabSuccess &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        XUngrabPointer(display, CurrentTime);
        x_.Type(name, [](int) {});
    }

    /** Saves what the screen shows of the save dialog as standalone/new_folder_<what>_<desktop>.png. */
    void Shoot(juce::Component& inDialog, const std::string& what)
    {
        juce::Component& dialog = *inDialog.getTopLevelComponent();
        kx4::testing::SaveScreenshot(hand_.Capture(OnScreen(x_, dialog)), "standalone/new_folder_" + what + "_" +
                                                                              (GetParam() ? "managed" : "bare") +
                                                                              ".png");
    }

    dialogs_test::Steps steps_{hand_};
};

TEST_P(NewFolderInSaveAs, ANameTypedAtOnceIsTakenAndReturnMakesTheFolderThePatchIsSavedIn)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const juce::File patches = data_.getChildFile("Orrexa/Voltarium KX-4/Patches");
    ASSERT_TRUE(patches.getChildFile("Basses").createDirectory());
    const juce::File made = patches.getChildFile("Mine 2");
    const auto folders = [&] {
        std::set<std::string> names;
        for (const juce::File& folder : patches.findChildFiles(juce::File::findDirectories, false))
            names.insert(folder.getFileName().toStdString());
        return names;
    };
    std::set<std::string> expectedFolders = folders();
    expectedFolders.insert("Mine 2");

    steps_.When([] { return Dialog() != nullptr; }, [&] { NewFolderTyped("Basses"); });
    steps_.When([] { return Box() != nullptr && Box()->Name() == "Basses"; },
                [&] {
                    Shoot(*Box(), "typed");
                    x_.Key(XK_Return, [](int) {});
                });
    steps_.When([] { return Box() != nullptr && Box()->Reason().isNotEmpty(); },
                [&] {
                    EXPECT_EQ(Box()->Reason().toStdString(), "A folder named \"Basses\" is there already.");
                    Shoot(*Box(), "refused");
                    x_.Key(XK_Escape, [](int) {});
                });
    steps_.When([] { return Dialog() != nullptr; },
                [&] {
                    NewFolderTyped("Mine 2");
                    x_.Key(XK_Return, [](int) {});
                });
    steps_.When([&] {
        auto* browser = Dialog() != nullptr ? FindComponent<juce::FileBrowserComponent>(*Dialog()) : nullptr;
        return browser != nullptr && browser->getRoot() == made;
    },
                [&] { hand_.Click(ScreenCentre(*FindButton(*Dialog(), "Save"))); });

    juce::Component* menu = OpenPatchMenu();
    ASSERT_NE(menu, nullptr) << "no Patch menu";
    juce::Component* saveAs = MenuItem(*menu, kSaveAs);
    ASSERT_NE(saveAs, nullptr);
    Click(OnScreen(x_, *saveAs).getCentre());

    EXPECT_TRUE(pumpUntil([&] { return steps_.AllTaken() && Dialog() == nullptr; }, 30000))
        << "the save dialog's steps were not all taken";
    EXPECT_TRUE(pumpUntil([&] { return made.findChildFiles(juce::File::findFiles, false, "*.llon").size() == 1; },
                          5000))
        << "the patch was not saved into the new folder";
    // The refused name, and keys that went astray, made no folder of their own.
    EXPECT_EQ(folders(), expectedFolders);
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, NewFolderInSaveAs, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
