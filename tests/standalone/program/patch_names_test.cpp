// Patch names as the window shows them, through the X server with and without a window manager: names that differ
// only in spaces at their ends are rows a user can tell apart, and the top bar shows them as the rows do; a file
// whose name is not UTF-8 shows U+FFFD for its bad bytes in the top bar and the Save dialog, which offers and lists
// it as Open does and saves it where it lies; a patch file that links to nothing is listed, marked, and opening it
// says what is missing; and an empty patch file is refused with a word, as a damaged one is.

#include "patch_menu_fixture.h"

#include "support/component_search.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>

namespace standalone_test
{
namespace
{

using dialogs_test::FindButton;
using dialogs_test::ScreenCentre;
using dialogs_test::ShowingModal;
using kx4::testing::FindComponent;
using kx4::testing::SaveScreenshot;

const std::string kReplacement = "\xef\xbf\xbd"; // U+FFFD
const std::string kSpaceSign = "\xe2\x90\xa3";   // U+2423

class PatchNames : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    std::string Desktop() const { return GetParam() ? "managed" : "bare"; }

    std::string MyPatches() const
    {
        return data_.getChildFile("Orrexa/Voltarium KX-4/Patches").getFullPathName().toStdString();
    }

    /** Writes a patch file of that name (bytes, UTF-8 or not) into My Patches; its path. */
    std::string WritePatch(const std::string& name, const std::string& text) const
    {
        juce::File(MyPatches()).createDirectory();
        const std::string path = MyPatches() + "/" + name;
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(file, 0) << path;
        if (file >= 0)
        {
            EXPECT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            ::close(file);
        }
        return path;
    }

    /** The names in My Patches, as bytes. */
    std::set<std::string> NamesOnDisk() const
    {
        std::set<std::string> names;
        if (DIR* dir = ::opendir(MyPatches().c_str()))
        {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.')
                    names.insert(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

    std::string InitText()
    {
        return RunLua(*editor_, "return (require('patch_folders').read(require('factory_patches').path('Init')))");
    }

    std::string Session(const std::string& field)
    {
        return RunLua(*editor_, "return tostring(package.loaded.app.session." + field + ")");
    }

    /** Patch, Open..., a click on the row with that text and Return: the patch opens (or is refused). */
    void OpenRow(const std::string& row)
    {
        juce::DialogWindow* browser = ShowBrowser();
        ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
        orx::TreeView* view = TreeViewIn(*browser);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ClickRow(*view, juce::String::fromUTF8(row.c_str()))) << "no row " << row;
        x_.Key(XK_Return, pumpFor_);
    }

    /** What the screen shows of the top bar's name. */
    juce::Image NameOnScreen()
    {
        pumpUntil([&] { return RunLua(*editor_, "return package.loaded.app.topBar.patchName") == Session("name"); },
                  3000);
        pump(300);
        const juce::Rectangle<int> name =
            Area(*editor_, "require('top_bar').controls(package.loaded.app.editor.parts.topBar).name");
        return x_.CaptureScreen().getClippedImage(name + OnScreen(x_, *editor_).getPosition());
    }

    /** Records every message the patch steps tell or ask into the global `told`, and still shows it. */
    void RecordMessages()
    {
        RunLua(*editor_, "told = {}\nlocal ui = package.loaded.app.commands.ui\n"
                         "for _, step in ipairs(recording and {} or { 'tell', 'ask' }) do\n"
                         "  local show = ui[step]\n"
                         "  ui[step] = function(title, message) told[#told + 1] = message return show(title, message) end\n"
                         "end\n"
                         "recording = true");
    }
};

// "Zed", "Zed " and " Zed" in My Patches: three rows that read apart, each opening its own file.
TEST_P(PatchNames, NamesThatDifferOnlyInSpacesAtTheirEndsReadApartInTheBrowser)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const std::string text = InitText();
    ASSERT_FALSE(text.empty());
    WritePatch("Zed.llon", text);
    const std::string trailing = WritePatch("Zed .llon", text);
    WritePatch(" Zed.llon", text);

    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    orx::TreeView* view = TreeViewIn(*browser);
    ASSERT_NE(view, nullptr);
    for (const std::string& row : {std::string("Zed"), "Zed" + kSpaceSign, kSpaceSign + "Zed"})
        EXPECT_NE(RowWithText(*view, juce::String::fromUTF8(row.c_str())), nullptr) << "no row " << row;
    ASSERT_TRUE(ClickRow(*view, juce::String::fromUTF8(("Zed" + kSpaceSign).c_str())));
    pump(200);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *browser)),
                   "standalone/patch_names_spaces_" + Desktop() + ".png");
    x_.Key(XK_Return, pumpFor_);
    EXPECT_TRUE(pumpUntil([&] { return Session("file") == trailing; })) << "opened " << Session("file");
    EXPECT_EQ(Session("name"), "Zed ");
    window_.reset();
}

