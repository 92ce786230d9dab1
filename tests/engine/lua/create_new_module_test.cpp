// VoltariumDocument:CreateNewModule from a script: placed modules, the result names and messages, the undo step it
// records, and that a creation that fails (unknown type, full racks, a drag that is not dropped) leaves nothing.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/lua/lua_api_fixture.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/module_mover.h"
#include "gui/rack/panel_menu.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"

namespace EngineLuaTest
{

namespace
{

class CreateNewModuleTest : public LuaApiTest
{
protected:
    /** Runs doc:CreateNewModule(<arguments>) on the running document and answers "ok|resultName|message". */
    std::string Create(const std::string& arguments)
    {
        // The flag goes through tostring, but name and message are joined directly. If either were
        // nil, the join would raise an error and the answer would start with "error: " instead of
        // looking like a result.
        const std::string error = Run("local ok, name, message = voltariumSynth.getRunningDocument():CreateNewModule(" +
                                      arguments + ")\nreturn tostring(ok) .. '|' .. name .. '|' .. message");
        if (!error.empty())
            return "error: " + error;
        return lua_tostring(L, 1);
    }

    // The labels come oldest first, so a new step is appended at the end, and an empty stack gives
    // an empty string.
    std::string UndoLabels() { return Eval("table.concat(voltariumSynth.undoRedoManager:GetUndoItemList(), ',')"); }

    std::size_t GraphModules()
    {
        // Edits to the graph are queued for the audio side. Counting without settling first could
        // still include a module that has been removed but not yet released.
        Settle();
        return Running().GetSynthState().GetModuleCount();
    }

    VoltariumGUI::RackSystem& Rack() { return Running().GetRackSystem(); }
};

} // namespace

TEST_F(CreateNewModuleTest, PlacesTheModuleAndRecordsOneStep)
{
    // Stderr is captured here to prove that a successful creation writes nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Create("'LFO'"), "true|kLoadGood|");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(ModulesOfType("LFO").size(), 1u);
    EXPECT_EQ(UndoLabels(), "Add LFO");
    EXPECT_FALSE(Rack().IsUserModuleOperationOpen());

    // A given row is honoured; nil counts as a missing argument.
    EXPECT_EQ(Create("'ADSR', 2"), "true|kLoadGood|");
    ASSERT_EQ(ModulesOfType("ADSR").size(), 1u);
    // The row number given by the script is the index GetModulesInRack takes, and the new panel
    // comes last in that row's list.
    EXPECT_EQ(Rack().GetModulesInRack(2).back()->GetModule(), ModulesOfType("ADSR").front());
    EXPECT_EQ(Create("'ADSR', nil, nil"), "true|kLoadGood|");
    EXPECT_EQ(ModulesOfType("ADSR").size(), 2u);
    EXPECT_EQ(UndoLabels(), "Add LFO,Add ADSR,Add ADSR");
}

TEST_F(CreateNewModuleTest, AnUnknownTypeFailsWithoutTrace)
{
    // Count, patch text and undo labels are compared separately, because a leftover could show in
    // one of them and not in the others.
    const std::size_t modules = GraphModules();
    const std::string patch = PatchText();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Create("'NoSuchModule'"), "false|kUnknownError|Could not create module of type NoSuchModule");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GraphModules(), modules);
    EXPECT_EQ(PatchText(), patch);
    EXPECT_EQ(UndoLabels(), "");
    EXPECT_FALSE(Rack().IsUserModuleOperationOpen());
    // The cancelled operation leaves no bracket behind: a finalise now records nothing.
    testing::internal::CaptureStderr();
    // The diagnostic is the evidence: it appears only if no begin is still waiting for its
    // finalise. A bracket left open would be closed here without this text.
    synth.FinalizeFullPatchCommand("", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "UndoRedoManager::FinalizeFullPatchCommand: called without matching BeginFullPatchCommand\n");
}

TEST_F(CreateNewModuleTest, FullRacksAnswerNoSpaceLeft)
{
    std::string result;
    // The work is done in the loop condition, which stops at the first answer that is not a
    // success. The limit of 200 ends the loop if the racks never fill; the result would then still
    // be the success text and the next check would fail.
    for (int i = 0; i < 200 && (result = Create("'ClassicVCO'")) == "true|kLoadGood|"; ++i)
    {}
    EXPECT_EQ(result, "false|kNoSpaceLeft|Sorry, there is not enough space remaining for this module.");

    const std::size_t modules = GraphModules();
    const std::string patch = PatchText();
    const std::string labels = UndoLabels();
    // Naming a row does not change the outcome once the racks are full, and the failed call adds
    // nothing to the labels of the modules placed before.
    EXPECT_EQ(Create("'ClassicVCO', 3"),
              "false|kNoSpaceLeft|Sorry, there is not enough space remaining for this module.");
    EXPECT_EQ(GraphModules(), modules);
    EXPECT_EQ(PatchText(), patch);
    EXPECT_EQ(UndoLabels(), labels);
    EXPECT_FALSE(Rack().IsUserModuleOperationOpen());
}

