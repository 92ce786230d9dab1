// The Save dialog typed into with no click, bare and under a window manager, as the desktop's own Save dialogs are:
// Ctrl+Shift+S opens it with the keys in its name field and the proposed name selected without its extension, so
// "Five Mods" and Return save "Five Mods" and touch no other file, not even the patch whose name was proposed. A
// name that a patch file has asks "Replace File" with buttons that say what they do.

#include "patch_menu_fixture.h"

#include "standalone/product_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace standalone_test
{
namespace
{

using dialogs_test::FindButton;
using dialogs_test::ScreenCentre;
using dialogs_test::ShowingFileNameField;
using dialogs_test::ShowingModal;
using kx4::testing::SaveScreenshot;

class SaveDialogTyping : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    std::string Desktop() const { return GetParam() ? "managed" : "bare"; }

    /** The keys go to the editor with the pointer resting over the rack and nothing clicked. */
    bool EditorHasTheKeys()
    {
        const juce::Rectangle<int> rack = OnScreen(x_, *editor_);
        hand_.MoveTo({rack.getCentreX(), rack.getY() + rack.getHeight() / 3});
        return pumpUntil([&] { return editor_->hasKeyboardFocus(true); }, 5000);
    }

    /** The modal window of that type on the screen, once the desktop has given it the keys. */
    template <typename Window>
    static Window* FocusedModal()
    {
        auto* window = ShowingModal<Window>();
        return window != nullptr && window->getPeer() != nullptr && window->getPeer()->isFocused() ? window : nullptr;
    }

    /** Types a name with capitals and spaces, key by key. */
    void TypeName(const std::string& name)
    {
        for (const char c : name)
        {
            if (c == ' ')
                hand_.Key(XK_space);
            else if (c >= 'A' && c <= 'Z')
                hand_.Key(static_cast<KeySym>(c - 'A' + 'a'), false, true);
            else
                hand_.Key(static_cast<KeySym>(c));
        }
    }

    /** The patch files in the user's folder, with what each holds. */
    std::string PatchFiles() const
    {
        std::string listed;
        for (const juce::File& file : Patches().findChildFiles(juce::File::findFiles, true, "*"))
            listed += "[" + file.getFileName().toStdString() + ": " + file.loadFileAsString().toStdString() + "] ";
        return listed;
    }

    juce::File Patches() const { return data_.getChildFile("Orrexa/Voltarium KX-4/Patches"); }
};

TEST_P(SaveDialogTyping, TheNameTypedWithNoClickIsSavedAndTheProposedOneIsLeftAlone)
{
    Start(GetParam(), false);
    ASSERT_NE(editor_, nullptr);
    ASSERT_TRUE(Patches().createDirectory());
    const juce::File init = Patches().getChildFile("Init.llon");
    ASSERT_TRUE(init.replaceWithText("{}\n", false, false, "\n"));
    ASSERT_TRUE(EditorHasTheKeys()) << "the editor did not get the keys";

    // Ctrl+Shift+S proposes "Init.llon", which is there: typing replaces "Init", and Return saves the name typed.
    std::string focused, selected;
    dialogs_test::Steps steps{hand_};
    steps.When([] { return FocusedModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] {
                   auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
                   pump(200);
                   SaveScreenshot(hand_.Capture(dialog->getScreenBounds()),
                                  "standalone/save_dialog_opens_" + Desktop() + ".png");
                   juce::TextEditor* field = ShowingFileNameField();
                   focused = field != nullptr && field->hasKeyboardFocus(false) ? "name field" : "elsewhere";
                   selected = field != nullptr ? field->getHighlightedText().toStdString() : "";
                   TypeName("Five Mods");
                   hand_.Key(XK_Return);
               });
    hand_.Key(XK_s, true, true);
    const juce::File saved = Patches().getChildFile("Five Mods.llon");
    EXPECT_TRUE(pumpUntil([&] { return steps.AllTaken() && saved.existsAsFile(); }, 25000)) << PatchFiles();
    EXPECT_EQ(focused, "name field");
    EXPECT_EQ(selected, "Init");
    EXPECT_TRUE(saved.loadFileAsString().contains("name=\"Five Mods\"")) << PatchFiles();
    EXPECT_EQ(init.loadFileAsString(), "{}\n");
    EXPECT_EQ(Patches().findChildFiles(juce::File::findFiles, true, "*").size(), 2) << PatchFiles();
    pump(300);

    // Patch, Save As…: "Init" typed over "Five Mods" asks before replacing: Replace or Cancel. Cancel goes back to
    // the dialog, which Escape leaves.
    std::string buttons;
    steps.When([] { return FocusedModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] {
                   TypeName("Init");
                   hand_.Key(XK_Return);
               });
    steps.When([] { return FocusedModal<juce::AlertWindow>() != nullptr; },
               [&] {
                   auto* box = ShowingModal<juce::AlertWindow>();
                   pump(200);
                   SaveScreenshot(hand_.Capture(box->getScreenBounds()),
                                  "standalone/replace_file_question_" + Desktop() + ".png");
                   for (const char* text : {"Replace", "Cancel", "OK"})
                       if (juce::Button* button = FindButton(*box, text))
                           buttons += std::string(buttons.empty() ? "" : " ") + text +
                                      (button->hasKeyboardFocus(false) ? " (focused)" : "");
                   if (juce::Button* cancel = FindButton(*box, "Cancel"))
                       hand_.Click(ScreenCentre(*cancel));
                   else
                       box->exitModalState(0);
               });
    steps.When([] { return FocusedModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] {
                   hand_.MoveTo(ScreenCentre(*ShowingModal<juce::FileChooserDialogBox>()));
                   hand_.Key(XK_Escape);
               });
    juce::Component* menu = OpenPatchMenu();
    ASSERT_NE(menu, nullptr);
    // Save As…, the fourth item (17-pixel items after a 2-pixel border and a 3-pixel spacer).
    Click(OnScreen(x_, *menu).getPosition() + juce::Point<int>(40, 2 + 3 + 3 * 17 + 8));
    EXPECT_TRUE(
        pumpUntil([&] { return steps.AllTaken() && ShowingModal<juce::FileChooserDialogBox>() == nullptr; }, 30000));
    EXPECT_EQ(buttons, "Replace (focused) Cancel");
    EXPECT_EQ(init.loadFileAsString(), "{}\n");
    EXPECT_EQ(RunLua(*editor_, "return package.loaded.app.session.name"), "Five Mods");
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SaveDialogTyping, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