// "Zed " opened: the top bar shows "Zed\u2423", as its row in the browser, and not what it shows for "Zed"; with
// unsaved changes "Zed\u2423 *".
TEST_P(PatchNames, TheTopBarShowsANamesEndSpacesAsTheBrowserDoes)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const std::string text = InitText();
    ASSERT_FALSE(text.empty());
    WritePatch("Zed.llon", text);
    const std::string trailing = WritePatch("Zed .llon", text);
    OpenRow("Zed" + kSpaceSign);
    ASSERT_TRUE(pumpUntil([&] { return Session("file") == trailing; })) << "opened " << Session("file");

    const juce::Image withSpace = NameOnScreen();
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *editor_).withHeight(60)),
                   "standalone/patch_names_top_bar_end_space_" + Desktop() + ".png");
    RunLua(*editor_, "local s = package.loaded.app.session\ns.name = 'Zed'\ns.markSaved()");
    const juce::Image without = NameOnScreen();
    EXPECT_GT(kx4::testing::DifferingPixels(withSpace, without), 20) << "the bar shows \"Zed \" as \"Zed\"";
    RunLua(*editor_, "local s = package.loaded.app.session\ns.name = 'Zed '\ns.markSaved()\ns.setCableLevel(100)");
    pumpUntil([&] { return RunLua(*editor_, "return tostring(package.loaded.app.topBar.modified)") == "true"; }, 3000);
    EXPECT_EQ(RunLua(*editor_,
                     "local bar = package.loaded.app.topBar\nreturn bar.nameText(bar.patchName, bar.modified)"),
              "*Zed" + kSpaceSign);
    NameOnScreen();
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *editor_).withHeight(60)),
                   "standalone/patch_names_top_bar_end_space_modified_" + Desktop() + ".png");
    window_.reset();
}

// "Lead.llon" links to a file that is gone: the browser lists it, marked, and opening it says which file is missing;
// the patch open before stays.
TEST_P(PatchNames, APatchFileThatLinksToNothingIsListedMarkedAndOpeningItSaysWhatIsMissing)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    WritePatch("Bass.llon", InitText());
    ASSERT_EQ(::symlink("Shared/Gone.llon", (MyPatches() + "/Lead.llon").c_str()), 0);
    RecordMessages();

    juce::DialogWindow* browser = ShowBrowser();
    ASSERT_NE(browser, nullptr) << "Patch, Open... showed no browser";
    orx::TreeView* view = TreeViewIn(*browser);
    ASSERT_NE(view, nullptr);
    const juce::String marked = "Lead (its file is missing)";
    ASSERT_TRUE(ClickRow(*view, marked)) << "no row " << marked;
    pump(200);
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *browser)),
                   "standalone/patch_names_link_to_nothing_" + Desktop() + ".png");
    dialogs_test::Steps steps{hand_};
    steps.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
               [&] {
                   auto* box = ShowingModal<juce::AlertWindow>();
                   SaveScreenshot(hand_.Capture(box->getScreenBounds()),
                                  "standalone/patch_names_link_to_nothing_said_" + Desktop() + ".png");
                   hand_.Click(ScreenCentre(*FindButton(*box, "OK")));
               });
    x_.Key(XK_Return, pumpFor_);
    ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 8000)) << "opening it said nothing";
    EXPECT_EQ(RunLua(*editor_, "return told[1]"),
              "The file \"" + MyPatches() + "/Lead.llon\" could not be read:\nThe file it links to, \"" + MyPatches() +
                  "/Shared/Gone.llon\", is missing.");
    EXPECT_EQ(Session("name"), "Init") << "the patch open before was replaced";
    window_.reset();
}

