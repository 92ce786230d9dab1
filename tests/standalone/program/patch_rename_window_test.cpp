// A patch of one's own renamed in the program's window, with real clicks and typed keys, with and without a window
// manager: opened from the browser, renamed in the top bar and saved, it is listed by the browser under its new
// name only, and opens under that name. A name field left as it was renames nothing, a read-only patch file is not
// replaced, and a file another program wrote is not replaced unasked.

#include "patch_menu_fixture.h"

#include "lua_widgets/tree_view/tree_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace standalone_test
{
namespace
{

using kx4::testing::SaveScreenshot;

/** A patch another program wrote into the file of the open patch. */
constexpr const char* kTheirText = "{\n  kx4Editor = {cableLevel=10,name=\"Theirs\",},\n  racks = {},\n}\n";

class RenameInTheWindow : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    /** The texts of the rows the tree shows now. */
    static std::vector<std::string> Rows(orx::TreeView& view)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < view.getNumRowsInTree(); ++i)
            rows.push_back(static_cast<orx::CustomTreeViewItem*>(view.getItemOnRow(i))->GetText().toStdString());
        return rows;
    }

    static bool Lists(orx::TreeView& view, const std::string& text)
    {
        const std::vector<std::string> rows = Rows(view);
        return std::find(rows.begin(), rows.end(), text) != rows.end();
    }

    /** Waits until the window stands still on the screen and, under a window manager, has the focus: the manager
        places and focuses a window a moment after it shows, and a hand aims at a window once it stays put. */
    bool Settled(juce::Component& window)
    {
        juce::Rectangle<int> last;
        return pumpUntil(
            [&] {
                const juce::Rectangle<int> now = OnScreen(x_, window);
                const bool still = now == last;
                last = now;
                return still && (wm_ == nullptr || (window.getPeer() != nullptr && window.getPeer()->isFocused()));
            },
            3000);
    }

    /** Patch, Open..., a click on the row and one on Open: the patch of that name opens. */
    bool OpenFromTheBrowser(const std::string& name)
    {
        juce::DialogWindow* browser = ShowBrowser();
        orx::TreeView* view = browser != nullptr ? TreeViewIn(*browser) : nullptr;
        if (view == nullptr)
        {
            ADD_FAILURE() << "Patch, Open... showed no browser";
            return false;
        }
        EXPECT_TRUE(Settled(*browser)) << "the browser did not settle";
        if (RowWithText(*view, name) == nullptr)
        {
            std::string listed;
            for (const std::string& text : Rows(*view))
                listed += " [" + text + "]";
            ADD_FAILURE() << "the browser does not list " << name << "; it lists" << listed;
            RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
            return false;
        }
        const bool selected = ClickRow(*view, name);
        const juce::Rectangle<int> open = Area(*editor_, "require('patch_browser').controls().open");
        Click(OnScreen(x_, *browser->getContentComponent()).getPosition() + open.getCentre());
        const bool closed = pumpUntil([] { return OpenPatchWindow() == nullptr; }, 3000);
        const bool opened = closed && pumpUntil([&] { return SessionName() == name; }, 3000);
        if (!opened)
        {
            juce::Component* focus = juce::Component::getCurrentlyFocusedComponent();
            ADD_FAILURE() << "opening " << name << ": selected " << selected << ", closed " << closed << ", focus on "
                          << (focus != nullptr ? focus->getName() + " " + typeid(*focus).name() : "nothing")
                          << ", boxes: " << Boxes();
            if (!closed)
                RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
        }
        return opened;
    }

    std::string SessionName() { return RunLua(*editor_, "return package.loaded.app.session.name"); }

    /** What the boxes the program showed said, one a line. */
    std::string Boxes() { return RunLua(*editor_, "return table.concat(boxes, '\\n')"); }

    /** Every box the program shows is kept to be said at the end rather than left waiting for a hand; a question
        is answered with `ok`. */
    void KeepBoxes(bool ok)
    {
        RunLua(*editor_, std::string("boxes = {}\n"
                                     "local function keep(kind, answer) return function(title, message)\n"
                                     "  boxes[#boxes + 1] = kind .. ' ' .. title .. ': ' .. message return answer "
                                     "end end\n"
                                     "platformGUI.showMessageBox = keep('tell')\n"
                                     "platformGUI.showOkCancelBox = keep('ask', ") +
                             (ok ? "true" : "false") +
                             ")\n"
                             "platformGUI.showSaveDialog = keep('saveDialog', nil)\n"
                             "platformGUI.showSaveDiscardCancelBox = keep('askToSave', 'cancel')");
    }

    juce::File Patches() const { return data_.getChildFile("Orrexa/Voltarium KX-4/Patches"); }

    /** The running Init patch kept as a patch of one's own in that file, opened from the browser. */
    bool OpenAsOwnPatch(const juce::File& file)
    {
        const std::string name = file.getFileNameWithoutExtension().toStdString();
        const std::string text = RunLua(*editor_, "local s = package.loaded.app.session\n"
                                                  "return require('patch_entry').add(s.engineText(), "
                                                  "{ name = '" + name + "', cableLevel = 255 })");
        return file.replaceWithText(text, false, false, nullptr) && OpenFromTheBrowser(name);
    }

    /** Whether the deepest window the server shows at that point of the screen is the editor's own. */
    bool ShowsEditorAt(juce::Point<int> at) const
    {
        Window window = DefaultRootWindow(x_.get());
        int x = at.x, y = at.y;
        for (;;)
        {
            Window child = 0, unused = 0;
            int inChildX = 0, inChildY = 0;
            if (!XTranslateCoordinates(x_.get(), window, window, x, y, &inChildX, &inChildY, &child))
                return false;
            if (child == 0)
                break;
            XTranslateCoordinates(x_.get(), window, child, x, y, &inChildX, &inChildY, &unused);
            window = child;
            x = inChildX;
            y = inChildY;
        }
        return editor_->getPeer() != nullptr && window == reinterpret_cast<Window>(editor_->getPeer()->getNativeHandle());
    }

    /** A click on the name in the top bar: true once the field over it has the keyboard. */
    bool OpenNameField()
    {
        EXPECT_TRUE(Settled(*window_)) << "the main window did not get the focus back";
        EXPECT_TRUE(pumpUntil([] { return !juce::Desktop::getInstance().getMainMouseSource().isDragging(); }, 3000))
            << "the framework still holds the mouse button that pressed Open";
        const juce::Rectangle<int> name =
            Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).name");
        const juce::Point<int> at = OnScreen(x_, *editor_).getPosition() + name.getCentre();
        // A window that has left the modal state can stay on the screen a while (and a window manager can take its
        // time removing its frame): the click waits until the editor itself is what the screen shows there.
        EXPECT_TRUE(pumpUntil([&] { return ShowsEditorAt(at); }, 10000)) << "another window covers the name";
        Click(at);
        if (!pumpUntil(
                [] { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr; },
                3000))
        {
            ADD_FAILURE() << "the name field did not open; the bar edits "
                          << RunLua(*editor_, "return tostring(package.loaded.app.topBar.editText)") << "; the main window "
                          << (window_->getPeer() != nullptr && window_->getPeer()->isFocused() ? "has" : "has not")
                          << " the focus, a modal component "
                          << (juce::Component::getCurrentlyModalComponent() != nullptr ? "is" : "is not") << " up";
            return false;
        }
        return true;
    }

    /** The new name typed over the name in the top bar (the field opens with it all selected), then Return: true
        once the patch has that name. */
    bool TypeNewName(const std::string& typed)
    {
        if (!OpenNameField())
            return false;
        pump(300);
        x_.Type(typed, pumpFor_);
        x_.Key(XK_Return, pumpFor_);
        const bool named = pumpUntil([&] { return SessionName() == typed; }, 3000);
        EXPECT_TRUE(named) << "named " << SessionName();
        return named;
    }

    /** Patch, Save: the third item (17-pixel items after a 2-pixel border and a 3-pixel spacer). */
    bool ChooseSave()
    {
        juce::Component* menu = OpenPatchMenu();
        if (menu == nullptr)
            return false;
        Click(OnScreen(x_, *menu).getPosition() + juce::Point<int>(40, 2 + 3 + 2 * 17 + 8));
        return true;
    }
};

