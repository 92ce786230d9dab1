/*
 * Checks that the cables known to the rack's handler and those held by the engine change together
 * where they should and apart where they may. The tests place LFO panels with four linked jacks,
 * act through the handler, a jack or the engine state, and then compare the handler's table with
 * the engine's connections. Some paths, such as forgetting a module, drop just the handler's side,
 * and a reload rebuilds that side from the engine. The later tests cover the cable menu with its
 * undo steps, the closing of the handler and the tracking of the mouse.
 */
#include "gui/cables/connection_handler.h"

#include "core/connection.h"
#include "gui/cables/jack_menu_handler.h"
#include "gui/controls/jack.h"
#include "gui/look/voltarium_menu_look.h"
#include "gui/rack/rack_fixture.h"
#include "support/x_errors.h"
#include "support/screenshot.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace VoltariumGUI::testing
{
namespace
{

using IOControl = ConnectionHandler::IOControl;

/** An LFO's panel with jacks on its sine and triangle outputs and on its frequency input and that input's first
    modulation amount. */
struct LfoJacks
{
    ModuleGUI* panel;
    Jack* sine;
    Jack* triangle;
    Jack* frequency;
    Jack* frequencyAmount;

    Voltarium::Module* Module() const { return panel->GetModule(); }
};

class Cables : public RackFixture
{
protected:
    // The handler belongs to the rack, so this must not be called after rack.reset().
    ConnectionHandler& handler() { return *rack->GetConnectionHandler(); }

    LfoJacks PlaceLfo(int row = 1)
    {
        ModuleGUI* panel = PlaceModule("LFO", row);
        // Jacks are 16 pixels wide and start 20 apart, so 10 to 26 and 30 to 46 do not overlap.
        // The panel owns what Add is given, which is why the plain new has no delete here.
        auto jack = [panel](int x) {
            auto* made = new Jack(16);
            made->setTopLeftPosition(x, 100);
            panel->Add(made, true, true);
            return made;
        };
        LfoJacks lfo{panel, jack(10), jack(30), jack(50), jack(70)};
        lfo.sine->LinkToOutput("outSine");
        lfo.triangle->LinkToOutput("outTriangle");
        lfo.frequency->LinkToInput("inFrequency", 0);
        // Index 0 is the input itself and index 1 its first modulation amount; the two take cables
        // independently of each other.
        lfo.frequencyAmount->LinkToInput("inFrequency", 1);
        return lfo;
    }

    // The input name is fixed to inFrequency, so a cable into another input, such as inPhase, is
    // not found here whatever the arguments are.
    bool EngineHas(const LfoJacks& from, const char* output, const LfoJacks& to, std::int64_t modulation) const
    {
        for (const Voltarium::Connection& c : state.GetAllConnections())
            if (c.producer == from.Module() && c.output == output && c.consumer == to.Module() &&
                c.input == "inFrequency" && c.modulationIndex == modulation)
                return true;
        return false;
    }

    /** No record of the handler names a jack outside this list. */
    void ExpectOnlyJacksOf(std::initializer_list<const LfoJacks*> live)
    {
        // Jacks are compared by address and not followed, so a record that still names a deleted
        // jack fails the test without reading freed memory.
        std::vector<const IOControl*> jacks;
        for (const LfoJacks* lfo : live)
            jacks.insert(jacks.end(), {lfo->sine, lfo->triangle, lfo->frequency, lfo->frequencyAmount});
        auto known = [&jacks](const IOControl* jack) { return std::ranges::find(jacks, jack) != jacks.end(); };
        // The table maps consumer to producer: an input has at most one cable, while an output may
        // appear as the value of several entries.
        for (const auto& [consumer, producer] : handler().GetConnections())
        {
            EXPECT_TRUE(known(consumer));
            EXPECT_TRUE(known(producer));
        }
    }
};

TEST_F(Cables, ConnectAndDisconnectChangeTheGraphAndSurviveAReload)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();

    handler().Connect(a.sine, b.frequency);
    handler().Connect(a.sine, b.frequencyAmount);
    EXPECT_TRUE(EngineHas(a, "outSine", b, 0));
    EXPECT_TRUE(EngineHas(a, "outSine", b, 1));
    EXPECT_EQ(handler().GetCableCount(a.sine), 2u);

    // The reload rebuilds the handler's table from the engine, so the checks below show that
    // Connect reached both. The count has to stay 2 and not grow by the reloaded cables.
    handler().ReloadWiresFromPatch();
    EXPECT_EQ(handler().GetProducerOf(b.frequency), a.sine);
    EXPECT_EQ(handler().GetProducerOf(b.frequencyAmount), a.sine);
    EXPECT_EQ(handler().GetCableCount(a.sine), 2u);

    // Disconnect takes the consumer end, which identifies one cable, and returns the producer that
    // was at the other end.
    EXPECT_EQ(handler().Disconnect(b.frequency), a.sine);
    EXPECT_FALSE(EngineHas(a, "outSine", b, 0));
    EXPECT_EQ(handler().GetCableCount(a.sine), 1u);

    // A cable removed from the handler alone would come back from the engine here.
    handler().ReloadWiresFromPatch();
    EXPECT_EQ(handler().GetProducerOf(b.frequency), nullptr);
    EXPECT_EQ(handler().GetProducerOf(b.frequencyAmount), a.sine);
    EXPECT_EQ(handler().GetConnections().size(), 1u);
}

TEST_F(Cables, ACableIntoAnOccupiedInputReplacesTheOldOne)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    handler().Connect(a.sine, b.frequency);
    // An input holds one cable, so this second Connect also has to take the first one out of the
    // engine and out of the count of a.sine.
    handler().Connect(a.triangle, b.frequency);

    EXPECT_FALSE(EngineHas(a, "outSine", b, 0));
    EXPECT_TRUE(EngineHas(a, "outTriangle", b, 0));
    EXPECT_EQ(handler().GetProducerOf(b.frequency), a.triangle);
    EXPECT_EQ(handler().GetCableCount(a.sine), 0u);
    EXPECT_EQ(handler().GetCableCount(a.triangle), 1u);
}