// A zero-byte file, what a save cut short leaves: Open refuses it with a word, and the patch open before stays.
TEST_P(PatchNames, AnEmptyPatchFileIsRefusedAndThePatchOpenStays)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    for (const std::string& empty : {std::string(), std::string(" \n\n")})
    {
        WritePatch("Empty.llon", empty);
        RecordMessages();
        dialogs_test::Steps steps{hand_};
        steps.When([] { return ShowingModal<juce::AlertWindow>() != nullptr; },
                   [&] {
                       auto* box = ShowingModal<juce::AlertWindow>();
                       if (empty.empty())
                           SaveScreenshot(hand_.Capture(box->getScreenBounds()),
                                          "standalone/patch_names_empty_refused_" + Desktop() + ".png");
                       hand_.Click(ScreenCentre(*FindButton(*box, "OK")));
                   });
        OpenRow("Empty");
        ASSERT_TRUE(pumpUntil([&] { return steps.AllTaken(); }, 8000)) << "no word for an empty file";
        EXPECT_EQ(RunLua(*editor_, "return told[1]"),
                  "The patch \"Empty\" could not be loaded:\nThe patch file is empty.");
        EXPECT_EQ(Session("name"), "Init") << "the patch open before was replaced";
        EXPECT_EQ(Session("file"), "nil");
    }
    window_.reset();
}

// "Soft \xC3.llon" opened, then Patch, Save As: the top bar shows U+FFFD for the bad byte; the dialog offers the
// name as shown, with its whole extension, lists the file as Open does, and Save writes that very file, asking
// nothing and making no other.
TEST_P(PatchNames, ANameThatIsNotUtf8ShowsTheReplacementCharacterAndSaveAsKeepsItsFile)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const std::string soft = WritePatch("Soft \xc3.llon", InitText());
    OpenRow("Soft " + kReplacement);
    ASSERT_TRUE(pumpUntil([&] { return Session("file") == soft; })) << "opened " << Session("file");
    ASSERT_EQ(Session("name"), "Soft \xc3");

    // The top bar draws the name as it draws the same name written with U+FFFD.
    const juce::Image asOpened = NameOnScreen();
    SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *editor_).withHeight(60)),
                   "standalone/patch_names_top_bar_" + Desktop() + ".png");
    RunLua(*editor_, "local s = package.loaded.app.session\ns.name = 'Soft " + kReplacement + "'\ns.markSaved()");
    const juce::Image asShown = NameOnScreen();
    EXPECT_LT(kx4::testing::DifferingPixels(asOpened, asShown), 10)
        << "the top bar does not show U+FFFD for the bad byte";
    RunLua(*editor_, "local s = package.loaded.app.session\ns.name = 'Soft \\195'\ns.markSaved()");

    RecordMessages();
    dialogs_test::Steps steps{hand_};
    std::string offered, listed;
    steps.When(
        [] {
            auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
            auto* list = dialog != nullptr ? FindComponent<juce::ListBox>(*dialog) : nullptr;
            return list != nullptr && list->getModel() != nullptr && list->getModel()->getNumRows() > 0;
        },
        [&] {
            auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
            auto* rows = FindComponent<juce::ListBox>(*dialog)->getModel();
            juce::StringArray names;
            for (int row = 0; row < rows->getNumRows(); ++row)
                names.add(rows->getNameForRow(row));
            listed = names.joinIntoString("|").toStdString();
            offered = FindComponent<juce::TextEditor>(*FindComponent<juce::FileBrowserComponent>(*dialog))
                          ->getText().toStdString();
            SaveScreenshot(hand_.Capture(dialog->getScreenBounds()),
                           "standalone/patch_names_save_as_not_utf8_" + Desktop() + ".png");
            hand_.Click(ScreenCentre(*FindButton(*dialog, "Save")));
        });
    EXPECT_EQ(RunLua(*editor_, "return tostring(package.loaded.app.commands:saveAs())"), "true");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(offered, "Soft " + kReplacement + ".llon");
    EXPECT_EQ(listed, "Soft " + kReplacement + ".llon");
    EXPECT_EQ(RunLua(*editor_, "return tostring(#told)"), "0")
        << "Save As asked or told: " << RunLua(*editor_, "return told[1]");
    EXPECT_EQ(NamesOnDisk(), std::set<std::string>{"Soft \xc3.llon"});
    EXPECT_EQ(Session("file"), soft);
    EXPECT_EQ(Session("name"), "Soft \xc3");
    window_.reset();
}