TEST_P(RenameInTheWindow, RenameThenSaveThenOpenListsTheNewNameOnly)
{
    const juce::File patches = Patches();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    // Nothing on this way asks or tells anything: a box would be a fault.
    KeepBoxes(false);
    ASSERT_TRUE(patches.createDirectory());
    const juce::File old = patches.getChildFile("My Acid Line.llon");
    ASSERT_TRUE(OpenAsOwnPatch(old));
    ASSERT_TRUE(TypeNewName("Acid Two"));
    ASSERT_TRUE(ChooseSave());
    const juce::File renamed = patches.getChildFile("Acid Two.llon");
    EXPECT_TRUE(pumpUntil([&] { return renamed.existsAsFile() && !old.exists(); }, 3000))
        << "after Save: " << patches.findChildFiles(juce::File::findFiles, false).size() << " files, the old one "
        << (old.exists() ? "still there" : "gone") << "; boxes: " << Boxes();
    EXPECT_TRUE(renamed.loadFileAsString().contains("name=\"Acid Two\""));
    EXPECT_EQ(RunLua(*editor_, "return tostring(package.loaded.app.session.isModified())"), "false");
    pump(200);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *editor_).withHeight(60)),
                   std::string("standalone/top_bar_after_rename_") + (GetParam() ? "managed" : "bare") + ".png");

    // Patch, Open...: the browser lists the new name and not the old one.
    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    orx::TreeView* view = TreeViewIn(*browser);
    ASSERT_NE(view, nullptr);
    Settled(*browser);
    EXPECT_TRUE(Lists(*view, "Acid Two"));
    EXPECT_FALSE(Lists(*view, "My Acid Line"));
    pump(200);
    const std::string shot = std::string("standalone/patch_browser_after_rename_") + (GetParam() ? "managed" : "bare") +
                             ".png";
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *browser)), shot);
    RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
    ASSERT_TRUE(pumpUntil([] { return OpenPatchWindow() == nullptr; }, 3000));

    // Opened from there (the row of the patch open now, selected already) it has the name it is listed under.
    RunLua(*editor_, "package.loaded.app.session.rename('Something Else')");
    RunLua(*editor_, "package.loaded.app.session.markSaved()");
    EXPECT_TRUE(OpenFromTheBrowser("Acid Two")) << "opened as " << SessionName();
    EXPECT_EQ(Boxes(), "");
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, RenameInTheWindow, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

