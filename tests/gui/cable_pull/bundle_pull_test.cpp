// Shift-pulls of whole bundles: the channels of a module's multi-channel ports and the same port on neighbouring
// panels of the same type, and the companions of an unplugged bundle following Shift.

#include "cable_rack.h"

namespace VoltariumGUI::testing
{
namespace
{

// One pull and the cables it should leave when Shift is held. Jacks are written "panel.port" and
// cables "output>input", whichever end the pull starts from.
struct BundleCase
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> panels; ///< name, type, in order along row 1
    const char* from;
    const char* to;
    std::set<std::string> withShift;
};

TEST(PullingABundle, ShiftAtTheReleaseConnectsEveryParallelCableAsOneStep)
{
    const std::vector<BundleCase> cases{
        {"the channels of one module into those of another",
         {{"a", "VCA2Ch"}, {"b", "VCA2Ch"}},
         "a.outSignal1",
         "b.inSignal1",
         {"a.outSignal1>b.inSignal1", "a.outSignal2>b.inSignal2"}},
        {"pulled from the input end",
         {{"a", "VCA2Ch"}, {"b", "VCA2Ch"}},
         "b.inSignal1",
         "a.outSignal1",
         {"a.outSignal1>b.inSignal1", "a.outSignal2>b.inSignal2"}},
        {"the last channels, backwards",
         {{"a", "VCA2Ch"}, {"b", "VCA2Ch"}},
         "a.outSignal2",
         "b.inSignal2",
         {"a.outSignal1>b.inSignal1", "a.outSignal2>b.inSignal2"}},
        {"four neighbouring LFOs into the Output's four inputs",
         {{"l1", "LFO"}, {"l2", "LFO"}, {"l3", "LFO"}, {"l4", "LFO"}},
         "l1.outSine",
         "out.inAudio1",
         {"l1.outSine>out.inAudio1", "l2.outSine>out.inAudio2", "l3.outSine>out.inAudio3", "l4.outSine>out.inAudio4"}},
        {"one output into the same input of every neighbour to the right",
         {{"lfo", "LFO"}, {"a", "VCA2Ch"}, {"b", "VCA2Ch"}, {"c", "VCA2Ch"}},
         "lfo.outSine",
         "a.inDynamics",
         {"lfo.outSine>a.inDynamics", "lfo.outSine>b.inDynamics", "lfo.outSine>c.inDynamics"}},
        {"a port outside any chain makes one cable",
         {{"lfo", "LFO"}, {"a", "VCA2Ch"}},
         "lfo.outSine",
         "a.inDynamics",
         {"lfo.outSine>a.inDynamics"}},
    };

    for (const BundleCase& c : cases)
    {
        for (const bool shift : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (shift ? ", with Shift" : ", without Shift"));
            // A fresh rack for each run, so that cables and undo steps can't carry over. Panels
            // are appended to row 1 in list order, which makes them the left-to-right neighbours
            // that the bundles depend on.
            CableRack rack;
            rack.Place("out", "StereoAudioOut", RackSystem::kAutomaticRow);
            for (const auto& [name, type] : c.panels)
                rack.Place(name, type, 1);

            // The press is always made without Shift; Pull passes the modifier to the drag and the
            // release.
            rack.Pull(rack.JackNamed(c.from), rack.JackNamed(c.to), shift ? CableRack::kShift : 0);

            // Without Shift only the pulled cable itself.
            std::set<std::string> expected = c.withShift;
            if (!shift)
            {
                // Cable names start with the output, so a pull from an input is turned round:
                // "b.inSignal1" to "a.outSignal1" becomes "a.outSignal1>b.inSignal1".
                const std::string single = rack.JackNamed(c.from)->IsProducer() ? std::string(c.from) + ">" + c.to
                                                                                : std::string(c.to) + ">" + c.from;
                expected = {single};
            }
            EXPECT_EQ(rack.EngineCables(), expected);
            // The engine's graph and the handler's own list are separate records of the cables and
            // have to agree.
            EXPECT_EQ(rack.DrawnCables(), expected);
            // One step whatever the number of cables; the four LFO cables are undone together.
            EXPECT_EQ(rack.undo.GetUndoItemList(), std::vector<std::string>{"Connect Wire"});
        }
    }
}

