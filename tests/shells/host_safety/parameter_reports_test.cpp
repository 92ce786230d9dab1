// A plug-in tells its host of a parameter change only when the user makes it. Each of the five plug-ins in a host
// that counts, step by step, every parameter report it hears (report_sessions.h): no step of the host's own makes
// one. A host that hears one marks its session modified, and one that records automation writes it down as the
// user's move. What the user does in the editor is reported: a knob turned as one gesture, and a patch opened as
// one request to read every value again, with no change the host would record.

#include "hosted_plug_ins.h"
#include "report_sessions.h"

#include "support/screenshot.h"
#include "support/x_desktop.h"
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

/** The reports each step of a session made, in the order of the steps. */
class StepReports
{
public:
    explicit StepReports(Session& session) : session_(session) {}

    void After(const char* step) { steps_.emplace_back(step, session_.reports.Take()); }

    /** After a step that leaves work to the plug-in's threads and the host's idle time. */
    void AfterSettling(const char* step)
    {
        session_.Settle();
        After(step);
    }

    /** One line for each step: its name and what it reported (changes/begins/ends/rereads). */
    std::string Table() const
    {
        std::string table;
        for (const auto& [step, reports] : steps_)
            table += "  " + step + ": " + reports.Text() + "\n";
        return table;
    }

    bool AnyChange() const
    {
        for (const auto& step : steps_)
            if (step.second.AnyChange())
                return true;
        return false;
    }

private:
    Session& session_;
    std::vector<std::pair<std::string, Reports>> steps_;
};

class PlugInParameterReports : public ::testing::TestWithParam<PlugIn>
{
protected:
    void SetUp() override { kx4::testing::IgnoreXErrors(); }
};

// The host sets its own values before it restores the state saved earlier, so the restore changes every value.
TEST_P(PlugInParameterReports, NoStepOfTheHostsReportsAChange)
{
    auto session = MakeSession(GetParam());
    StepReports steps(*session);
    ASSERT_TRUE(session->Create());
    steps.AfterSettling("create");
    session->Resume();
    steps.AfterSettling("resume");
    session->Process();
    steps.After("process");
    const std::string state = session->SaveState();
    ASSERT_FALSE(state.empty());
    steps.AfterSettling("save state");
    session->SetEachParameter();
    steps.AfterSettling("set each parameter");
    ASSERT_TRUE(session->RestoreState(state));
    steps.AfterSettling("restore state");
    ASSERT_TRUE(session->OpenEditor());
    steps.AfterSettling("open editor");
    session->SetEachParameter();
    steps.AfterSettling("set each parameter, editor open");
    session->CloseEditor();
    steps.AfterSettling("close editor");
    session->Close();
    steps.After("close");

    std::printf("parameter reports of %s in each step (changes/begins/ends/rereads):\n%s", GetParam().name,
                steps.Table().c_str());
    EXPECT_FALSE(steps.AnyChange()) << GetParam().name << " reported changes that no user made (the table above)";
}

/** The Output module's Volume knob in the Init patch's editor, which the host's "Output Gain" drives. */
juce::Point<int> VolumeKnob(const PlugIn& plugIn)
{
    return std::string(plugIn.name).find("synth") != std::string::npos ? juce::Point<int>{434, 104}
                                                                       : juce::Point<int>{382, 104};
}

/** An instance, switched on, with its editor open and drawn, and nothing reported so far counted. */
std::unique_ptr<Session> OpenedEditor(const PlugIn& plugIn)
{
    auto session = MakeSession(plugIn);
    if (!session->Create())
        return nullptr;
    session->Resume();
    if (!session->OpenEditor())
        return nullptr;
    session->Settle(800);
    session->reports.Take();
    return session;
}

TEST_P(PlugInParameterReports, AKnobTurnedInTheEditorIsOneGesture)
{
    const kx4::testing::XDesktop x;
    if (x.get() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";
    auto session = OpenedEditor(GetParam());
    ASSERT_NE(session, nullptr);
    const juce::Point<int> knob = VolumeKnob(GetParam());
    x.PointerDrag(session->EditorWindow(), knob, knob - juce::Point<int>{0, 40}, [&] { session->Settle(30); });
    session->Settle();
    const Reports reports = session->reports.Take();
    EXPECT_EQ(reports.begins, 1) << reports.Text();
    EXPECT_GE(reports.changes, 1) << reports.Text();
    EXPECT_EQ(reports.ends, 1) << reports.Text();
    EXPECT_EQ(reports.rereads, 0) << reports.Text();
    session->Close();
}

TEST_P(PlugInParameterReports, APatchOpenedInTheEditorIsOneRequestToReadTheValues)
{
    const kx4::testing::XDesktop x;
    if (x.get() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it on an X server of its own";
    auto session = OpenedEditor(GetParam());
    ASSERT_NE(session, nullptr);
    const auto pump = [&](int milliseconds) { session->Settle(milliseconds); };
    const juce::Point<int> editor = x.ScreenPosition(session->EditorWindow());
    x.ClickScreen(editor + juce::Point<int>{47, 20}, pump);  // the Patch menu
    x.ClickScreen(editor + juce::Point<int>{42, 160}, pump); // its second factory patch
    session->Settle();
    kx4::testing::SaveScreenshot(x.CaptureScreen(),
                                 juce::String("host_safety/patch_opened_") + GetParam().name + ".png");
    const Reports reports = session->reports.Take();
    EXPECT_EQ(reports, (Reports{0, 0, 0, 1})) << reports.Text();
    session->Close();
}

INSTANTIATE_TEST_SUITE_P(EachPlugIn, PlugInParameterReports, ::testing::ValuesIn(kPlugIns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host_safety_test