// A rename whose name leads to the patch's own file, through a folder linked to its parent: Save asks nothing and
// writes the patch to its file, which stays.
TEST_P(RenameInTheWindow, RenameToItsOwnFileThroughALinkThenSaveKeepsThePatch)
{
    const juce::File patches = Patches();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    // A question is answered OK, as a user who trusts it would; every box is said at the end.
    KeepBoxes(true);
    ASSERT_TRUE(patches.createDirectory());
    ASSERT_EQ(::symlink(".", patches.getChildFile("Sub").getFullPathName().toRawUTF8()), 0);
    const juce::File file = patches.getChildFile("My Acid Line.llon");
    ASSERT_TRUE(OpenAsOwnPatch(file));
    ASSERT_TRUE(TypeNewName("Sub/My Acid Line"));
    RunLua(*editor_, "package.loaded.app.session.setCableLevel(128)");
    ASSERT_TRUE(ChooseSave());
    EXPECT_TRUE(pumpUntil(
        [&] { return RunLua(*editor_, "return tostring(package.loaded.app.session.isModified())") == "false"; }, 3000))
        << "boxes: " << Boxes();
    EXPECT_TRUE(file.existsAsFile()) << "boxes: " << Boxes();
    EXPECT_TRUE(file.loadFileAsString().contains("cableLevel=128,")) << file.loadFileAsString();
    EXPECT_EQ(SessionName(), "My Acid Line");
    EXPECT_EQ(Boxes(), "");
    window_.reset();
}

