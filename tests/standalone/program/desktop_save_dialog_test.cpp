// The program's Save As through the desktop's own dialog, zenity or kdialog, as the program uses it where the
// desktop has one: a stand-in of the dialog program on PATH answers as the case says (a typed name, Cancel, a name in
// a sub-folder), and the patch is saved where the answer says, or nowhere. The stand-in writes down where it started
// and what it was asked, so that the dialog is seen to start in the patches folder.

#include "patch_menu_fixture.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace standalone_test
{
namespace
{

struct DialogCase
{
    const char* name;
    /** The dialog program: "zenity" or "kdialog". */
    const char* program;
    /** What the user answers, relative to the patches folder; null for Cancel. */
    const char* answer;
    /** The file saved, relative to the patches folder; null for none. */
    const char* saved;
};

void PrintTo(const DialogCase& dialogCase, std::ostream* out)
{
    *out << dialogCase.name;
}

const DialogCase kCases[] = {
    {"ZenityTypedName", "zenity", "Lead", "Lead.llon"},
    {"ZenityCancel", "zenity", nullptr, nullptr},
    {"ZenityNameInASubFolder", "zenity", "Pads/Warm.llon", "Pads/Warm.llon"},
    {"KdialogTypedName", "kdialog", "Lead", "Lead.llon"},
    {"KdialogCancel", "kdialog", nullptr, nullptr},
    {"KdialogNameInASubFolder", "kdialog", "Pads/Warm.llon", "Pads/Warm.llon"},
};

class DesktopSaveDialog : public PatchMenuAndBrowser, public ::testing::WithParamInterface<DialogCase>
{
protected:
    /** The stand-in dialog program, first on PATH: it writes down its working folder and arguments, then answers the
        full path of `answer` under `folder` as the desktop's dialogs do, or ends as Cancel does. */
    void StandIn(const DialogCase& dialogCase, const juce::File& folder)
    {
        const juce::String part = "'" + bin_.Path("record.part") + "'";
        juce::StringArray lines{"#!/bin/sh",
                                "{ pwd -P; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; } > " + part,
                                "mv " + part + " '" + bin_.Path("record") + "'"};
        lines.add(dialogCase.answer != nullptr
                      ? "printf '%s\\n' '" + folder.getChildFile(dialogCase.answer).getFullPathName() + "'"
                      : juce::String("exit 1"));
        bin_.WriteText(dialogCase.program, lines.joinIntoString("\n") + "\n").setExecutePermission(true);
        const char* path = std::getenv("PATH");
        path_.emplace("PATH", bin_.Path().toStdString() + ":" + (path != nullptr ? path : ""));
        // kdialog is the desktop's dialog in a KDE session; elsewhere zenity is.
        kde_.emplace("KDE_FULL_SESSION", std::string(dialogCase.program) == "kdialog" ? "true" : "");
    }

    /** What the stand-in wrote down: its working folder, then its arguments; empty until it ran. */
    juce::StringArray Record() const
    {
        return juce::StringArray::fromLines(juce::File(bin_.Path("record")).loadFileAsString().trimEnd());
    }

    kx4::testing::TempDataFolder bin_;
    std::optional<ScopedEnvironment> path_;
    std::optional<ScopedEnvironment> kde_;
};

TEST_P(DesktopSaveDialog, SavesWhereTheDialogAnswersAndNothingOnCancel)
{
    const DialogCase& dialogCase = GetParam();
    Start(false);
    ASSERT_NE(editor_, nullptr);
    content(*window_).desktopFileDialog = true;
    const juce::File patches = data_.getChildFile("Orrexa/Voltarium KX-4/Patches");
    ASSERT_TRUE(patches.getChildFile("Pads").createDirectory());
    StandIn(dialogCase, patches);
    const auto patchFiles = [&] { return patches.findChildFiles(juce::File::findFiles, true, "*.llon"); };

    EXPECT_EQ(RunLua(*editor_, "return tostring(package.loaded.app.commands:saveAs())"),
              dialogCase.saved != nullptr ? "true" : "false");

    const juce::StringArray record = Record();
    ASSERT_GE(record.size(), 2) << "the desktop's dialog did not run";
    const bool zenity = std::string(dialogCase.program) == "zenity";
    // Each starts in the patches folder: zenity as its working folder, kdialog given it.
    EXPECT_TRUE(record.contains(zenity ? "--save" : "--getsavefilename")) << record.joinIntoString("|");
    EXPECT_EQ(zenity ? record[0] : record[record.indexOf("--getsavefilename") + 1], patches.getFullPathName())
        << "the dialog did not start in the patches folder: " << record.joinIntoString("|");

    if (dialogCase.saved == nullptr)
    {
        EXPECT_TRUE(patchFiles().isEmpty()) << "Cancel saved " << patchFiles()[0].getFullPathName();
    }
    else
    {
        const juce::File saved = patches.getChildFile(dialogCase.saved);
        ASSERT_TRUE(saved.existsAsFile()) << "nothing saved at " << saved.getFullPathName();
        EXPECT_EQ(patchFiles().size(), 1);
        EXPECT_TRUE(saved.loadFileAsString().contains("\"Module\"")) << "the file saved holds no patch";
    }
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Answers, DesktopSaveDialog, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace standalone_test
