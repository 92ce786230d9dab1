// One order of names for both patch dialogs: the save dialog's file list and the listing the patch browser shows
// (orx.listFolder) give the same sequence, folders first, letters of every script as letters, case-blind, numbers
// by value, an accented letter beside its plain one; and the same whatever locale the process runs in.

#include "dialogs_fixture.h"
#include "support/component_search.h"
#include "support/locale_names.h"
#include "support/required_locales.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dialogs_test
{
namespace
{

using FileNameOrder = DialogsFixture;
using kx4::testing::FindComponent;
using kx4::testing::ScopedProcessLocale;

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

/** The names in an order that is neither theirs nor its reverse (a folder may list them as made, or newest first):
    every second one from the second, then the others backwards. */
std::vector<std::string> Scrambled(const std::vector<std::string>& names)
{
    std::vector<std::string> made;
    for (std::size_t i = 1; i < names.size(); i += 2)
        made.push_back(names[i]);
    for (std::size_t i = (names.size() - 1) / 2 * 2 + 1; i-- > 0;)
        if (i % 2 == 0)
            made.push_back(names[i]);
    return made;
}

TEST_F(FileNameOrder, TheSaveDialogAndThePatchListingListNamesInOneOrderWhateverTheLocale)
{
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
        // In character codes Greek and Cyrillic capitals come before all small letters: "альт" after "Бас".
        {"letters of every script, case-blind",
         {"Zebra/", "\xd0\xb0\xd1\x80\xd1\x85\xd0\xb8\xd0\xb2/" /* архив */,
          "\xd0\xaf\xd1\x89\xd0\xb8\xd0\xba/" /* Ящик */, "1 Bass.llon", "Alpha.llon", "\xc3\x89" "clair.llon",
          "Zed.llon", "\xce\xb1\xce\xbb\xcf\x86\xce\xb1.llon" /* αλφα */, "\xce\xa9mega.llon",
          "\xcf\x89mega 2.llon", "\xd0\xb0\xd0\xbb\xd1\x8c\xd1\x82.llon" /* альт */,
          "\xd0\x91\xd0\xb0\xd1\x81.llon" /* Бас */, "\xd0\xb1\xd0\xb0\xd1\x81 2.llon" /* бас 2 */,
          "\xd0\x91\xd0\xb0\xd1\x81 10.llon" /* Бас 10 */}},
    };
    // The process's locale is the host's: a plug-in lists as the standalone does, whichever it set.
    const char* const locales[] = {"C", "C.UTF-8"};
    // Decided before any check: a skip after some locales have run would hide the ones that did not.
    for (const char* locale : locales)
        if (!ScopedProcessLocale(locale).IsSet())
            KX4_REQUIRE_TEST_LOCALE(std::string("needs the locale ") + locale);
    for (const char* locale : locales)
    {
        const ScopedProcessLocale inProcess(locale);
        ASSERT_TRUE(inProcess.IsSet()) << locale;
        for (const Case& c : cases)
        {
            const std::string what = std::string(c.what) + " (locale " + locale + ")";
            const juce::TemporaryFile folderName;
            const juce::File folder = folderName.getFile();
            ASSERT_TRUE(folder.createDirectory());
            // Made in an order of their own: what each list shows is its own sorting.
            for (const std::string& name : Scrambled(c.listed))
            {
                const juce::File entry =
                    folder.getChildFile(juce::String::fromUTF8(name.c_str()).trimCharactersAtEnd("/"));
                ASSERT_TRUE(name.back() == '/' ? entry.createDirectory().wasOk() : entry.replaceWithText("{}")) << name;
            }
            ASSERT_TRUE(folder.getChildFile("read me.txt").replaceWithText("neither lists it"));
            std::string expected;
            for (const std::string& name : c.listed)
                expected += (expected.empty() ? "" : "|") + name;

            std::string inSaveDialog;
            steps.When(
                [&] {
                    auto* dialog = ShowingModal<juce::FileChooserDialogBox>();
                    return dialog != nullptr && !(inSaveDialog = ListedRows(*dialog, folder, c.listed.size())).empty();
                },
                [&] { hand.Click(ScreenCentre(*FindButton(*ShowingModal<juce::FileChooserDialogBox>(), "Cancel"))); });
            SetGlobal("START", folder.getChildFile("Untitled.llon").getFullPathName().toStdString());
            EXPECT_EQ(Eval("platformGUI.showSaveDialog('Save patch', START, '*.llon')"), "nil") << what;
            EXPECT_TRUE(steps.AllTaken()) << what;
            EXPECT_EQ(inSaveDialog, expected) << what << ": the save dialog";

            SetGlobal("FOLDER", folder.getFullPathName().toStdString());
            EXPECT_EQ(Eval("(function()\n"
                           "  local listing, shown = orx.listFolder(FOLDER, '*.llon'), {}\n"
                           "  for _, name in ipairs(listing.folders) do shown[#shown + 1] = name .. '/' end\n"
                           "  for _, name in ipairs(listing.files) do shown[#shown + 1] = name end\n"
                           "  return table.concat(shown, '|')\n"
                           "end)()"),
                      expected)
                << what << ": orx.listFolder";
            folder.deleteRecursively();
        }
    }
}

} // namespace
} // namespace dialogs_test