TEST_F(CreateNewModuleTest, ADraggedModuleIsRecordedOnlyWhenDropped)
{
    VoltariumGUI::ModuleMover& mover = *Rack().GetModuleMover();
    const std::size_t modules = GraphModules();
    const std::string patch = PatchText();

    // Not dropped: the module goes again and nothing is recorded.
    EXPECT_EQ(Create("'LFO', -1, true"), "true|kLoadGood|");
    // With the third argument true, the call succeeds while the module is still in the staging
    // rack. The user operation stays open until the drag ends, so no undo step exists yet.
    ASSERT_TRUE(mover.IsMoving());
    ASSERT_EQ(Rack().GetStagingRack()->GetPanels().size(), 1u);
    EXPECT_TRUE(Rack().IsUserModuleOperationOpen());
    mover.EndMove(false);
    EXPECT_EQ(GraphModules(), modules);
    EXPECT_EQ(PatchText(), patch);
    EXPECT_TRUE(Rack().GetStagingRack()->GetPanels().empty());
    EXPECT_EQ(UndoLabels(), "");
    EXPECT_FALSE(Rack().IsUserModuleOperationOpen());

    // A second drag-create while the first still moves: the first one goes, the second one is recorded.
    EXPECT_EQ(Create("'LFO', 1, true"), "true|kLoadGood|");
    testing::internal::CaptureStderr();
    // The third argument is given as 1, which counts as true. This creation has to end the LFO's
    // drag before it opens its own operation.
    EXPECT_EQ(Create("'ADSR', 1, 1"), "true|kLoadGood|");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the first operation ends as its own";
    EXPECT_TRUE(ModulesOfType("LFO").empty());
    // Only the ADSR is added to the count: the LFO has left the graph, not just the staging rack.
    EXPECT_EQ(GraphModules(), modules + 1);
    ASSERT_TRUE(mover.IsMoving());
    // The first number is the target row, and the 0 puts the panel at the front of that row, as
    // the check on front() shows. The undo step is recorded with the drop.
    mover.Drop(1, 0);
    EXPECT_FALSE(mover.IsMoving());
    ASSERT_EQ(ModulesOfType("ADSR").size(), 1u);
    EXPECT_EQ(Rack().GetModulesInRack(1).front()->GetModule(), ModulesOfType("ADSR").front());
    EXPECT_EQ(UndoLabels(), "Add ADSR");
    EXPECT_FALSE(Rack().IsUserModuleOperationOpen());
}

namespace
{

/** A left press in the panel's top strip: it starts moving the panel. */
void PressHandle(VoltariumGUI::ModuleGUI& panel)
{
    // The event is built by hand and given straight to the panel, so no real pointer or window is
    // involved. Press position and current position are the same point, with one click and no drag
    // so far.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at(20.0f, 5.0f);
    panel.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel,
                                     &panel, now, at, now, 1, false));
}

} // namespace

// Each round puts a Voltage4 into row 1, starts dragging in a new LFO, and then performs another
// operation on top. The LFO has to vanish silently, and the undo stack must hold the other
// operation's step alone.
TEST_F(CreateNewModuleTest, AnOperationStartedWhileANewModuleIsDraggedInCancelsTheDragAndKeepsItsOwnStep)
{
    struct Case
    {
        const char* name;
        std::function<void(VoltariumGUI::ModuleGUI& panel)> operation;
        const char* label;
    };
    VoltariumGUI::ModuleMover& mover = *Rack().GetModuleMover();
    const Case cases[] = {
        {"add", [this](VoltariumGUI::ModuleGUI&) { EXPECT_EQ(Create("'ADSR', 2"), "true|kLoadGood|"); },
         "Add ADSR"},
        {"remove",
         [](VoltariumGUI::ModuleGUI& panel) {
             VoltariumGUI::HandlePanelMenuOption(panel, VoltariumGUI::kPanelMenuRemove);
         },
         "Remove Voltage Source"},
        {"duplicate",
         [](VoltariumGUI::ModuleGUI& panel) {
             VoltariumGUI::HandlePanelMenuOption(panel, VoltariumGUI::kPanelMenuDuplicate);
         },
         "Duplicate Voltage Source"},
        {"move",
         [this, &mover](VoltariumGUI::ModuleGUI& panel) {
             // The press has to cancel the LFO's drag and start moving this panel in its place, so
             // IsMoving is true again for a different module. The drop then takes the panel from
             // row 1 to row 2.
             PressHandle(panel);
             ASSERT_TRUE(mover.IsMoving());
             mover.Drop(2, 0);
         },
         "Move Voltage Source"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Create("'Voltage4', 1"), "true|kLoadGood|");
        // Earlier rounds can leave panels in this row, so the new one is taken from the end. After
        // the operation the pointer is not used again, because the remove case takes its panel
        // away.
        VoltariumGUI::ModuleGUI* panel = Rack().GetModulesInRack(1).back();
        // Creating the Voltage4 recorded a step of its own. Without clearing, the labels would
        // start with that step and not equal the single label expected.
        synth.ClearUndoStack();
        EXPECT_EQ(Create("'LFO', -1, true"), "true|kLoadGood|");
        ASSERT_TRUE(mover.IsMoving());

        testing::internal::CaptureStderr();
        c.operation(*panel);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(mover.IsMoving());
        EXPECT_TRUE(ModulesOfType("LFO").empty()) << "the dragged module went";
        EXPECT_TRUE(Rack().GetStagingRack()->GetPanels().empty());
        EXPECT_EQ(UndoLabels(), c.label);
        EXPECT_FALSE(Rack().IsUserModuleOperationOpen());
    }
}

} // namespace EngineLuaTest