TEST_F(Cables, MisuseIsReportedAndChangesNothing)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    const std::string errors = CapturedStderrOf([&] {
        handler().Connect(nullptr, b.frequency);
        // With the ends swapped, both the producer and the consumer check report, so the three
        // calls produce four lines.
        handler().Connect(b.frequency, a.sine);
        EXPECT_EQ(handler().Disconnect(b.frequency), nullptr);
    });
    EXPECT_EQ(errors, "Error in ConnectionHandler::Connect: producer is nullptr.\n"
                      "Error in ConnectionHandler::Connect: producer is not a producer.\n"
                      "Error in ConnectionHandler::Connect: consumer is not a consumer.\n"
                      "ConnectionHandler::Disconnect called with a jack that is not connected.\n");
    EXPECT_TRUE(handler().GetConnections().empty());
    EXPECT_TRUE(state.GetAllConnections().empty());
}

TEST_F(Cables, AReloadSkipsIgnoredModulesAndJacksThatAreNotRegistered)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    LfoJacks c = PlaceLfo();
    // A second jack on the same input: the first one stays registered, the second never gets a cable.
    auto* duplicate = new Jack(16);
    b.panel->Add(duplicate, true, true);
    duplicate->LinkToInput("inFrequency", 0);
    // Connecting through the engine state leaves the handler unaware of these cables until the
    // reload.
    ASSERT_TRUE(state.Connect(a.Module(), "outSine", b.Module(), "inFrequency", 0));
    ASSERT_TRUE(state.Connect(a.Module(), "outTriangle", c.Module(), "inFrequency", 0));
    // A port without a jack on its panel.
    ASSERT_TRUE(state.Connect(a.Module(), "outRectangle", c.Module(), "inPhase", 0));
    // The tag hides both cables into c, so the output without a jack is not reported yet and the
    // first reload prints nothing.
    c.Module()->AddTag(ConnectionHandler::kIgnoredTag);

    const std::string errors = CapturedStderrOf([&] { handler().ReloadWiresFromPatch(); });

    EXPECT_EQ(handler().GetProducerOf(b.frequency), a.sine);
    EXPECT_EQ(handler().GetProducerOf(duplicate), nullptr);
    EXPECT_EQ(handler().GetProducerOf(c.frequency), nullptr);
    EXPECT_EQ(handler().GetConnections().size(), 1u);
    EXPECT_EQ(state.GetAllConnections().size(), 3u); // the engine keeps them all
    EXPECT_EQ(errors, "");

    c.Module()->RemoveTag(ConnectionHandler::kIgnoredTag);
    const std::string missing = CapturedStderrOf([&] { handler().ReloadWiresFromPatch(); });
    // With the tag gone, the cable from outRectangle is reported. inPhase has no jack either, but
    // the missing producer alone is named, so the cable gives one line.
    EXPECT_EQ(
        missing,
        "ConnectionHandler::ReloadWiresFromPatch: failed to find producer for output outRectangle in module LFO.\n");
    EXPECT_EQ(handler().GetProducerOf(c.frequency), a.triangle);
}

