// The save dialog's New Folder box, used with real clicks and key presses: a name typed at once goes into its
// field, Return makes the folder and the dialog saves into it; a name that cannot be made keeps the box open and
// the box says why. And the name check on its own, for names no keyboard types.

#include "dialogs_fixture.h"
#include "typed_text.h"

#include "lua_host/gui/dialogs/new_folder_box.h"
#include "lua_host/gui/dialogs/new_folder_name.h"
#include "support/component_search.h"

#include <string>
#include <unistd.h>

namespace dialogs_test
{
namespace
{

using kx4::testing::FindComponent;
using orx::NewFolderBox;

class SaveDialogNewFolder : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile("Basses").createDirectory());
        ASSERT_TRUE(folder.getChildFile("Warm Pad.llon").replaceWithText("{}"));
        SetGlobal("START", folder.getChildFile("Bass 1.llon").getFullPathName().toStdString());
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        DialogsFixture::TearDown();
    }

    /** The save dialog when it is on the screen with no box over it. */
    static juce::FileChooserDialogBox* Dialog() { return ShowingModal<juce::FileChooserDialogBox>(); }
    static NewFolderBox* Box() { return ShowingModal<NewFolderBox>(); }

    /** Clicks the dialog's New Folder button and types the name straight after, as a quick hand does. */
    void NewFolderTyped(const std::string& name)
    {
        juce::Button* button = FindButton(*Dialog(), "New Folder");
        ASSERT_NE(button, nullptr);
        hand.Click(ScreenCentre(*button));
        TypeText(hand, name);
    }

    /** The browser's folder, of the dialog that is on the screen (under the box or not). */
    static juce::File ShownFolder()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* browser = modal != nullptr ? FindComponent<juce::FileBrowserComponent>(*modal->getTopLevelComponent()) : nullptr;
        return browser != nullptr ? browser->getRoot() : juce::File();
    }

    const juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
};

TEST_F(SaveDialogNewFolder, ANameTypedAtOnceThenReturnMakesTheFolderAndTheDialogSavesIntoIt)
{
    // Taken as typed: the framework's own box dropped the comma.
    for (const char* name : {"Mine 2", "Leads, old"})
    {
        const juce::File made = folder.getChildFile(name);
        steps.When([] { return Dialog() != nullptr; },
                   [&] {
                       NewFolderTyped(name);
                       hand.Key(XK_Return);
                   });
        steps.When([&] { return Dialog() != nullptr && ShownFolder() == made; },
                   [&] { hand.Click(ScreenCentre(*FindButton(*Dialog(), "Save"))); });
        EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.llon')"),
                  made.getChildFile("Bass 1.llon").getFullPathName().toStdString())
            << name;
        EXPECT_TRUE(steps.AllTaken()) << name;
        EXPECT_TRUE(made.isDirectory()) << name;
    }
}

