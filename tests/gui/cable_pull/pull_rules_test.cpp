// Which pulls make, replace, move or refuse a cable, each a single undo step or none, as the engine sees it.

#include "cable_rack.h"

#include "core/undo_command_scope.h"

#include <memory>

namespace VoltariumGUI::testing
{
namespace
{

/** An LFO and two VCAs in row 1. */
struct ThreeModules : CableRack
{
    ThreeModules()
    {
        Place("lfo", "LFO", 1);
        Place("a", "VCA2Ch", 1);
        Place("b", "VCA2Ch", 1);
    }
};

// A cable is written producer>consumer, with a modulation index after a colon where one is meant:
// lfo.outTriangle>lfo.inFrequency:1 ends at amount 1 of inFrequency, not at the input itself.
struct PullCase
{
    const char* what;
    std::vector<std::string> before; ///< cables plugged in first
    const char* from;
    const char* to; ///< null: an empty place
    // The complete set expected afterwards, not just the new cable, so a cable that wrongly stays
    // or wrongly disappears fails the case too.
    std::set<std::string> after;
    const char* step; ///< the one undo step, or null for none
};

TEST(PullingACable, MakesReplacesMovesOrRefusesAsOneUndoStep)
{
    // A press on an occupied input picks up the cable there, and its output becomes the fixed end.
    // So a.inSignal1 to b.inSignal2 moves the cable, while a drop on lfo.outTriangle would join
    // two outputs, is refused and leaves the cable unplugged. Dropping back on the same input ends
    // with the same cables, yet still counts as a Connect Wire step.
    const std::vector<PullCase> cases{
        {"output to input", {}, "lfo.outSine", "a.inSignal1", {"lfo.outSine>a.inSignal1"}, "Connect Wire"},
        {"input to output", {}, "a.inSignal1", "lfo.outSine", {"lfo.outSine>a.inSignal1"}, "Connect Wire"},
        {"into a modulation input",
         {},
         "lfo.outTriangle",
         "lfo.inFrequency:1",
         {"lfo.outTriangle>lfo.inFrequency:1"},
         "Connect Wire"},
        {"output to output", {}, "lfo.outSine", "a.outSignal1", {}, nullptr},
        {"input to input", {}, "a.inSignal1", "b.inSignal1", {}, nullptr},
        {"new cable to no jack", {}, "lfo.outSine", nullptr, {}, nullptr},
        {"new cable from an input to no jack", {}, "a.inSignal1", nullptr, {}, nullptr},
        {"into an occupied input, which it takes over",
         {"lfo.outTriangle>a.inSignal1"},
         "lfo.outSine",
         "a.inSignal1",
         {"lfo.outSine>a.inSignal1"},
         "Connect Wire"},
        {"from an output feeding three inputs, a fourth",
         {"lfo.outSine>a.inSignal1", "lfo.outSine>a.inSignal2", "lfo.outSine>b.inSignal1"},
         "lfo.outSine",
         "b.inSignal2",
         {"lfo.outSine>a.inSignal1", "lfo.outSine>a.inSignal2", "lfo.outSine>b.inSignal1", "lfo.outSine>b.inSignal2"},
         "Connect Wire"},
        {"unplugged and dropped on no jack",
         {"lfo.outSine>a.inSignal1"},
         "a.inSignal1",
         nullptr,
         {},
         "Disconnect Wire"},
        {"unplugged and dropped on an output",
         {"lfo.outSine>a.inSignal1"},
         "a.inSignal1",
         "lfo.outTriangle",
         {},
         "Disconnect Wire"},
        {"unplugged and dropped back",
         {"lfo.outSine>a.inSignal1"},
         "a.inSignal1",
         "a.inSignal1",
         {"lfo.outSine>a.inSignal1"},
         "Connect Wire"},
        {"unplugged and moved to another input",
         {"lfo.outSine>a.inSignal1"},
         "a.inSignal1",
         "b.inSignal2",
         {"lfo.outSine>b.inSignal2"},
         "Connect Wire"},
    };

    for (const PullCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh rack for each case keeps the undo list and the engine free of what earlier cases
        // did.
        ThreeModules rack;
        rack.Plug(c.before);
        // Taken after Plug and before the press, since this is the state that undoing must give
        // back. Plug adds no step of its own, or the single-entry check below would fail for cases
        // that start with cables.
        const std::string patchBefore = rack.Describe();

        rack.Pull(rack.JackNamed(c.from), c.to != nullptr ? rack.JackNamed(c.to) : nullptr);

        EXPECT_EQ(rack.cables().GetPullState(), ConnectionHandler::kIdle);
        EXPECT_EQ(rack.EngineCables(), c.after);
        EXPECT_EQ(rack.DrawnCables(), c.after);
        if (c.step == nullptr)
        {
            EXPECT_TRUE(rack.undo.GetUndoItemList().empty());
            continue;
        }
        // ASSERT leaves the whole test at the first mismatch, because the Undo below relies on
        // exactly this step being there.
        ASSERT_EQ(rack.undo.GetUndoItemList(), std::vector<std::string>{c.step});
        // The step brackets the pull: undoing it gives back the patch from before the press.
        rack.undo.Undo();
        // Calling back() on an empty vector is undefined, so this has to stop the test and not
        // just record a failure.
        ASSERT_FALSE(rack.undo.applied.empty());
        EXPECT_EQ(rack.undo.applied.back(), patchBefore);
    }
}

TEST(PullingACable, APressThatStartsNoPullLeavesTheUndoHistoryAlone)
{
    ThreeModules rack;
    auto owned = std::make_unique<Jack>(16); // a panel does not own what is added to it; gone before the rack
    Jack* unlinked = owned.get();
    rack.JackNamed("a.inSignal1")->getParentComponent()->addAndMakeVisible(unlinked);
    // The jack gets a module and a handler but no link to an input or output, so the press has no
    // port to pull from and StartPullingWire throws.
    unlinked->SetModule(rack.JackNamed("a.inSignal1")->GetModule());
    unlinked->Init(&rack.cables());

    // Counted in addition to the undo list, because a command that is begun and then dropped could
    // take a snapshot without leaving an entry.
    const int snapshots = rack.undo.snapshots;
    EXPECT_THROW(rack.cables().StartPullingWire(unlinked, rack.EventOn(*unlinked, {}, CableRack::kLeft)),
                 std::runtime_error);
    EXPECT_EQ(rack.undo.snapshots, snapshots) << "no command was begun";
    EXPECT_EQ(rack.cables().GetPullState(), ConnectionHandler::kIdle);

    // A following operation records exactly its own step.
    {
        // The inner braces end this command before the list is read. A command left open by the
        // failed press could show up there as a wrong or extra entry.
        Voltarium::ScopedFullPatchCommand command(&rack.undo, "Something Else");
        rack.Plug({"lfo.outSine>a.inSignal1"});
    }
    EXPECT_EQ(rack.undo.GetUndoItemList(), std::vector<std::string>{"Something Else"});
}

/** A jack that fails to say where its cables attach once asked to. */
class FailingJack : public Jack
{
public:
    FailingJack() : Jack(16) {}
    juce::Point<float> GetWireAnchor() override
    {
        if (fail)
            throw std::runtime_error("no anchor");
        return Jack::GetWireAnchor();
    }
    bool fail = false;
};

TEST(PullingACable, AFailureInsideTheRacksMouseHandlersEndsThePullWithoutLeavingThem)
{
    for (const bool inRelease : {false, true})
    {
        SCOPED_TRACE(inRelease ? "release" : "drag");
        ThreeModules rack;
        auto owned = std::make_unique<FailingJack>(); // a panel does not own what is added to it
        FailingJack* jack = owned.get();
        jack->setTopLeftPosition(40, 20);
        ModuleGUI* panel = rack.JackNamed("lfo.outSine")->findParentComponentOfClass<ModuleGUI>();
        panel->addAndMakeVisible(jack);
        jack->SetModule(panel->GetModule());
        jack->Init(&rack.cables());
        jack->LinkToOutput("outRectangle");

        rack.Press(jack);
        // Without a running pull the idle checks further down would pass for nothing, so the test
        // stops here.
        ASSERT_EQ(rack.cables().GetPullState(), ConnectionHandler::kFromOutput);
        // Set after the press, so that the pull starts normally and breaks in the drag or the
        // release.
        jack->fail = true;
        // This input would accept the cable, so the empty undo list below comes from the failure
        // and not from a refused target.
        const juce::Point<float> target = rack.CentreInRack(rack.JackNamed("a.inSignal1"));
        if (inRelease)
            EXPECT_NO_THROW(rack.ReleaseAt(target));
        else
            EXPECT_NO_THROW(rack.DragTo(target));

        EXPECT_EQ(rack.cables().GetPullState(), ConnectionHandler::kIdle);
        EXPECT_FALSE(rack.cables().isTimerRunning());
        EXPECT_TRUE(rack.undo.GetUndoItemList().empty());
        // The jack stays on the panel, so it has to answer normally again before the next pull.
        jack->fail = false;
        // The handler still works.
        rack.Pull(rack.JackNamed("lfo.outSine"), rack.JackNamed("a.inSignal1"));
        EXPECT_EQ(rack.EngineCables(), std::set<std::string>{"lfo.outSine>a.inSignal1"});
        EXPECT_EQ(rack.undo.GetUndoItemList(), std::vector<std::string>{"Connect Wire"});
    }
}

} // namespace
} // namespace VoltariumGUI::testing

