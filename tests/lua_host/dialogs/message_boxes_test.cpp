// Message boxes and the save dialog, answered with real clicks and key presses.

#include "dialogs_fixture.h"

namespace dialogs_test
{
namespace
{

using MessageBoxes = DialogsFixture;

/** How the user closes the box: a click on the button with that text, or a key. */
struct Answer
{
    // UTF-8 text of the button to click, or null when the key answers instead.
    const char* button;
    // Read only when button is null; the cases that click put 0 here.
    KeySym key;
};

// Runs as a step inside the box's nested loop, after the step's condition has found the box, so
// the modal window is not checked for null here.
void AnswerBox(XHand& hand, const Answer& answer)
{
    auto* box = ShowingModal<juce::AlertWindow>();
    if (answer.button != nullptr)
    {
        // The text is decoded as UTF-8 because one label, "Save As…", ends in a character outside
        // ASCII.
        if (auto* button = FindButton(*box, juce::String::fromUTF8(answer.button)))
            hand.Click(ScreenCentre(*button));
        else
            ADD_FAILURE() << "no button " << answer.button;
        // If the button was not found the box is still open here; the time limit in Steps then
        // closes it, so the script's call returns.
        return;
    }
    // A key event has no position of its own. Where the X focus follows the pointer, the key goes
    // to the window underneath, so the pointer is put over the box first.
    hand.MoveTo(ScreenCentre(*box));
    hand.Key(answer.key);
}

TEST_F(MessageBoxes, EachButtonAndKeyGivesItsAnswer)
{
    struct Case
    {
        // Lua source, put after "platformGUI." and evaluated as an expression.
        const char* call;
        Answer answer;
        // The answer as Eval writes it, through tostring: a boolean becomes "true" or "false", and
        // a call that returns nothing becomes "".
        const char* result;
        // File name for a picture of the box, or null for none.
        const char* screenshot;
    };
    // A line break inside a message is written \\n, so that Lua receives the escape \n: a quoted
    // Lua string cannot hold a raw line break.
    const Case cases[] = {
        {"showYesNoBox('Replace patch', 'The patch has changes. Replace it anyway?')", {"Yes", 0}, "true",
         "yes-no-box.png"},
        {"showYesNoBox('Replace patch', 'Replace?')", {"No", 0}, "false", nullptr},
        {"showYesNoBox('Replace patch', 'Replace?')", {nullptr, XK_Return}, "true", nullptr},
        {"showYesNoBox('Replace patch', 'Replace?')", {nullptr, XK_Escape}, "false", nullptr},
        {"showOkCancelBox('Delete module', 'Delete the selected LFO and its cables?')", {"OK", 0}, "true",
         "ok-cancel-box.png"},
        {"showOkCancelBox('Delete module', 'Delete?')", {"Cancel", 0}, "false", nullptr},
        {"showOkCancelBox('Delete module', 'Delete?')", {nullptr, XK_Escape}, "false", nullptr},
        // Save (Return), Discard, Cancel (Escape): the question before unsaved work would be lost.
        {"showSaveDiscardCancelBox('Unsaved Changes', 'The patch \"Lead\" has changes that are not saved.\\n"
         "Do you want to save them?')",
         {"Save", 0}, "save", "save-discard-cancel-box.png"},
        {"showSaveDiscardCancelBox('Unsaved Changes', 'Save?')", {"Discard", 0}, "discard", nullptr},
        {"showSaveDiscardCancelBox('Unsaved Changes', 'Save?')", {"Cancel", 0}, "cancel", nullptr},
        {"showSaveDiscardCancelBox('Unsaved Changes', 'Save?')", {nullptr, XK_Return}, "save", nullptr},
        {"showSaveDiscardCancelBox('Unsaved Changes', 'Save?')", {nullptr, XK_Escape}, "cancel", nullptr},
        // Replace, Save As (Return), Cancel (Escape): the question before a file another program changed is replaced.
        {"showReplaceSaveAsCancelBox('Patch File Changed', 'Replace it?')", {"Replace", 0}, "replace", nullptr},
        {"showReplaceSaveAsCancelBox('Patch File Changed', 'Replace it?')", {"Save As\xE2\x80\xA6", 0}, "saveAs",
         nullptr},
        {"showReplaceSaveAsCancelBox('Patch File Changed', 'Replace it?')", {"Cancel", 0}, "cancel", nullptr},
        {"showReplaceSaveAsCancelBox('Patch File Changed', 'Replace it?')", {nullptr, XK_Return}, "saveAs", nullptr},
        {"showReplaceSaveAsCancelBox('Patch File Changed', 'Replace it?')", {nullptr, XK_Escape}, "cancel", nullptr},
        // Open (Return), Remove, Keep (Escape): the question about a file a save put aside.
        {"showOpenRemoveKeepBox('File Put Aside', 'Open it?')", {"Open", 0}, "open", "open-remove-keep-box.png"},
        {"showOpenRemoveKeepBox('File Put Aside', 'Open it?')", {"Remove", 0}, "remove", nullptr},
        {"showOpenRemoveKeepBox('File Put Aside', 'Open it?')", {"Keep", 0}, "keep", nullptr},
        {"showOpenRemoveKeepBox('File Put Aside', 'Open it?')", {nullptr, XK_Return}, "open", nullptr},
        {"showOpenRemoveKeepBox('File Put Aside', 'Open it?')", {nullptr, XK_Escape}, "keep", nullptr},
        {"showMessageBox('Preset saved', 'The preset was saved in your user folder.')", {"OK", 0}, "", "message-box.png"},
        {"showMessageBox('Preset saved', 'Saved.')", {nullptr, XK_Return}, "", nullptr},
    };
    for (const Case& c : cases)
    {
        // Lined up before Eval, which does not return until the box has closed.
        steps.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
                   [&] {
                       // The picture comes first, since the answer closes the box. Shoot runs the
                       // message loop for a while, but Steps has already taken this step off its
                       // queue, so it cannot start a second time.
                       if (c.screenshot != nullptr)
                           Shoot(*ShowingModal<juce::AlertWindow>(), c.screenshot);
                       AnswerBox(hand, c.answer);
                   });
        EXPECT_EQ(Eval(std::string("platformGUI.") + c.call), c.result) << c.call;
        // Proves that a box did open. A showMessageBox that returned at once would also give "",
        // and only the step left over would tell the difference.
        EXPECT_TRUE(steps.AllTaken()) << c.call;
    }
}

// No step is lined up here: the argument check has to raise its error before any window opens.
TEST_F(MessageBoxes, TitleAndMessageAreRequiredTexts)
{
    EXPECT_EQ(Eval("platformGUI.showYesNoBox('t')"),
              "error: bad argument #2 to 'showYesNoBox' (string expected, got no value)");
    EXPECT_EQ(Eval("platformGUI.showMessageBox({}, 'm')"),
              "error: bad argument #1 to 'showMessageBox' (string expected, got table)");
    EXPECT_EQ(Eval("platformGUI.showSaveDialog('t', '/tmp')"),
              "error: bad argument #3 to 'showSaveDialog' (string expected, got no value)");
}

TEST_F(MessageBoxes, TheSaveDialogAnswersTheChosenPathOrNilWhenCancelled)
{
    // Used only for a free name in the temporary folder; the directory is made under that name.
    const juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    // Already on disk for the last part of the test, which saves over it.
    ASSERT_TRUE(folder.getChildFile("Warm pad.kx4").replaceWithText("{}"));
    // Passed as a global, so the path needs no quoting inside the Lua code.
    SetGlobal("START", folder.getChildFile("Bass 1.kx4").getFullPathName().toStdString());

    // The offered name is kept: Save.
    steps.When([] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] {
                   auto* box = ShowingModal<juce::FileChooserDialogBox>();
                   Shoot(*box, "save-dialog.png");
                   hand.Click(ScreenCentre(*FindButton(*box, "Save")));
               });
    // Bass 1.kx4 is not on disk: the dialog answers with a path whether or not the file exists.
    // The semicolon separates two name patterns.
    EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.kx4;*.txt')"),
              folder.getChildFile("Bass 1.kx4").getFullPathName().toStdString());

    // A name typed over the offered one, confirmed with Return.
    steps.When([] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] {
                   auto* box = ShowingModal<juce::FileChooserDialogBox>();
                   auto* name = box->findChildWithID("filename");
                   juce::TextEditor* field = nullptr;
                   // A std::function rather than auto, because the lambda calls itself through its
                   // own name.
                   std::function<void(juce::Component&)> find = [&](juce::Component& c) {
                       for (auto* child : c.getChildren())
                       {
                           // Keeps the first text field met, going depth first with each child
                           // looked at before its own children.
                           if (auto* editorField = dynamic_cast<juce::TextEditor*>(child))
                               field = field == nullptr ? editorField : field;
                           find(*child);
                       }
                   };
                   (void)name;
                   find(*box);
                   // Leaves only this lambda when it fails; the dialog then stays open until the
                   // time limit in Steps closes it.
                   ASSERT_NE(field, nullptr);
                   hand.Click(ScreenCentre(*field));
                   // Lets the dialog handle the click, and so give the field the focus, before any
                   // key arrives.
                   Pump(60);
                   // Control+A selects the offered name so that typing replaces it; otherwise the
                   // new text would be mixed into "Bass 1.kx4".
                   hand.Key(XK_a, true);
                   // Lower-case letters, a digit and a dot, which is all that Type can send.
                   hand.Type("lead2.kx4");
                   // The typed text has to be in the field before Return confirms it.
                   Pump(60);
                   hand.Key(XK_Return);
               });
    // Only the name was typed, so the answer shows that the folder still comes from START.
    EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.kx4')"),
              folder.getChildFile("lead2.kx4").getFullPathName().toStdString());

    // Cancel, and Escape.
    for (const bool byKey : {false, true})
    {
        steps.When([] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
                   [&] {
                       auto* box = ShowingModal<juce::FileChooserDialogBox>();
                       if (byKey)
                       {
                           // As in AnswerBox, the pointer goes over the dialog so that Escape
                           // reaches it.
                           hand.MoveTo(ScreenCentre(*box));
                           hand.Key(XK_Escape);
                       }
                       else
                           hand.Click(ScreenCentre(*FindButton(*box, "Cancel")));
                   });
        EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.kx4')"), "nil") << byKey;
    }
    // An existing file is taken without a question.
    SetGlobal("START", folder.getChildFile("Warm pad.kx4").getFullPathName().toStdString());
    // Only one step is lined up: a question about replacing the file would stay unanswered, and
    // the time limit in Steps would fail the test.
    steps.When([] { return ShowingModal<juce::FileChooserDialogBox>() != nullptr; },
               [&] { hand.Click(ScreenCentre(*FindButton(*ShowingModal<juce::FileChooserDialogBox>(), "Save"))); });
    EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.kx4')"),
              folder.getChildFile("Warm pad.kx4").getFullPathName().toStdString());
    // The TemporaryFile deletes its path without recursion, which cannot remove a folder that
    // still holds a file, so the folder and its contents go first.
    folder.deleteRecursively();
}

} // namespace
} // namespace dialogs_test