// The name field opened and left with Return: the name keeps its trailing space, nothing is marked unsaved, and Save
// asks nothing and writes the patch's own file, not the patch whose name lacks the space.
TEST_P(RenameInTheWindow, ANameFieldLeftAsItWasRenamesNothing)
{
    const juce::File patches = Patches();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    // A question is answered OK, as a user who trusts it would; every box is said at the end.
    KeepBoxes(true);
    ASSERT_TRUE(patches.createDirectory());
    const juce::File other = patches.getChildFile("Zed.llon");
    ASSERT_TRUE(other.replaceWithText("{}\n", false, false, "\n"));
    // Opened as the browser opens a row: the test need not tell which row shows the trailing space.
    const juce::File own = patches.getChildFile("Zed .llon");
    ASSERT_TRUE(own.replaceWithText(RunLua(*editor_, "local s = package.loaded.app.session\n"
                                                     "return require('patch_entry').add(s.engineText(), "
                                                     "{ name = 'Zed ', cableLevel = 255 })"),
                                    false, false, nullptr));
    RunLua(*editor_, "package.loaded.app.commands:openFile([[" + own.getFullPathName().toStdString() + "]])");
    ASSERT_EQ(SessionName(), "Zed ");
    ASSERT_TRUE(OpenNameField());
    pump(300);
    x_.Key(XK_Return, pumpFor_);
    ASSERT_TRUE(pumpUntil(
        [] { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) == nullptr; },
        3000))
        << "the name field stayed open";
    pump(300);
    EXPECT_EQ(RunLua(*editor_, "local bar = package.loaded.app.topBar\n"
                               "return bar.patchName .. '|' .. tostring(bar.modified)"),
              "Zed |false");
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *editor_).withHeight(60)),
                   std::string("standalone/top_bar_name_left_as_it_was_") + (GetParam() ? "managed" : "bare") +
                       ".png");

    RunLua(*editor_, "package.loaded.app.session.setCableLevel(128)");
    ASSERT_TRUE(ChooseSave());
    EXPECT_TRUE(pumpUntil(
        [&] { return RunLua(*editor_, "return tostring(package.loaded.app.session.isModified())") == "false"; }, 3000))
        << "boxes: " << Boxes();
    EXPECT_TRUE(own.loadFileAsString().contains("cableLevel=128,")) << own.loadFileAsString();
    EXPECT_EQ(other.loadFileAsString().toStdString(), "{}\n");
    EXPECT_EQ(SessionName(), "Zed ");
    EXPECT_EQ(Boxes(), "");
    window_.reset();
}

// Save of a patch whose file is read only says so, and offers the Save dialog; Escape there leaves the file as it
// was.
TEST_P(RenameInTheWindow, SaveOfAReadOnlyPatchSaysSoAndOffersTheSaveDialog)
{
    const juce::File patches = Patches();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    ASSERT_TRUE(patches.createDirectory());
    const juce::File file = patches.getChildFile("Fixed.llon");
    ASSERT_TRUE(OpenAsOwnPatch(file));
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0444), 0);
    const juce::String before = file.loadFileAsString();
    RunLua(*editor_, "package.loaded.app.session.setCableLevel(128)");

    dialogs_test::Steps steps{hand_};
    const std::string shot = std::string("standalone/save_read_only_refused_") + (GetParam() ? "managed" : "bare") +
                             ".png";
    steps.When([] { return dialogs_test::ShowingModal<juce::AlertWindow>() != nullptr; },
               [&] {
                   auto* box = dialogs_test::ShowingModal<juce::AlertWindow>();
                   SaveScreenshot(hand_.Capture(box->getScreenBounds()), shot);
                   if (juce::Button* ok = dialogs_test::FindButton(*box, "OK"))
                       hand_.Click(dialogs_test::ScreenCentre(*ok));
                   else
                       ADD_FAILURE() << "no button OK";
               });
    steps.When([] { return dialogs_test::ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] {
                   hand_.MoveTo(dialogs_test::ScreenCentre(*dialogs_test::ShowingModal<juce::FileChooserDialogBox>()));
                   hand_.Key(XK_Escape);
               });
    EXPECT_EQ(RunLua(*editor_, "return tostring(package.loaded.app.commands:save())"), "false");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(file.loadFileAsString(), before);
    window_.reset();
}

