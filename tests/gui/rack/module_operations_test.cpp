/*
 * Checks how removing, duplicating and adding modules change three things together: the panels in
 * the rows, the modules and cables in the graph, and the list of undo steps. The tests build a
 * patch through the fixture, run an operation on the rack system or through the panel menu, and
 * compare the outcome. Describe() gives the graph as text, so equal texts before and after show
 * that a refused or cancelled operation left no module or cable behind. A bracket needs Begin
 * first and then End or Cancel.
 */
#include "core/undo_command_scope.h"
#include "gui/rack/panel_menu.h"
#include "gui/rack/rack_fixture.h"
#include "support/x_errors.h"

#include <cstdint>

namespace VoltariumGUI::testing
{
namespace
{

class ModuleOperations : public RackFixture
{
protected:
    /** The cables that end in this module. */
    std::vector<Voltarium::Connection> CablesInto(const Voltarium::Module* module) const
    {
        std::vector<Voltarium::Connection> cables;
        for (const Voltarium::Connection& c : state.GetAllConnections())
        {
            // Endpoints are compared by address, so two modules of the same type, such as a source
            // and its copy, are told apart.
            if (c.consumer == module)
            {
                cables.push_back(c);
            }
        }
        return cables;
    }

    /** Rows 1 to 3 full: nothing 345 pixels high fits anywhere. */
    void FillRows()
    {
        for (int row = 1; row < 4; ++row)
        {
            // The panel is 12 pixels narrower than the free width: 2 for the gap before it and 10
            // left over. A copy of a factory panel is 120 pixels wide, so it finds no place in
            // these rows.
            const int free = rack->GetRack(static_cast<std::size_t>(row))->GetFreeWidth();
            Place(row, free - 2 - 10);
        }
    }
};

TEST_F(ModuleOperations, RemovingFromTheMenuIsOneUndoStepThatBringsTheCablesBack)
{
    ModuleGUI* producer = PlaceModule(kPanelType, 1);
    ModuleGUI* consumer = PlaceModule(kPanelType, 1);
    ASSERT_TRUE(state.Connect(producer->GetModule(), "outPitch", consumer->GetModule(), "inAudio", 0));
    // Taken while both modules and the cable exist: the line "modules 2" and below it the cable
    // from outPitch to inAudio.
    const std::string before = undo.Describe();

    HandlePanelMenuOption(*consumer, kPanelMenuRemove);

    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Remove Rack Test"}));
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{producer}));
    EXPECT_TRUE(state.GetAllConnections().empty());
    EXPECT_EQ(state.GetModuleCount(), 1u);
    EXPECT_FALSE(rack->IsUserModuleOperationOpen());

    // Undo hands the recorded text to SetFullPatch, which only stores it in applied. The graph
    // itself is not rebuilt, so the text is what can be checked here.
    undo.Undo();
    ASSERT_EQ(undo.applied.size(), 1u);
    EXPECT_EQ(undo.applied[0], before); // the patch handed back holds the module and its cable
}

TEST_F(ModuleOperations, RemovingANullPanelOnlyReportsIt)
{
    EXPECT_EQ(CapturedStderrOf([&] { rack->RemoveModule(nullptr); }),
              "RackSystem::HideModuleFromRackSystem called with NULL moduleGUI\n");
}

TEST_F(ModuleOperations, ACopyGoesRightOfItsSourceWithItsSettings)
{
    Place(1, 100);
    Place(1, 100);
    ModuleGUI* source = PlaceModule(kPanelType, 1);
    TestPanel* last = Place(1, 100);
    *source->GetModule()->GetCVInputValuePointer("inLevel") = 7.5f;
    // Read before the copy is made, because the insertion pushes this panel to the right.
    const int lastX = last->getX();

    ASSERT_TRUE(rack->DuplicateModule(source, false));

    const std::vector<ModuleGUI*>& row = rack->GetModulesInRack(1);
    ASSERT_EQ(row.size(), 5u);
    // Order in the row: two bare panels at 0 and 1, the source at 2, the copy at 3 and the pushed
    // panel at 4. With gaps of 2 pixels the source spans 206 to 326, the copy starts at 328, and
    // the last panel moves by 122 from 328 to 450.
    ModuleGUI* copy = row[3];
    EXPECT_NE(copy->GetModule(), source->GetModule());
    EXPECT_EQ(copy->GetModule()->GetTypeName(), kPanelType);
    EXPECT_EQ(*copy->GetModule()->GetCVInputValuePointer("inLevel"), 7.5f);
    EXPECT_EQ(copy->getX(), source->getRight() + 2);
    EXPECT_EQ(last->getX(), lastX + FactoryPanel::kWidth + 2);
    EXPECT_EQ(state.GetModuleCount(), 2u);
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Duplicate Rack Test"}));

    // The graph and the panel hold the copy, nobody else: removing it frees it.
    rack->RemoveModule(copy);
    EXPECT_EQ(state.GetModuleCount(), 1u);
}

