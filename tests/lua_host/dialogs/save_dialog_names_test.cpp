// The save dialog with file names that are not UTF-8: its box and its list show such a name with U+FFFD where a
// byte is bad, as the patch browser does, and choosing that name gives back the file's own bytes, so a Save never
// writes a name of its own making (a control character, the extension cut or doubled).

#include "dialogs_fixture.h"
#include "lua_host/gui/dialogs/shown_file_names.h"
#include "support/component_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace dialogs_test
{
namespace
{

using kx4::testing::FindComponent;

const std::string kReplacement = "\xef\xbf\xbd"; // U+FFFD

/** Makes a small file at that path, taken as bytes (a juce::File would make its name UTF-8 first). */
bool MakeFileAt(const std::string& path, const std::string& text = "{}\n")
{
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return false;
    const bool written = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(file) == 0 && written;
}

class SaveDialogNames : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(folder.createDirectory());
        bytesFolder = folder.getFullPathName().toStdString();
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        DialogsFixture::TearDown();
    }

    /** Makes a file of that name (bytes) in the folder; its path. */
    std::string MakeFile(const std::string& name, const std::string& text = "{}\n") const
    {
        const std::string path = bytesFolder + "/" + name;
        EXPECT_TRUE(MakeFileAt(path, text)) << path;
        return path;
    }

    /** The dialog's list of files. */
    static juce::FileListComponent* List()
    {
        return Dialog() != nullptr ? FindComponent<juce::FileListComponent>(*Dialog()) : nullptr;
    }

    /** The row of the list whose file has that size; -1 when none has. Rows that show alike differ in it. */
    static int RowOfSize(juce::int64 size)
    {
        juce::DirectoryContentsList::FileInfo info;
        for (int row = 0; List() != nullptr && List()->directoryContentsList.getFileInfo(row, info); ++row)
            if (info.fileSize == size)
                return row;
        return -1;
    }

    /** A click on the row whose file has that size, or, with no such row, a failure and Cancel. */
    void ClickRowOfSize(juce::int64 size)
    {
        const int row = RowOfSize(size);
        if (row < 0)
        {
            ADD_FAILURE() << "no row for the file of " << size << " bytes; the rows: " << Rows();
            hand.Click(ScreenCentre(*FindButton(*Dialog(), "Cancel")));
            return;
        }
        hand.Click(List()->getScreenBounds().getPosition() + List()->getRowPosition(row, true).getCentre());
    }

    static juce::FileChooserDialogBox* Dialog() { return ShowingModal<juce::FileChooserDialogBox>(); }

    /** The rows of the dialog's list joined by "|"; "" while it lists none. */
    static std::string Rows()
    {
        auto* list = Dialog() != nullptr ? FindComponent<juce::ListBox>(*Dialog()) : nullptr;
        auto* rows = list != nullptr ? list->getModel() : nullptr;
        if (rows == nullptr || rows->getNumRows() == 0)
            return {};
        juce::StringArray names;
        for (int row = 0; row < rows->getNumRows(); ++row)
            names.add(rows->getNameForRow(row));
        return names.joinIntoString("|").toStdString();
    }

    /** The text of the dialog's file name box. */
    static std::string NameBox()
    {
        auto* browser = Dialog() != nullptr ? FindComponent<juce::FileBrowserComponent>(*Dialog()) : nullptr;
        auto* box = browser != nullptr ? FindComponent<juce::TextEditor>(*browser) : nullptr;
        return box != nullptr ? box->getText().toStdString() : std::string("(no box)");
    }

    /** showSaveDialog started at `start` (bytes): the path it answers. */
    std::string ShowSaveDialog(const std::string& start)
    {
        SetGlobal("START", start);
        return Eval("platformGUI.showSaveDialog('Save patch', START, '*.llon')");
    }

    juce::File folder = juce::File::createTempFile("kx4_save_names");
    std::string bytesFolder;
};

TEST(ShownFileNames, EachByteThatIsNotPartOfAUtf8CharacterShowsAsTheReplacementCharacter)
{
    const std::string r = kReplacement;
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"UTF-8 stays as it is", "Caf\xc3\xa9 \xf0\x9f\x8e\xb9.llon", "Caf\xc3\xa9 \xf0\x9f\x8e\xb9.llon"},
        {"a lone lead byte keeps the byte after it", "Soft \xc3.llon", "Soft " + r + ".llon"},
        {"a Latin-1 letter", "Caf\xe9", "Caf" + r},
        {"a character cut short at the end", "A\xe2\x82", "A" + r + r},
        {"an overlong form", "\xc0\xaf", r + r},
        {"a surrogate", "\xed\xa0\x80", r + r + r},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
        {"a stray continuation byte", "\x80x", r + "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orx::ShownText(c.bytes).toStdString(), c.shown) << c.what;
}