TEST_F(SaveDialogNewFolder, ANameThatCannotBeMadeKeepsTheBoxOpenAndItSaysWhy)
{
    struct Case
    {
        std::string typed;
        std::string reason;
        const char* screenshot;
    };
    const Case cases[] = {
        {"", "Type a name for the new folder.", nullptr},
        {"   ", "Type a name for the new folder.", nullptr},
        {"..", "\".\" and \"..\" stand for folders that are there already: choose another name.", nullptr},
        {"Pads/Soft", "A folder's name cannot contain \"/\".", "new-folder-refused.png"},
        {".stash", "A name that starts with \".\" makes a hidden folder, which is not listed: choose another name.",
         nullptr},
        {std::string(256, 'a'),
         "The name is too long: a name here takes at most 255 bytes, and this one takes 256 (a letter beyond plain A "
         "to Z takes two or more).",
         "new-folder-too-long.png"},
        {"Basses", "A folder named \"Basses\" is there already.", "new-folder-exists.png"},
        {"Warm Pad.llon", "A file named \"Warm Pad.llon\" is there already.", nullptr},
    };
    for (const Case& c : cases)
    {
        steps.When([] { return Dialog() != nullptr; },
                   [&] {
                       NewFolderTyped(c.typed);
                       hand.Key(XK_Return);
                   });
        steps.When([] { return Box() != nullptr && Box()->Reason().isNotEmpty(); },
                   [&] {
                       EXPECT_EQ(Box()->Reason().toStdString(), c.reason) << c.typed;
                       EXPECT_EQ(Box()->Name().toStdString(), c.typed);
                       if (c.screenshot != nullptr)
                           Shoot(*Box()->getTopLevelComponent(), c.screenshot);
                       hand.Key(XK_Escape);
                   });
    }
    // A name mended in the box: the folder is made and entered, and the dialog is still open.
    steps.When([] { return Dialog() != nullptr; }, [&] { NewFolderTyped("Basses"); });
    steps.When([] { return Box() != nullptr && Box()->Name() == "Basses"; },
               [&] {
                   Shoot(*Box()->getTopLevelComponent(), "new-folder-typed.png");
                   hand.Key(XK_Return);
               });
    steps.When([] { return Box() != nullptr && Box()->Reason().isNotEmpty(); },
               [&] {
                   TypeText(hand, " 2");
                   hand.Key(XK_Return);
               });
    steps.When([&] { return Dialog() != nullptr && ShownFolder() == folder.getChildFile("Basses 2"); },
               [&] { hand.Click(ScreenCentre(*FindButton(*Dialog(), "Cancel"))); });

    EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.llon')"), "nil");
    EXPECT_TRUE(steps.AllTaken());
    juce::StringArray made;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories |
                                                                               juce::File::ignoreHiddenFiles))
        made.add(entry.getFile().getFileName());
    made.sort(false);
    EXPECT_EQ(made.joinIntoString("|").toStdString(), "Basses|Basses 2|Warm Pad.llon");
    EXPECT_FALSE(folder.getChildFile(".stash").exists());
}

// Names that no keyboard types, and what the file system says.
TEST(NewFolderName, TheCheckSaysWhyANameCannotBeMadeAndMakesThoseThatCan)
{
    const juce::TemporaryFile temporary;
    const juce::File parent = temporary.getFile();
    ASSERT_TRUE(parent.createDirectory());
    ASSERT_TRUE(parent.getChildFile("Keys").createDirectory());
    ASSERT_EQ(symlink("nowhere", parent.getChildFile("Gone").getFullPathName().toRawUTF8()), 0);
    const juce::String e = juce::String::fromUTF8("\xc3\xa9"); // two bytes of UTF-8

    struct Case
    {
        juce::String name;
        std::string reason; // empty: made
    };
    const Case cases[] = {
        {"Mine 2", ""},
        {"~", ""}, // a folder named so, not the home folder
        {" Spaced ", ""},
        {juce::String::repeatedString("a", 255), ""},
        {juce::String::repeatedString(e, 127) + "a", ""},
        {"Tab\there", "A folder's name cannot contain control characters such as tabs or line breaks."},
        {"Two\nlines", "A folder's name cannot contain control characters such as tabs or line breaks."},
        {"Bell" + juce::String::charToString(0x7f), "A folder's name cannot contain control characters such as tabs "
                                                    "or line breaks."},
        {".", "\".\" and \"..\" stand for folders that are there already: choose another name."},
        {juce::String::repeatedString("a", 256),
         "The name is too long: a name here takes at most 255 bytes, and this one takes 256 (a letter beyond plain A "
         "to Z takes two or more)."},
        {juce::String::repeatedString(e, 128),
         "The name is too long: a name here takes at most 255 bytes, and this one takes 256 (a letter beyond plain A "
         "to Z takes two or more)."},
        {"Keys", "A folder named \"Keys\" is there already."},
        {"Gone", "Something named \"Gone\" is there already."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(orx::MakeFolderNamed(c.name, parent).toStdString(), c.reason) << c.name;
        if (c.reason.empty())
        {
            EXPECT_TRUE(orx::ChildNamed(parent, c.name).isDirectory()) << c.name;
        }
    }
    EXPECT_EQ(orx::MakeFolderNamed("Pads", parent.getChildFile("missing")).toStdString(),
              "The folder could not be made: No such file or directory.");
    parent.deleteRecursively();
}

} // namespace
} // namespace dialogs_test