/** Two VCAs whose two channels are cabled in parallel. */
struct PlugBundle : CableRack
{
    // Plug records no undo step, so the undo list later holds the steps of the pull alone.
    PlugBundle()
    {
        Place("a", "VCA2Ch", 1);
        Place("b", "VCA2Ch", 1);
        Plug({"a.outSignal1>b.inSignal1", "a.outSignal2>b.inSignal2"});
    }
    // The current modifiers are global to JUCE, and a Shift left over here would reach the next
    // test. This runs before the base class destroys the rack, so a pull still open then ends
    // without Shift.
    ~PlugBundle() { juce::ModifierKeys::currentModifiers = {}; }

    /** Shift pressed or released while the mouse stands still: only the timer sees it. */
    void HoldShift(bool held)
    {
        // The left button stays set in both cases, as the mouse is still held down during the
        // pull. The timer gets no mouse event, which is why the state goes into the global
        // modifiers and the callback is called by hand.
        juce::ModifierKeys::currentModifiers = held ? juce::ModifierKeys(kShift | kLeft) : juce::ModifierKeys(kLeft);
        cables().timerCallback();
    }
};

// Pressing a connected input lifts its cable out of the engine at once, while the parallel one
// stays as a companion. Shift lifts the companion too, and letting go plugs it back in, all before
// the mouse is released.
TEST(PullingABundle, TheCompanionsOfAnUnpluggedCableFollowShiftEvenWhileTheMouseStandsStill)
{
    PlugBundle rack;
    rack.Press(rack.JackNamed("b.inSignal1"));
    EXPECT_TRUE(rack.cables().IsUnplugging());
    EXPECT_TRUE(rack.cables().isTimerRunning());
    ASSERT_EQ(rack.cables().GetCompanions().size(), 1u);
    EXPECT_EQ(rack.EngineCables(), std::set<std::string>{"a.outSignal2>b.inSignal2"});

    rack.HoldShift(true);
    EXPECT_TRUE(rack.EngineCables().empty()) << "the whole bundle is lifted";
    rack.HoldShift(false);
    EXPECT_EQ(rack.EngineCables(), std::set<std::string>{"a.outSignal2>b.inSignal2"}) << "the companion is back";
    rack.ReleaseAt(CableRack::kEmptyPlace);
}

TEST(PullingABundle, AnUnpluggedBundleDroppedOnNoJackIsOneStepNamedForWhatWentAway)
{
    // The step's name follows the number of cables removed: one gives "Disconnect Wire", both give
    // "Disconnect Wires".
    struct Case
    {
        bool shift;
        std::set<std::string> left;
        const char* step;
    };
    for (const Case& c :
         {Case{false, {"a.outSignal2>b.inSignal2"}, "Disconnect Wire"}, Case{true, {}, "Disconnect Wires"}})
    {
        SCOPED_TRACE(c.step);
        PlugBundle rack;
        rack.Press(rack.JackNamed("b.inSignal1"));
        rack.HoldShift(c.shift);
        // Mouse events carry their own modifiers, apart from the global ones set by HoldShift, so
        // both have to say the same.
        rack.DragTo(CableRack::kEmptyPlace, c.shift ? CableRack::kShift : 0);
        rack.ReleaseAt(CableRack::kEmptyPlace, c.shift ? CableRack::kShift : 0);

        EXPECT_EQ(rack.EngineCables(), c.left);
        EXPECT_EQ(rack.undo.GetUndoItemList(), std::vector<std::string>{c.step});
    }
}

TEST(PullingABundle, AnUnpluggedBundleMovesWholeToOtherChannelsWithShift)
{
    PlugBundle rack;
    rack.Place("c", "VCA2Ch", 1);
    rack.Press(rack.JackNamed("b.inSignal1"));
    rack.HoldShift(true);
    const juce::Point<float> target = rack.CentreInRack(rack.JackNamed("c.inSignal1"));
    rack.DragTo(target, CableRack::kShift);
    rack.ReleaseAt(target, CableRack::kShift);

    // Channels keep their order on the new panel, 1 to 1 and 2 to 2. Removing two cables and
    // adding two makes a single step, named for the connection.
    EXPECT_EQ(rack.EngineCables(), (std::set<std::string>{"a.outSignal1>c.inSignal1", "a.outSignal2>c.inSignal2"}));
    EXPECT_EQ(rack.undo.GetUndoItemList(), std::vector<std::string>{"Connect Wire"});
}

} // namespace
} // namespace VoltariumGUI::testing
