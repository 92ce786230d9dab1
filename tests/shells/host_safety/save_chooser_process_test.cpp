// The desktop's save dialog, as a plug-in's Save dialog opens it through the framework's file chooser, in the
// process of a host: the dialog program (a stand-in zenity on the test's own PATH) starts in the folder of the file
// offered and gets the window to sit over, while the process keeps its own working folder and environment; and no
// child is left behind, running or unreaped, whether the dialog is cancelled, answers, or is closed with the chooser
// while it is still open. The host's framework library is built from the same patched copy as every plug-in's.

#include "process_watch.h"

#include "support/message_loop.h"
#include "support/temp_data_folder.h"
#include "support/x_errors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace host_safety_test
{
namespace
{

using kx4::testing::PumpUntil;
using kx4::testing::TakeProcessStarts;

/** How the dialog ends, and what the host had set before it opened. */
struct Ending
{
    const char* name;
    /** The stand-in's last line: how it leaves. */
    const char* last;
    /** The chooser is destroyed while the dialog is still open, as when its owner closes. */
    bool closedWhileOpen;
    /** The host's own WINDOWID, or none. */
    const char* hostWindowId;
    /** The file chosen, relative to the start folder; empty for none. */
    const char* chosen;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

const Ending kEndings[] = {
    {"cancelled", "exit 1", false, "4242", ""},
    // zenity answers with a full path; one relative to the folder it ran in is taken as that folder's.
    {"chosen", "printf '%s\\n' 'Lead.kx4'", false, nullptr, "Lead.kx4"},
    {"closed_while_open", "exec /bin/sleep 60", true, nullptr, ""},
};

std::vector<std::string> Environment()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    return variables;
}

/** The variables of the environment now that differ from `before`: "-" gone or changed, "+" new or changed. */
std::string EnvironmentChangedFrom(const std::vector<std::string>& before)
{
    const std::vector<std::string> now = Environment();
    std::string changes;
    for (const std::string& variable : before)
        if (std::find(now.begin(), now.end(), variable) == now.end())
            changes += "-" + variable + " ";
    for (const std::string& variable : now)
        if (std::find(before.begin(), before.end(), variable) == before.end())
            changes += "+" + variable + " ";
    return changes;
}

std::string WorkingFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

std::string RealPath(const juce::File& file)
{
    char buffer[PATH_MAX];
    return ::realpath(file.getFullPathName().toRawUTF8(), buffer) != nullptr ? buffer : "";
}

/** A top-level window of the host's with the keyboard focus, which the dialog is to sit over. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow() : juce::DocumentWindow("Host", juce::Colours::darkgrey, 0)
    {
        setContentOwned(new juce::Component(), false);
        setBounds(40, 40, 320, 200);
        setVisible(true);
        toFront(true);
    }

    juce::String Id() const
    {
        return juce::String(static_cast<juce::uint64>(reinterpret_cast<juce::pointer_sized_uint>(getWindowHandle())));
    }
};

class SaveChooser : public ::testing::TestWithParam<Ending>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kx4::testing::ProcessStartsAreWatched())
            << "the program's own process-starting functions are not the ones libraries call";
        kx4::testing::IgnoreXErrors();
        startFolder_ = WorkingFolder();
        ASSERT_EQ(::chdir(folder_.Folder("host").getFullPathName().toRawUTF8()), 0);
        const char* path = std::getenv("PATH");
        path_ = path != nullptr ? path : "";
        const char* windowId = std::getenv("WINDOWID");
        if (windowId != nullptr)
            windowId_ = windowId;
    }

    void TearDown() override
    {
        setenv("PATH", path_.c_str(), 1);
        if (windowId_)
            setenv("WINDOWID", windowId_->c_str(), 1);
        else
            unsetenv("WINDOWID");
        [[maybe_unused]] const int back = ::chdir(startFolder_.c_str());
    }

    /** The stand-in zenity, alone on PATH: it writes down its process, working folder and WINDOWID, then ends as
        `last` says. */
    void StandInDialog(const char* last) const
    {
        const juce::String part = "'" + folder_.Path("record.txt.part") + "'";
        const juce::String record = "'" + folder_.Path("record.txt") + "'";
        const juce::StringArray lines{"#!/bin/sh",
                                      "printf '%s\\n' \"$$\" > " + part,
                                      "pwd -P >> " + part,
                                      "printf '%s\\n' \"${WINDOWID-none}\" >> " + part,
                                      "/bin/mv " + part + " " + record,
                                      last};
        const juce::File script = folder_.WriteText("bin/zenity", lines.joinIntoString("\n") + "\n");
        script.setExecutePermission(true);
        setenv("PATH", folder_.Path("bin").toRawUTF8(), 1);
    }

    /** What the stand-in wrote down (process, working folder, WINDOWID), empty until it has. */
    juce::StringArray Record() const
    {
        return juce::StringArray::fromLines(juce::File(folder_.Path("record.txt")).loadFileAsString().trim());
    }

    kx4::testing::TempDataFolder folder_;
    std::string startFolder_;
    std::string path_;
    std::optional<std::string> windowId_;
};

/** Whether the child numbered `pid` is gone from this process, neither running nor left unreaped. */
bool Gone(pid_t pid)
{
    errno = 0;
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

/** No child of this process is left, running or unreaped. */
bool NoChildLeft()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST_P(SaveChooser, DialogGetsItsFolderAndWindowAloneAndLeavesNoChild)
{
    const Ending& ending = GetParam();
    juce::ScopedJuceInitialiser_GUI juce;
    HostWindow window;
    ASSERT_TRUE(PumpUntil([&] { return window.isActiveWindow(); })) << "the host's window never got the focus";

    StandInDialog(ending.last);
    if (ending.hostWindowId != nullptr)
        setenv("WINDOWID", ending.hostWindowId, 1);
    else
        unsetenv("WINDOWID");
    const juce::File patches = folder_.Folder("patches");
    const juce::File offered = patches.getChildFile("Bass Line.kx4");
    const std::string folderBefore = WorkingFolder();
    const std::vector<std::string> environmentBefore = Environment();
    TakeProcessStarts();

    ASSERT_TRUE(juce::FileChooser::isPlatformDialogAvailable());
    auto chooser =
        std::make_unique<juce::FileChooser>("Save Patch", offered, "*.kx4", true, false, window.getContentComponent());
    if (ending.closedWhileOpen)
    {
        chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                             [](const juce::FileChooser&) {});
        EXPECT_TRUE(PumpUntil([&] { return Record().size() == 3; })) << "the dialog never opened";
        chooser.reset();
    }
    else
    {
        const bool chose = chooser->browseForFileToSave(false);
        EXPECT_EQ(chose, *ending.chosen != '\0');
        EXPECT_EQ(chooser->getResult(), *ending.chosen != '\0' ? patches.getChildFile(ending.chosen) : juce::File());
    }
    EXPECT_EQ(TakeProcessStarts(), "posix_spawnp 1");

    const juce::StringArray record = Record();
    ASSERT_EQ(record.size(), 3) << record.joinIntoString("|");
    EXPECT_EQ(record[1].toStdString(), RealPath(patches)) << "the dialog did not start in the offered file's folder";
    EXPECT_EQ(record[2], window.Id()) << "the dialog did not get the window to sit over";
    EXPECT_TRUE(Gone(static_cast<pid_t>(record[0].getIntValue()))) << "the dialog's process is left behind";
    EXPECT_TRUE(NoChildLeft());

    EXPECT_EQ(WorkingFolder(), folderBefore) << "the chooser changed the process's working folder";
    EXPECT_EQ(EnvironmentChangedFrom(environmentBefore), "") << "the chooser changed the process's environment";
}

INSTANTIATE_TEST_SUITE_P(EachEnding, SaveChooser, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