TEST_F(Cables, ForgettingAModuleLeavesNoRecordOfItsJacks)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    LfoJacks c = PlaceLfo();
    handler().Connect(a.sine, b.frequency);     // b as consumer
    handler().Connect(b.sine, c.frequency);     // b as producer
    handler().Connect(b.triangle, a.frequency); // b as producer, back into a
    handler().Connect(a.triangle, c.frequencyAmount);

    // Three of the four cables touch b, as consumer or as producer, so one entry remains.
    handler().UnregisterModule(b.Module());

    ExpectOnlyJacksOf({&a, &c});
    EXPECT_EQ(handler().GetConnections().size(), 1u);
    EXPECT_EQ(handler().GetProducerOf(c.frequencyAmount), a.triangle);
    EXPECT_EQ(handler().GetCableCount(a.sine), 0u);
    EXPECT_EQ(handler().FindOutputJack(b.Module(), "outSine"), nullptr);
    EXPECT_EQ(handler().FindInputJack(b.Module(), "inFrequency", 0), nullptr);
    // Three panels with four jacks each make 12; without those of b, 8 are left.
    EXPECT_EQ(handler().GetRegisteredJackCount(), 8u);
    EXPECT_EQ(state.GetAllConnections().size(), 4u); // the engine is the caller's business
}

TEST_F(Cables, RemovingAPanelDropsItsCablesAndKeepsTheOthers)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    LfoJacks c = PlaceLfo();
    handler().Connect(a.sine, b.frequency);
    handler().Connect(b.sine, c.frequency);
    handler().Connect(a.triangle, c.frequencyAmount);

    // The panel takes its jacks with it, so the pointers held in b must not be followed from here
    // on.
    rack->RemoveModule(b.panel);

    ExpectOnlyJacksOf({&a, &c});
    EXPECT_EQ(handler().GetConnections().size(), 1u);
    EXPECT_EQ(handler().GetProducerOf(c.frequencyAmount), a.triangle);
    // A reload reads the engine's cables again, and those of the removed panel must not return
    // with it.
    handler().ReloadWiresFromPatch();
    EXPECT_EQ(handler().GetConnections().size(), 1u);
}

