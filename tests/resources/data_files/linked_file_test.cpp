/*
 * Checks how a requested path is redirected by a small text file beside it, named like the target
 * plus ".orxlink", whose first line names another folder. Each test builds a folder tree, resolves
 * a path and compares both the returned file and what was printed to stderr. When a link leads
 * nowhere, the requested file itself comes back, so a caller sees a failure through the message or
 * by testing that the file exists.
 */
#include "resources/data_files/linked_file.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

namespace kx4::testing
{
namespace
{

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Every case asks for products/a.png, which is not there itself. "shared/a.png" exists; "onward/" holds only
// a further link.
struct LinkCase
{
    // Also becomes the test's name suffix, so it must be unique and hold no spaces or punctuation.
    const char* name;
    const char* linkText; // null: no link file
    // When false, the requested path is expected back unchanged.
    bool resolves;
    const char* message; // expected start of the error output, empty for none
};

class LinkedFileTest : public ::testing::TestWithParam<LinkCase>
{
protected:
    // GoogleTest builds a new fixture for each case, so a link file written by one case cannot be
    // seen by the next.
    LinkedFileTest()
    {
        data.WritePng("shared/a.png", 2, 2);
        data.WriteText("onward/a.png.orxlink", "../shared");
    }
    TempDataFolder data;
};

TEST_P(LinkedFileTest, ResolvesOneHopToAnExistingFolder)
{
    const LinkCase& c = GetParam();
    const juce::File requested = data.Folder("products").getChildFile("a.png");
    if (c.linkText != nullptr)
    {
        // The temporary folder's path is known only at run time, so the table writes it as $ROOT
        // and it is filled in here.
        data.WriteText("products/a.png.orxlink", juce::String(c.linkText).replace("$ROOT", data.Path()));
    }

    CaptureStderr();
    const juce::File resolved = orx::GetJuceFileAtPath(requested);
    const std::string errors = GetCapturedStderr();

    EXPECT_EQ(resolved, c.resolves ? data.Root().getChildFile("shared/a.png") : requested) << c.name;
    if (*c.message == '\0')
    {
        EXPECT_EQ(errors, "") << c.name;
    }
    else
    {
        // `rfind(text, 0)` matches at the start only; the rest of the line is left open, and the
        // newline count makes sure that one message was printed.
        EXPECT_EQ(errors.rfind(c.message, 0), 0u) << c.name << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
    }
}

// The first message is for a link that is empty or cannot be read, the second for a link that was
// read but whose target file is not there.
const char* const kInvalid = "orx::GetJuceFileAtPath - invalid orxlink file or bad permissions for ";
const char* const kMissing = "orx::GetJuceFileAtPath - linked file ";

// The link text is taken relative to the folder of the requested file: products plus "../shared"
// gives shared/a.png. A carriage return alone ends the first line too. Trailing spaces are part of
// the name, so "../shared " is another folder, which does not exist.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFileTest,
    ::testing::Values(LinkCase{"NoLink", nullptr, false, ""}, LinkCase{"RelativeSlash", "../shared", true, ""},
                      LinkCase{"RelativeBackslash", "..\\shared", true, ""},
                      LinkCase{"TrailingSeparator", "..\\shared\\", true, ""},
                      LinkCase{"Absolute", "$ROOT/shared", true, ""},
                      LinkCase{"CrLfFurtherLinesIgnored", "../shared\r\n../elsewhere\r\n", true, ""},
                      LinkCase{"LoneCr", "../shared\r../elsewhere", true, ""},
                      LinkCase{"EmptyLink", "", false, kInvalid}, LinkCase{"SpacesKept", "../shared ", false, kMissing},
                      LinkCase{"FolderMissing", "../nowhere", false, kMissing},
                      LinkCase{"FolderWithoutTheFile", "../products", false, kMissing},
                      LinkCase{"SecondLinkNotFollowed", "../onward", false, kMissing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkedFile, AnExistingFileWinsOverItsLink)
{
    TempDataFolder data;
    const juce::File own = data.WritePng("products/a.png", 1, 1);
    data.WritePng("shared/a.png", 2, 2);
    data.WriteText("products/a.png.orxlink", "../shared");
    // Both files exist and the link is valid, so getting `own` back shows that the link is not
    // consulted first.
    EXPECT_EQ(orx::GetJuceFileAtPath(own), own);
}

TEST(LinkedFile, ALinkThatCannotBeReadIsReportedAndNotFollowed)
{
    TempDataFolder data;
    data.WritePng("shared/a.png", 2, 2);
    // A folder in place of the link file cannot be read as text.
    data.Folder("products/a.png.orxlink");
    const juce::File requested = data.Root().getChildFile("products/a.png");

    CaptureStderr();
    EXPECT_EQ(orx::GetJuceFileAtPath(requested), requested);
    EXPECT_EQ(GetCapturedStderr(),
              std::string(kInvalid) +
                  data.Root().getChildFile("products/a.png.orxlink").getFullPathName().toStdString() + "\n");
}

TEST(LinkedFile, FolderHelpersResolveTheChild)
{
    TempDataFolder data;
    const juce::File real = data.WritePng("shared/b.png", 2, 2);
    data.WriteText("products/b.png.orxlink", "../shared");
    // The two helpers differ in how they take the folder, as a juce::File or as a string; both
    // must follow the link.
    EXPECT_EQ(GetLinkedChildFile(data.Root().getChildFile("products"), "b.png"), real);
    EXPECT_EQ(GetLinkedFileInFolder(data.Path("products"), "b.png"), real);

    // A relative folder is taken from the working folder, never from the file system root.
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
    // The working folder is process-wide state. The checks that follow use EXPECT, which carries
    // on after a failure, so the line that restores it is still reached.
    data.Root().setAsCurrentWorkingDirectory();
    EXPECT_EQ(GetLinkedFileInFolder("products", "b.png"), real);
    // An empty folder name means the working folder itself, here the root of the temporary tree.
    EXPECT_EQ(GetLinkedFileInFolder("", "shared"), data.Root().getChildFile("shared"));
    previous.setAsCurrentWorkingDirectory();
}

} // namespace
} // namespace kx4::testing