namespace VoltariumGUI::testing
{
namespace
{

TEST(PullingACable, RepaintsOnlyWhatThePulledCableAndItsHintCover)
{
    CableRack rack;
    rack.Place("a", "VCA2Ch", 1);
    rack.Place("b", "VCA2Ch", 1);
    Jack* from = rack.JackNamed("a.outSignal1");
    rack.Press(from);
    const juce::Point<float> anchor = rack.CentreInRack(from);
    const juce::Point<float> mouse = anchor + juce::Point<float>(100.0f, -200.0f);
    rack.DragTo(mouse);

    // One cable over no jack: its box, widened for the strokes and deepened for the sag.
    const juce::Rectangle<int> single = rack.cables().GetPendingWiresArea();
    // The strokes add 9.5 on each side, so the width is 100 + 2 * 9.5 = 119. The height is 9.5
    // above the mouse, 200 between the ends and 59.5 below the anchor for stroke and sag, 269 in
    // all.
    EXPECT_EQ(single, juce::Rectangle<int>(juce::roundToInt(anchor.x - 9.5f), juce::roundToInt(mouse.y - 9.5f), 119,
                                           juce::roundToInt(200.0f + 69.0f)));

    // Over a jack that takes a bundle: the companion and the hint above the mouse are covered too.
    const juce::Point<float> target = rack.CentreInRack(rack.JackNamed("b.inSignal1"));
    rack.DragTo(target);
    const juce::Rectangle<int> bundle = rack.cables().GetPendingWiresArea();
    const int hintWidth = rack.cables().GetHintWidth();
    const int hintHeight = rack.cables().GetHintHeight();
    // inSignal2 is not under the mouse; it is covered because the second cable of the bundle ends
    // there.
    EXPECT_TRUE(bundle.contains(rack.CentreInRack(rack.JackNamed("b.inSignal2")).toInt()));
    // The hint is centred on the mouse with its lower edge 10 pixels above it. For a target at y =
    // 300 and a hint 20 high, it would span y = 270 to 290.
    EXPECT_TRUE(bundle.contains(juce::Rectangle<float>(target.x - static_cast<float>(hintWidth) / 2.0f,
                                                       target.y - 10.0f - static_cast<float>(hintHeight),
                                                       static_cast<float>(hintWidth), static_cast<float>(hintHeight))
                                    .toNearestInt()));
    rack.ReleaseAt(target);
}

TEST(PullingACable, DraggingNearTheEdgeOfTheViewScrollsTheRack)
{
    CableRack rack;
    rack.Place("a", "VCA2Ch", 1);
    juce::Viewport view;
    view.setSize(400, 500);
    // Passing false leaves the rack with its owner; otherwise the viewport would delete it as
    // well.
    view.setViewedComponent(rack.rack.get(), false);
    // The rack point y = 300 then shows at 300 - 140 = 160, well inside the 500 high view, so the
    // right edge is the one that is near.
    view.setViewPosition(0, 140);

    rack.Press(rack.JackNamed("a.outSignal1"));
    // 5 pixels inside the view's right edge, where the rack shows x = 395.
    rack.DragTo({395.0f, 300.0f});
    EXPECT_GT(view.getViewPositionX(), 0);
    rack.ReleaseAt({395.0f, 300.0f});
    view.setViewedComponent(nullptr, false);
}

} // namespace
} // namespace VoltariumGUI::testing