// "Soft \xC3.llon" open, and a file really named "Soft \uFFFD.llon" beside it: the Save dialog lists two rows that
// look the same, the patch's own chosen; picking it saves that very file, asking nothing, and the other stays as it
// was.
TEST_P(PatchNames, OfTwoNamesThatShowAlikeSaveAsWritesTheRowPicked)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const std::string text = InitText();
    const std::string soft = WritePatch("Soft \xc3.llon", text);
    const std::string other = "{ racks = {} }\n";
    const std::string real = WritePatch("Soft " + kReplacement + ".llon", other);
    RunLua(*editor_, "package.loaded.app.commands:openFile('" + MyPatches() + "/Soft \\195.llon')");
    ASSERT_EQ(Session("file"), soft);
    RunLua(*editor_, "package.loaded.app.session.setCableLevel(100)");
    RecordMessages();

    const auto list = [] {
        auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
        auto* found = dialog != nullptr ? FindComponent<juce::FileListComponent>(*dialog) : nullptr;
        return found != nullptr && !found->directoryContentsList.isStillLoading() ? found : nullptr;
    };
    const auto rowOfSize = [&](std::size_t size) {
        juce::DirectoryContentsList::FileInfo info;
        for (int row = 0; list()->directoryContentsList.getFileInfo(row, info); ++row)
            if (info.fileSize == static_cast<juce::int64>(size))
                return row;
        return -1;
    };
    dialogs_test::Steps steps{hand_};
    int rows = 0, chosen = -1, own = -1;
    steps.When([&] { return list() != nullptr; },
               [&] {
                   rows = list()->directoryContentsList.getNumFiles();
                   chosen = list()->getSelectedRow();
                   own = rowOfSize(text.size());
                   SaveScreenshot(hand_.Capture(ShowingModal<juce::FileChooserDialogBox>()->getScreenBounds()),
                                  "standalone/patch_names_alike_" + Desktop() + ".png");
                   const int row = own >= 0 ? own : 0;
                   hand_.Click(list()->getScreenBounds().getPosition() + list()->getRowPosition(row, true).getCentre());
               });
    steps.When([&] { return list() != nullptr && list()->getSelectedRow() >= 0; },
               [&] { hand_.Click(ScreenCentre(*FindButton(*ShowingModal<juce::FileChooserDialogBox>(), "Save"))); });
    EXPECT_EQ(RunLua(*editor_, "return tostring(package.loaded.app.commands:saveAs())"), "true");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(rows, 2) << "two rows that look the same, and nothing else";
    EXPECT_EQ(chosen, own) << "the patch's own row was not the one chosen";
    EXPECT_EQ(RunLua(*editor_, "return tostring(#told)"), "0")
        << "Save As asked or told: " << RunLua(*editor_, "return told[1]");
    EXPECT_EQ(juce::File(real).loadFileAsString().toStdString(), other) << "the other file was written";
    std::string written;
    if (const int file = ::open(soft.c_str(), O_RDONLY); file >= 0)
    {
        char buffer[65536];
        const ssize_t length = ::read(file, buffer, sizeof buffer);
        written.assign(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
        ::close(file);
    }
    EXPECT_NE(written.find("cableLevel=100"), std::string::npos) << "the patch's own file was not written";
    EXPECT_EQ(Session("file"), soft);
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, PatchNames, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
