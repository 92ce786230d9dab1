// One order of names for both patch dialogs: the save dialog's file list and the listing the patch browser shows
// (orx.listFolder) give the same sequence, folders first, case-blind, numbers by value, an accented letter beside
// its plain one.

#include "dialogs_fixture.h"
#include "support/component_search.h"

#include <string>
#include <vector>

namespace dialogs_test
{
namespace
{

using FileNameOrder = DialogsFixture;
using kx4::testing::FindComponent;

/** The rows of the save dialog's list, joined by "|", a folder's name ending in "/"; empty while it loads fewer. */
std::string ListedRows(juce::Component& dialog, const juce::File& folder, std::size_t expected)
{
    juce::ListBox* list = FindComponent<juce::ListBox>(dialog);
    juce::ListBoxModel* rows = list != nullptr ? list->getModel() : nullptr;
    if (rows == nullptr || static_cast<std::size_t>(rows->getNumRows()) < expected)
        return {};
    juce::StringArray names;
    for (int row = 0; row < rows->getNumRows(); ++row)
    {
        const juce::String name = rows->getNameForRow(row);
        names.add(folder.getChildFile(name).isDirectory() ? name + "/" : name);
    }
    return names.joinIntoString("|").toStdString();
}

TEST_F(FileNameOrder, TheSaveDialogAndThePatchListingListNamesInOneOrder)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own save dialog cannot be driven here";
    struct Case
    {
        const char* what;
        std::vector<std::string> listed; // in the order expected; a folder's name ends in "/"
    };
    const Case cases[] = {
        {"case does not matter", {"alpha.llon", "Beta.llon", "gamma.llon", "ZULU.llon"}},
        {"numbers by value", {"Mine.llon", "Mine 2.llon", "Mine 10.llon", "mine 11.llon", "Mine 100.llon"}},
        {"accented letters beside their plain one",
         {"Agent.llon", "\xc3\xa4hnlich.llon", "Alpha.llon", "Eagle.llon", "\xc3\x89" "cho.llon", "Edge.llon",
          "Oboe.llon", "\xc3\x96lfass.llon", "Orgel.llon", "Stra\xc3\x9f" "e.llon", "Strict.llon", "Zoo.llon"}},
        {"folders first, in the same order",
         {"\xc3\x84rger/", "bells 2/", "Bells 10/", "Zebra/", "Apple.llon", "apple 2.llon"}},
        {"names alike but for case or accent in one fixed order", {"ABC.llon", "abc.llon", "Eco.llon", "\xc3\x89" "co.llon"}},
    };
    for (const Case& c : cases)
    {
        const juce::TemporaryFile folderName;
        const juce::File folder = folderName.getFile();
        ASSERT_TRUE(folder.createDirectory());
        // Made in an order of their own: what each list shows is its own sorting.
        for (auto name = c.listed.rbegin(); name != c.listed.rend(); ++name)
        {
            const juce::File entry = folder.getChildFile(juce::String::fromUTF8(name->c_str()).trimCharactersAtEnd("/"));
            ASSERT_TRUE(name->back() == '/' ? entry.createDirectory().wasOk() : entry.replaceWithText("{}")) << *name;
        }
        ASSERT_TRUE(folder.getChildFile("read me.txt").replaceWithText("neither lists it"));
        std::string expected;
        for (const std::string& name : c.listed)
            expected += (expected.empty() ? "" : "|") + name;

        std::string inSaveDialog;
        steps.When([&] {
            auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
            return dialog != nullptr && !(inSaveDialog = ListedRows(*dialog, folder, c.listed.size())).empty();
        },
                   [&] { hand.Click(ScreenCentre(*FindButton(*ShowingModal<juce::FileChooserDialogBox>(), "Cancel"))); });
        SetGlobal("START", folder.getChildFile("Untitled.llon").getFullPathName().toStdString());
        EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.llon')"), "nil") << c.what;
        EXPECT_TRUE(steps.AllTaken()) << c.what;
        EXPECT_EQ(inSaveDialog, expected) << c.what << ": the save dialog";

        SetGlobal("FOLDER", folder.getFullPathName().toStdString());
        EXPECT_EQ(Eval("(function()\n"
                       "  local listing, shown = orx.listFolder(FOLDER, '*.llon'), {}\n"
                       "  for _, name in ipairs(listing.folders) do shown[#shown + 1] = name .. '/' end\n"
                       "  for _, name in ipairs(listing.files) do shown[#shown + 1] = name end\n"
                       "  return table.concat(shown, '|')\n"
                       "end)()"),
                  expected)
            << c.what << ": orx.listFolder";
        folder.deleteRecursively();
    }
}

} // namespace
} // namespace dialogs_test