TEST_F(Cables, ADyingJackTakesEveryCableItAppearsInWithIt)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    // Jacks that no panel owns, so that the test can delete them.
    auto rectangle = std::make_unique<Jack>(16);
    auto phase = std::make_unique<Jack>(16);
    for (Jack* jack : {rectangle.get(), phase.get()})
    {
        jack->Init(&handler());
        jack->SetModule(a.Module());
    }
    rectangle->LinkToOutput("outRectangle");
    phase->LinkToInput("inPhase", 0);
    // The rectangle jack is the producer of two cables and phase the consumer of one. The fourth
    // cable touches neither and is the one that stays.
    handler().Connect(rectangle.get(), b.frequency);
    handler().Connect(rectangle.get(), b.frequencyAmount);
    handler().Connect(b.sine, phase.get());
    handler().Connect(b.triangle, a.frequency);

    rectangle.reset();
    phase.reset();

    EXPECT_EQ(handler().GetConnections().size(), 1u);
    EXPECT_EQ(handler().GetProducerOf(a.frequency), b.triangle);
    // The one cable of b.sine ended at phase, so a producer that lives on has to lose its count as
    // well.
    EXPECT_EQ(handler().GetCableCount(b.sine), 0u);
    ExpectOnlyJacksOf({&a, &b});
    EXPECT_EQ(handler().FindOutputJack(a.Module(), "outRectangle"), nullptr);
    EXPECT_EQ(handler().FindInputJack(a.Module(), "inPhase", 0), nullptr);
    // The engine still has the dead jacks' cables; a reload gives them none.
    CapturedStderrOf([&] { handler().ReloadWiresFromPatch(); });
    ExpectOnlyJacksOf({&a, &b});
}

TEST_F(Cables, DeleteCableOnAnOutputRemovesAllItsCablesInOneUndoStep)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    handler().Connect(a.sine, b.frequency);
    handler().Connect(a.sine, b.frequencyAmount);
    handler().Connect(a.triangle, a.frequency);
    // Three cables exist at this point. The menu removes the two of a.sine, and undoing has to
    // bring back exactly this state.
    const std::string before = undo.Describe();

    a.sine->HandleCableMenuResult(0); // dismissed
    EXPECT_EQ(handler().GetCableCount(a.sine), 2u);
    // Result 1 is the choice that deletes. On an output it covers all its cables within a single
    // command, so two removals give one step.
    a.sine->HandleCableMenuResult(1);

    EXPECT_EQ(handler().GetCableCount(a.sine), 0u);
    EXPECT_EQ(handler().GetConnections().size(), 1u);
    EXPECT_EQ(state.GetAllConnections().size(), 1u);
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Disconnect Wire"}));
    undo.Undo();
    ASSERT_EQ(undo.applied.size(), 1u);
    EXPECT_EQ(undo.applied[0], before);
}

TEST_F(Cables, DeleteCableOnAnInputRemovesItsOneCable)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    handler().Connect(a.sine, b.frequency);
    handler().Connect(a.sine, b.frequencyAmount);
    EXPECT_TRUE(handler().HasCable(b.frequency));
    EXPECT_FALSE(handler().HasCable(a.triangle));

    // An input stands for just its own cable: the one from the same output into frequencyAmount
    // stays, so the count goes from 2 to 1.
    b.frequency->HandleCableMenuResult(1);

    EXPECT_FALSE(handler().HasCable(b.frequency));
    EXPECT_EQ(handler().GetCableCount(a.sine), 1u);
    EXPECT_FALSE(EngineHas(a, "outSine", b, 0));
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Disconnect Wire"}));
}