TEST(ShownFileNames, ANameChosenAsShownLeadsBackToTheEntryItStandsFor)
{
    const juce::TemporaryFile temporary;
    const juce::File folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const std::string bytes = folder.getFullPathName().toStdString();
    for (const char* name :
         {"Soft \xc3.llon", "Two \xe9.llon", "Two \xe8.llon", "Real \xef\xbf\xbd.llon", "Real \xff.llon"})
        ASSERT_TRUE(MakeFileAt(bytes + "/" + name)) << name;
    const auto chosen = [&](const std::string& name) {
        return folder.getChildFile(juce::String::fromUTF8(name.c_str()));
    };
    const std::string r = kReplacement;
    struct Case
    {
        const char* what;
        std::string chosen; // as shown
        std::string start;
        std::string onDisk;
    };
    const Case cases[] = {
        {"the one entry shown so", "Soft " + r + ".llon", "", bytes + "/Soft \xc3.llon"},
        {"a name that is there as shown", "Real " + r + ".llon", "", bytes + "/Real " + r + ".llon"},
        {"a new name", "New.llon", "", bytes + "/New.llon"},
        {"two entries shown so: a name of its own", "Two " + r + ".llon", "", bytes + "/Two " + r + ".llon"},
        {"the file the dialog started at", "Two " + r + ".llon", bytes + "/Two \xe8.llon", bytes + "/Two \xe8.llon"},
        {"the file the dialog started at, beside one named as it shows", "Real " + r + ".llon",
         bytes + "/Real \xff.llon", bytes + "/Real \xff.llon"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orx::PathOnDisk(chosen(c.chosen), c.start), c.onDisk) << c.what;
    folder.deleteRecursively();
}

// Save As of "Soft \xC3.llon": the box offers the name with U+FFFD and its whole extension, the list shows the
// file, and Save with the name as offered, or after a click on its row, answers the file's own path.
TEST_F(SaveDialogNames, ANameThatIsNotUtf8IsShownWithTheReplacementCharacterAndSavedUnderItsOwnBytes)
{
    const std::string soft = MakeFile("Soft \xc3.llon");
    MakeFile("Zed.llon");
    const std::string shown = "Soft " + kReplacement + ".llon";

    std::string offered, listed;
    steps.When([] { return Dialog() != nullptr && !Rows().empty(); },
               [&] {
                   offered = NameBox();
                   listed = Rows();
                   Shoot(*Dialog(), "save-dialog-name-not-utf8.png");
                   hand.Click(ScreenCentre(*FindButton(*Dialog(), "Save")));
               });
    EXPECT_EQ(ShowSaveDialog(soft), soft) << "Save with the name as offered";
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(offered, shown);
    EXPECT_EQ(listed, shown + "|Zed.llon");

    // Started at another file, the row chosen in the list.
    steps.When([] { return Dialog() != nullptr && !Rows().empty(); },
               [&] {
                   auto* list = FindComponent<juce::ListBox>(*Dialog());
                   hand.Click(list->getScreenBounds().getPosition() +
                              list->getRowPosition(0, true).getCentre());
               });
    steps.When([] { return Dialog() != nullptr && NameBox() == "Soft " + kReplacement + ".llon"; },
               [&] { hand.Click(ScreenCentre(*FindButton(*Dialog(), "Save"))); });
    EXPECT_EQ(ShowSaveDialog(bytesFolder + "/Zed.llon"), soft) << "Save after a click on the row";
    EXPECT_TRUE(steps.AllTaken());
}

// "Soft \xC3.llon" beside a file really named "Soft \uFFFD.llon": both show alike, and both are rows. The row picked
// is the file saved, never the other one that looks the same; started at one of them, Save as offered answers that
// one, and the list shows its own row chosen.
TEST_F(SaveDialogNames, TwoNamesThatShowAlikeAreTwoRowsAndTheRowPickedIsTheFileSaved)
{
    const std::string notUtf8 = MakeFile("Soft \xc3.llon", "{}\n");
    const std::string real = MakeFile("Soft " + kReplacement + ".llon", "{ }\n\n");
    const std::string zed = MakeFile("Zed.llon");
    const std::string shown = "Soft " + kReplacement + ".llon";
    const auto listed = [] {
        return Dialog() != nullptr && List() != nullptr && !List()->directoryContentsList.isStillLoading();
    };

    for (const auto& file : {std::pair{notUtf8, 3}, std::pair{real, 5}})
    {
        const std::string picked = file.first;
        const int size = file.second;
        std::string rows;
        steps.When(listed, [&] {
            rows = Rows();
            ClickRowOfSize(size);
        });
        steps.When([&] { return Dialog() != nullptr && NameBox() == shown; },
                   [&] { hand.Click(ScreenCentre(*FindButton(*Dialog(), "Save"))); });
        EXPECT_EQ(ShowSaveDialog(zed), picked) << "the row of the file of " << size << " bytes picked";
        EXPECT_TRUE(steps.AllTaken());
        EXPECT_EQ(rows, shown + "|" + shown + "|Zed.llon");
    }

    for (const auto& file : {std::pair{notUtf8, 3}, std::pair{real, 5}})
    {
        const std::string start = file.first;
        const int size = file.second;
        int chosenRow = -1, ownRow = -1;
        steps.When([&] { return listed() && List()->getSelectedRow() >= 0; },
                   [&] {
                       chosenRow = List()->getSelectedRow();
                       ownRow = RowOfSize(size);
                       if (start == notUtf8)
                           Shoot(*Dialog(), "save-dialog-names-alike.png");
                       hand.Click(ScreenCentre(*FindButton(*Dialog(), "Save")));
                   });
        EXPECT_EQ(ShowSaveDialog(start), start) << "Save as offered";
        EXPECT_TRUE(steps.AllTaken());
        EXPECT_EQ(chosenRow, ownRow) << "the list showed another row chosen than the file's own";
    }
}

} // namespace
} // namespace dialogs_test