// Another program writes the patch's file while the patch is open: Save asks before it replaces that text, each
// time, and each answer does what it says. Cancel writes nothing and leaves the patch unsaved; Replace saves over the
// other program's text; Save As… opens the Save dialog, where a new name saves the patch and leaves the file alone.
TEST_P(RenameInTheWindow, SaveAsksBeforeItReplacesAFileAnotherProgramWrote)
{
    const std::string desktop = GetParam() ? "managed" : "bare";
    const juce::File patches = Patches();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    ASSERT_TRUE(patches.createDirectory());
    const juce::File file = patches.getChildFile("Zed.llon");
    ASSERT_TRUE(OpenAsOwnPatch(file));
    const juce::File copy = patches.getChildFile("Zed Copy.llon");
    const juce::String theirs = kTheirText;
    const std::string question = "The patch file \"Zed\" was changed by another program since it was opened. "
                                 "Replace it?";
    // The question the box is given, kept to be compared.
    RunLua(*editor_, "local ask = platformGUI.showReplaceSaveAsCancelBox\n"
                     "function platformGUI.showReplaceSaveAsCancelBox(title, message)\n"
                     "  asked = message\n"
                     "  return ask(title, message)\n"
                     "end");

    const auto nameField = dialogs_test::ShowingFileNameField;
    struct Round
    {
        const char* button;
        int cableLevel;
    };
    for (const Round& round : {Round{"Cancel", 101}, Round{"Replace", 102}, Round{"Save As\xE2\x80\xA6", 103}})
    {
        const juce::String button = juce::String::fromUTF8(round.button);
        SCOPED_TRACE(button.toStdString());
        RunLua(*editor_, "asked = nil; package.loaded.app.session.setCableLevel(" + std::to_string(round.cableLevel) +
                             ")");
        ASSERT_TRUE(file.replaceWithText(theirs, false, false, "\n"));

        dialogs_test::Steps steps{hand_};
        steps.When([] { return dialogs_test::ShowingModal<juce::AlertWindow>() != nullptr; },
                   [&] {
                       auto* box = dialogs_test::ShowingModal<juce::AlertWindow>();
                       if (button == "Cancel")
                       {
                           // Under a window manager, with the frame it gives the box.
                           const auto area = box->getScreenBounds().expanded(6).withTrimmedTop(-24);
                           SaveScreenshot(hand_.Capture(area), "standalone/changed_file_question_" + desktop + ".png");
                       }
                       if (juce::Button* found = dialogs_test::FindButton(*box, button))
                           hand_.Click(dialogs_test::ScreenCentre(*found));
                       else
                           ADD_FAILURE() << "no button " << button;
                   });
        if (button != "Cancel" && button != "Replace")
        {
            steps.When([&] { return nameField() != nullptr; },
                       [&] { hand_.Click(dialogs_test::ScreenCentre(*nameField())); });
            steps.When([&] { return nameField() != nullptr && nameField()->hasKeyboardFocus(false); },
                       [&] {
                           hand_.Key(XK_a, true);
                           hand_.Key(XK_z, false, true);
                           hand_.Type("ed");
                           hand_.Key(XK_space);
                           hand_.Key(XK_c, false, true);
                           hand_.Type("opy");
                           hand_.Key(XK_Return);
                       });
        }
        ASSERT_TRUE(ChooseSave());
        EXPECT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 20000)) << "the steps were not all taken";
        pump(300);
        EXPECT_EQ(RunLua(*editor_, "return asked"), question);
        const std::string state = RunLua(*editor_, "local s = package.loaded.app.session\n"
                                                   "return s.name .. '|' .. tostring(s.isModified())");
        if (button == "Cancel")
        {
            EXPECT_EQ(file.loadFileAsString(), theirs);
            EXPECT_EQ(state, "Zed|true");
        }
        else if (button == "Replace")
        {
            EXPECT_TRUE(file.loadFileAsString().contains("cableLevel=102,")) << file.loadFileAsString();
            EXPECT_EQ(state, "Zed|false");
        }
        else
        {
            EXPECT_EQ(file.loadFileAsString(), theirs);
            EXPECT_TRUE(copy.loadFileAsString().contains("cableLevel=103,")) << copy.loadFileAsString();
            EXPECT_EQ(state, "Zed Copy|false");
        }
    }
    window_.reset();
}