TEST_F(Cables, TheCableMenuOpensOnlyOnAJackWithACableAndWearsTheRackLook)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    kx4::testing::IgnoreXErrors();
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    a.sine->ShowCableMenu(300, 300);
    // dismissAllActiveMenus returns false when no menu was open, which shows that the jack without
    // a cable opened none.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    handler().Connect(a.sine, b.frequency);
    b.frequency->ShowCableMenu(300, 300);
    juce::Component* window = nullptr;
    // The menu opens as a top-level window, so it is looked for among the desktop's components; if
    // several are showing, the last one is kept.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* candidate = juce::Desktop::getInstance().getComponent(i); candidate->isShowing())
            window = candidate;
    ASSERT_NE(window, nullptr) << "no menu window on the desktop";
    EXPECT_EQ(&window->getLookAndFeel(), static_cast<juce::LookAndFeel*>(rack->GetMenuLook()));

    const juce::Image shot = window->createComponentSnapshot(window->getLocalBounds(), true, 2.0f);
    kx4::testing::SaveScreenshot(shot, "cable_menu.png");
    // Dismissed: the result 0 arrives later and leaves the cable.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    // The result of dismissing comes through the message loop, so without running it the checks
    // below would look before the result arrived.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_TRUE(handler().HasCable(b.frequency));
    EXPECT_FALSE(undo.HasUndoItems());
}

TEST_F(Cables, AMenuChoiceForAJackDeletedMeanwhileDoesNothing)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    auto phase = std::make_unique<Jack>(16);
    phase->Init(&handler());
    phase->SetModule(b.Module());
    phase->LinkToInput("inPhase", 0);
    handler().Connect(a.sine, phase.get());
    handler().Connect(a.sine, b.frequency);
    // The menu machinery owns its callbacks; these two stand for two menus left open.
    auto gone = std::make_unique<JackMenuHandler>(*phase);
    auto alive = std::make_unique<JackMenuHandler>(*b.frequency);

    // The menu outlives its jack here. Its choice has to find the jack gone and begin no command,
    // hence the empty undo list; the second menu shows that the same call does delete while the
    // jack lives.
    phase.reset();
    gone->modalStateFinished(1);
    EXPECT_TRUE(undo.GetUndoItemList().empty());
    alive->modalStateFinished(1);
    EXPECT_FALSE(handler().HasCable(b.frequency));
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Disconnect Wire"}));
}

TEST_F(Cables, AClosedHandlerLeavesItsTablesAlone)
{
    LfoJacks a = PlaceLfo();
    LfoJacks b = PlaceLfo();
    handler().Connect(a.sine, b.frequency);
    // Clear empties the tables and also marks the handler as shutting down, so jacks destroyed
    // later meet a handler that holds no entries for them.
    handler().Clear();
    EXPECT_TRUE(handler().IsShuttingDown());
    EXPECT_TRUE(handler().GetConnections().empty());
    EXPECT_EQ(handler().GetRegisteredJackCount(), 0u);
    // The rack system's teardown deletes the panels next.
    rack.reset();
}

TEST_F(Cables, HoverFollowsTheJackAndThePanelUnderTheMouse)
{
    LfoJacks a = PlaceLfo();
    auto event = [](juce::Component* component, juce::Point<float> at) {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                component, component, now, at, now, 0, false);
    };
    handler().mouseEnter(event(a.sine, {8.0f, 8.0f}));
    EXPECT_EQ(handler().GetHoveredJack(), a.sine);
    handler().mouseMove(event(a.sine, {8.0f, 8.0f}));
    // The event names the jack, yet the handler has to report the panel that holds it.
    EXPECT_EQ(handler().GetHoveredPanel(), a.panel);
    handler().mouseExit(event(a.sine, {8.0f, 8.0f}));
    EXPECT_EQ(handler().GetHoveredJack(), nullptr);

    handler().mouseMove(event(rack.get(), {1500.0f, 300.0f})); // an empty place of row 1
    EXPECT_EQ(handler().GetHoveredPanel(), nullptr);
    handler().mouseMove(event(a.panel, {5.0f, 5.0f}));
    EXPECT_EQ(handler().GetHoveredPanel(), a.panel);
    // An exit from the rack itself clears the panel too, with no move to an empty place before it.
    handler().mouseExit(event(rack.get(), {0.0f, 0.0f}));
    EXPECT_EQ(handler().GetHoveredPanel(), nullptr);
}

} // namespace
} // namespace VoltariumGUI::testing
