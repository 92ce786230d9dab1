// Each of the five plug-ins hosted through its own format's calls, by a host whose signal settings are not all the
// defaults: after every step of a session, from loading the library to unloading it, every signal's handler, flags
// and mask and the host thread's blocked signals are as the host left them. A host that ignores no SIGPIPE ends
// when it writes to a closed pipe, and its children inherit what it ignores; a handler put back through signal()
// loses its SA_SIGINFO and is then called with the wrong arguments.

#include "hosted_plug_ins.h"
#include "report_sessions.h"

#include "support/signal_settings.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host_safety_test
{
namespace
{

using kx4::testing::SignalSettings;

/** A line per step: what it changed of the process's signal settings. */
class SignalSteps
{
public:
    SignalSteps() : before_(SignalSettings::Now()) {}

    void After(const char* step)
    {
        const SignalSettings now = SignalSettings::Now();
        rows_.emplace_back(step, now.ChangesFrom(before_));
        before_ = now;
    }

    std::string Table() const
    {
        std::string table;
        for (const auto& [step, changes] : rows_)
        {
            char line[64];
            std::snprintf(line, sizeof line, "  %-14s ", step.c_str());
            table += line + (changes.empty() ? std::string("unchanged") : changes) + "\n";
        }
        return table;
    }

    bool AllUnchanged() const
    {
        for (const auto& row : rows_)
            if (!row.second.empty())
                return false;
        return true;
    }

private:
    SignalSettings before_;
    std::vector<std::pair<std::string, std::string>> rows_;
};

class SignalSettingsInHost : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override { kx4::testing::IgnoreXErrors(); }

    kx4::testing::HostSignalSettings host_;
};

TEST_P(SignalSettingsInHost, NoStepChangesTheHostsSignalSettings)
{
    const PlugIn& plugIn = GetParam();
    const std::string start = SignalSettings::Now().Describe();
    SignalSteps steps;
    {
        std::unique_ptr<Session> session = MakeSession(plugIn);
        ASSERT_TRUE(session->Create([&](const char* step) { steps.After(step); }));
        EXPECT_TRUE(session->RefusedInstance());
        steps.After("refused entry");
        session->Resume();
        steps.After("resume");
        session->Process();
        steps.After("process");
        ASSERT_TRUE(session->OpenEditor());
        session->Settle(400);
        steps.After("editor open");
        session->CloseEditor();
        session->Settle(100);
        steps.After("editor close");
        const std::string state = session->SaveState();
        EXPECT_FALSE(state.empty());
        EXPECT_TRUE(session->RestoreState(state));
        steps.After("state");
        session->Close();
        steps.After("close");
        session->Unload();
        steps.After("unload");
    }
    std::printf("%s in a host whose signal settings are: %s\nwhat each step changed of them:\n%s", plugIn.name,
                start.c_str(), steps.Table().c_str());
    EXPECT_TRUE(steps.AllUnchanged()) << plugIn.name << " changed the host's signal settings (the table above)";
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, SignalSettingsInHost, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