TEST_F(ModuleOperations, TheCopyTakesTheCablesFeedingItsSourceButNotThoseLeavingIt)
{
    ModuleGUI* producer = PlaceModule(kPanelType, 1);
    ModuleGUI* source = PlaceModule(kPanelType, 1);
    ModuleGUI* after = PlaceModule(kPanelType, 2);
    ASSERT_TRUE(state.Connect(producer->GetModule(), "outPitch", source->GetModule(), "inAudio", 0));
    ASSERT_TRUE(state.Connect(producer->GetModule(), "outPitch", source->GetModule(), "inPitch", 0));
    ASSERT_TRUE(state.Connect(source->GetModule(), "outAudio", after->GetModule(), "inAudio", 0));

    ASSERT_TRUE(rack->DuplicateModule(source, true));

    ModuleGUI* copy = rack->GetModulesInRack(1)[2];
    const std::vector<Voltarium::Connection> copied = CablesInto(copy->GetModule());
    ASSERT_EQ(copied.size(), 2u);
    for (const Voltarium::Connection& c : copied)
    {
        EXPECT_EQ(c.producer, producer->GetModule());
    }
    // Three cables were made and two are copied, which gives five. The cable from outAudio is not
    // repeated, so the module behind the source still has a single input cable.
    EXPECT_EQ(state.GetAllConnections().size(), 5u);
    EXPECT_EQ(CablesInto(after->GetModule()).size(), 1u);
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Duplicate Rack Test"}));
}

TEST_F(ModuleOperations, ACopyWithoutRoomLeavesNothingBehind)
{
    ModuleGUI* producer = PlaceModule(kPanelType, 1);
    ModuleGUI* source = PlaceModule(kPanelType, 2);
    ASSERT_TRUE(state.Connect(producer->GetModule(), "outPitch", source->GetModule(), "inAudio", 0));
    FillRows();
    const std::string before = undo.Describe();
    // A copy of the list, so that a panel added or reordered by the failed attempt would show in
    // the comparison.
    const std::vector<ModuleGUI*> row2 = rack->GetModulesInRack(2);

    EXPECT_FALSE(rack->DuplicateModule(source, true));

    EXPECT_EQ(undo.Describe(), before);
    EXPECT_EQ(state.GetModuleCount(), 2u);
    EXPECT_EQ(rack->GetModulesInRack(2), row2);
    EXPECT_FALSE(undo.HasUndoItems());
    // No bracket was left open either: the next step starts from the patch as it is.
    {
        Voltarium::UndoCommandScope next(&undo, "Next");
    }
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Next"}));
}

TEST_F(ModuleOperations, ACopyWithoutPanelLeavesNothingBehind)
{
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(kBareType, state);
    // The type has no panel registered with the factory, so the source gets one built by hand. For
    // the duplicate a module can be created but no panel, and the new module has to leave the
    // graph again.
    TestPanel* source = new TestPanel(rack.get(), module, 100);
    module->Release();
    ASSERT_TRUE(rack->AddToRack(source, 1, 0, false));
    const std::string before = undo.Describe();

    const std::string err = CapturedStderrOf([&] { EXPECT_FALSE(rack->DuplicateModule(source, false)); });

    // Searched for rather than compared, so other lines on the error stream do not matter.
    EXPECT_NE(err.find("RackSystem::DuplicateModule failed to create module GUI for type RackTestBare.\n"),
              std::string::npos);
    EXPECT_EQ(undo.Describe(), before);
    EXPECT_EQ(state.GetModuleCount(), 1u);
    EXPECT_EQ(rack->GetModulesInRack(1).size(), 1u);
    EXPECT_FALSE(undo.HasUndoItems());
}

TEST_F(ModuleOperations, DuplicatingWithoutAPanelOrModuleIsReported)
{
    EXPECT_EQ(CapturedStderrOf([&] { EXPECT_FALSE(rack->DuplicateModule(nullptr, false)); }),
              "RackSystem::DuplicateModule called with null pointer.\n");
    TestPanel* bare = Place(1, 100);
    EXPECT_EQ(CapturedStderrOf([&] { EXPECT_FALSE(rack->DuplicateModule(bare, false)); }),
              "RackSystem::DuplicateModule: module GUI doesn't have an underlying module.\n");
    EXPECT_FALSE(undo.HasUndoItems());
}

