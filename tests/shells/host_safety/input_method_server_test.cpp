// A plug-in asks no X input-method server anything. Each VST2 plug-in in a plain Xlib host that takes its input-method
// modifiers from the environment, as GTK hosts do, beside a server that holds its X selection and never answers (a
// stuck IBus or fcitx): the host's effEditOpen returns at once, and in the editor's name field dead acute then e
// still types é, composed inside the plug-in. The host is a process of its own (input_method_probe_host), so a
// call that never returns is ended and reported, not waited for.

#include "hosted_plug_ins.h"

#include "support/child_process.h"
#include "support/fake_input_method_server.h"
#include "support/keyboard_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace host_safety_test
{
namespace
{

namespace fs = std::filesystem;
using kx4::testing::FakeInputMethodServer;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** This process's environment with `added` in place of the variables of the same names. */
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& add : added)
            replaced = replaced || text.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0;
        if (!replaced)
            entries.push_back(text);
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return entries;
}

/** A folder of the test's own, removed with what it holds. */
struct Scratch
{
    Scratch()
    {
        char name[] = "/tmp/kx4_input_method_XXXXXX";
        if (mkdtemp(name) != nullptr)
            path = name;
    }
    ~Scratch()
    {
        std::error_code error;
        if (!path.empty())
            fs::remove_all(path, error);
    }
    fs::path path;
};

const PlugIn kVst2PlugIns[] = {kPlugIns[0], kPlugIns[1], kPlugIns[4]};

class BesideAServerThatNeverAnswers : public ::testing::TestWithParam<PlugIn>
{};

TEST_P(BesideAServerThatNeverAnswers, TheEditorOpensAtOnceAndDeadKeysStillCompose)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";
    ASSERT_EQ(kx4::testing::SetKeyboardLayout("de"), "");
    const FakeInputMethodServer server("kx4-hung-" + std::to_string(getpid()), FakeInputMethodServer::Kind::silent);
    ASSERT_TRUE(server.IsRunning());
    const Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path report = scratch.path / "report";
    const fs::path state = scratch.path / "state";

    std::vector<std::string> environment =
        EnvironmentWith({"XMODIFIERS=" + server.Modifiers(), "ORX_LOAD_FROM_BUILD_DIRECTORY=1"});
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {VOLTARIUM_INPUT_METHOD_PROBE_HOST, GetParam().path, report.string(),
                                      state.string()};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t host = 0;
    ASSERT_EQ(posix_spawn(&host, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    if (!kx4::testing::WaitForChild(host, std::chrono::seconds(60), status))
        kx4::testing::KillChild(host, "the probe host", "was still running after 60 seconds");

    // The host's report: "opening", then the time effEditOpen took.
    const std::string said = Read(report);
    const auto at = said.find("effEditOpen ");
    ASSERT_NE(at, std::string::npos) << "effEditOpen did not return; the host said:\n" << said;
    const double seconds = std::strtod(said.c_str() + at + std::strlen("effEditOpen "), nullptr);
    std::printf("effEditOpen took %.3f s beside an input-method server that never answers\n", seconds);
    EXPECT_LT(seconds, 5.0);

    // The typed name is in the state the host saved.
    EXPECT_NE(Read(state).find("name=\"Caf\xc3\xa9\""), std::string::npos) << said << Read(state).substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(Vst2PlugIns, BesideAServerThatNeverAnswers, ::testing::ValuesIn(kVst2PlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