// Return and Space, the keys pressed by reflex, never replace a file another program wrote: the question opens with
// Save As… focused, and shows it, so either key goes on to the Save dialog, where Escape leaves both files alone.
TEST_P(RenameInTheWindow, ReturnOrSpaceOnTheChangedFileQuestionKeepsTheOtherProgramsText)
{
    const std::string desktop = GetParam() ? "managed" : "bare";
    const juce::File patches = Patches();
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    ASSERT_TRUE(patches.createDirectory());
    const juce::File file = patches.getChildFile("Zed.llon");
    ASSERT_TRUE(OpenAsOwnPatch(file));
    const juce::String theirs = kTheirText;

    for (const KeySym key : {XK_Return, XK_space})
    {
        SCOPED_TRACE(key == XK_Return ? "Return" : "Space");
        RunLua(*editor_, "package.loaded.app.session.setCableLevel(" + std::to_string(key == XK_Return ? 101 : 102) +
                             ")");
        ASSERT_TRUE(file.replaceWithText(theirs, false, false, "\n"));
        std::string focused = "(none)";
        dialogs_test::Steps steps{hand_};
        // Once the box has the keys: a key press, no click.
        steps.When(
            [] {
                auto* box = dialogs_test::ShowingModal<juce::AlertWindow>();
                return box != nullptr && box->getPeer()->isFocused();
            },
            [&] {
                auto* box = dialogs_test::ShowingModal<juce::AlertWindow>();
                pump(200);
                if (key == XK_Return)
                    SaveScreenshot(hand_.Capture(box->getScreenBounds().expanded(6).withTrimmedTop(-24)),
                                   "standalone/changed_file_question_focus_" + desktop + ".png");
                if (auto* button = dynamic_cast<juce::Button*>(juce::Component::getCurrentlyFocusedComponent()))
                    focused = button->getButtonText().toStdString();
                hand_.Key(key);
            });
        steps.When([] { return dialogs_test::ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
                   [&] {
                       hand_.MoveTo(dialogs_test::ScreenCentre(*dialogs_test::ShowingModal<juce::FileChooserDialogBox>()));
                       hand_.Key(XK_Escape);
                   });
        ASSERT_TRUE(ChooseSave());
        EXPECT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 30000)) << "the key did not go on to the Save dialog";
        pump(300);
        EXPECT_EQ(focused, "Save As\xE2\x80\xA6");
        EXPECT_EQ(file.loadFileAsString(), theirs);
        EXPECT_EQ(RunLua(*editor_, "local s = package.loaded.app.session\n"
                                   "return s.name .. '|' .. tostring(s.isModified())"),
                  "Zed|true");
    }
    window_.reset();
}

} // namespace
} // namespace standalone_test