TEST_F(ModuleOperations, AnOperationEndsAsOneStepWithItsLabel)
{
    rack->UserModuleOperationBegin("Add Rack Test");
    EXPECT_TRUE(rack->IsUserModuleOperationOpen());
    PlaceModule(kPanelType, 1);
    rack->UserModuleOperationEnd();
    EXPECT_FALSE(rack->IsUserModuleOperationOpen());
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Add Rack Test"}));
}

// Adding a module the way the editor does: a bracket, the new panel waiting in the staging row, and a move whose
// end closes the bracket. Not dropped, the move takes the module out and the bracket is cancelled.
TEST_F(ModuleOperations, AnAddedModuleIsOneStepWhenDroppedAndLeavesNoTraceWhenNot)
{
    kx4::testing::IgnoreXErrors();
    PlaceModule(kPanelType, 1);
    {
        Voltarium::UndoCommandScope earlier(&undo, "Earlier");
    }
    const std::string before = undo.Describe();
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();

    // The cancelled pass comes first: it must restore the starting state, or the dropped pass
    // would find a foreign panel or step in its lists.
    for (const bool dropped : {false, true})
    {
        rack->UserModuleOperationBegin("Add Rack Test");
        Voltarium::Module* module = factory.CreateModule(kPanelType, state);
        ModuleGUI* panel = factory.CreateModuleGUI(kPanelType, rack.get(), module);
        module->Release();
        ASSERT_TRUE(rack->AddToRack(panel, RackSystem::kStagingRow, 0, false));
        // The move reports its outcome here, and the callback closes the bracket with End or
        // Cancel. Neither branch below closes it directly, so the check after them depends on this
        // call.
        rack->GetModuleMover()->StartMoving({panel}, true, [this](bool wasDropped) {
            if (wasDropped)
            {
                rack->UserModuleOperationEnd();
            }
            else
            {
                rack->UserModuleOperationCancel();
            }
        });
        if (dropped)
        {
            rack->GetModuleMover()->Drop(2, 0);
        }
        else
        {
            rack->GetModuleMover()->EndMove(false);
        }
        EXPECT_FALSE(rack->IsUserModuleOperationOpen());
        EXPECT_TRUE(rack->GetStagingRack()->GetPanels().empty());

        if (dropped)
        {
            EXPECT_EQ(rack->GetModulesInRack(2), (std::vector<ModuleGUI*>{panel}));
            EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Earlier", "Add Rack Test"}));
        }
        else
        {
            EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Earlier"}));
            EXPECT_EQ(undo.Describe(), before);
        }
    }
}

TEST_F(ModuleOperations, UnmatchedBracketsAreReported)
{
    EXPECT_EQ(CapturedStderrOf([&] { rack->UserModuleOperationEnd(); }),
              "RackSystem::UserModuleOperationEnd called without matching RackSystem::UserModuleOperationBegin\n");
    EXPECT_EQ(CapturedStderrOf([&] { rack->UserModuleOperationCancel(); }),
              "RackSystem::UserModuleOperationCancel called without matching RackSystem::UserModuleOperationBegin\n");

    // A second Begin closes the first without a step and opens its own.
    rack->UserModuleOperationBegin("First");
    EXPECT_EQ(CapturedStderrOf([&] { rack->UserModuleOperationBegin("Second"); }),
              "RackSystem::UserModuleOperationBegin called two times without matching "
              "RackSystem::UserModuleOperationEnd or RackSystem::UserModuleOperationCancel\n");
    // Closes the bracket opened as Second. First never reaches the undo list.
    rack->UserModuleOperationEnd();
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Second"}));
    EXPECT_FALSE(rack->IsUserModuleOperationOpen());
}

TEST_F(ModuleOperations, WithoutAnUndoManagerTheOperationsStillWork)
{
    // Replaces the fixture's rack system by one of the same size on the same graph, with a null
    // undo manager. The brackets and the duplicate must work without it.
    rack = std::make_unique<RackSystem>(&state, 4, 1600, nullptr);
    rack->UserModuleOperationBegin("Add Rack Test");
    ModuleGUI* source = PlaceModule(kPanelType, 1);
    rack->UserModuleOperationEnd();
    ASSERT_TRUE(rack->DuplicateModule(source, false));
    EXPECT_EQ(rack->GetModulesInRack(1).size(), 2u);
    HandlePanelMenuOption(*source, kPanelMenuRemove);
    EXPECT_EQ(rack->GetModulesInRack(1).size(), 1u);
    // The source is gone and its copy remains, so the copy does not depend on the module it was
    // made from.
    EXPECT_EQ(state.GetModuleCount(), 1u);
}

} // namespace
} // namespace VoltariumGUI::testing
