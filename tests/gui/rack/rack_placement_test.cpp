/*
 * Checks how a RackSystem lays out its rows and panels, and when it refuses a panel. The fixture
 * supplies a rack of four rows, 1600 pixels wide; panels are built with MakePanel and added by
 * hand, or put straight into a row with Place. Results are read back through panel positions, row
 * widths and a panel's index in its row. Two parameterised suites cover the borders of the
 * automatic row choice and of the horizontal fit. A panel that ends up in no row is still the
 * test's to delete.
 */
#include "gui/rack/rack_fixture.h"
#include "gui/rack/rack_geometry.h"

#include <cstdint>

namespace VoltariumGUI::testing
{
namespace
{

using Placement = RackFixture;

TEST_F(Placement, RowsAreStackedWithTheShortRowOnTop)
{
    ASSERT_EQ(rack->GetNumRacks(), 4u);
    EXPECT_EQ(rack->getBounds(), juce::Rectangle<int>(0, 0, 1600, 1181));
    // The tops add up from 0: one row of 140 pixels, then rows of 347, which gives 140, 487 and
    // 834. The last row ends at 834 + 347 = 1181, the height of the whole rack.
    const int tops[] = {0, 140, 487, 834};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rack->GetRack(i)->getBounds(), juce::Rectangle<int>(0, tops[i], 1600, i == 0 ? 140 : 347)) << i;
        EXPECT_EQ(rack->IsOneURack(i), i == 0);
        EXPECT_EQ(rack->GetRack(i)->getParentComponent(), rack.get());
    }
    // The staging row is as high as a tall row but has no parent component, so it is not shown
    // with the four rows and adds nothing to the height of 1181.
    EXPECT_EQ(rack->GetStagingRack()->getParentComponent(), nullptr);
    EXPECT_EQ(rack->GetStagingRack()->getHeight(), 347);

    // Out of range: no row, the shared empty list.
    EXPECT_FALSE(rack->IsOneURack(7));
    EXPECT_TRUE(rack->GetModulesInRack(7).empty());
    EXPECT_EQ(rack->GetRack(7), nullptr);

    RackSystem empty(&state, 0, 500, nullptr);
    EXPECT_EQ(empty.getHeight(), 0);
}

TEST_F(Placement, PanelsStandSideBySideTwoPixelsApart)
{
    Place(1, 146);
    Place(1, 100);
    TestPanel* third = Place(1, 50);
    // The first panel starts at 2 and each later one 2 pixels after the right edge before it: 2 +
    // 146 + 2 = 150, then 150 + 100 + 2 = 252.
    EXPECT_EQ(XsOf(1), (std::vector<int>{2, 150, 252}));
    EXPECT_EQ(third->getY(), 2);
    EXPECT_EQ(third->getParentComponent(), rack->GetRack(1));
    EXPECT_TRUE(third->isVisible());
    EXPECT_FALSE(third->PaintsOwnImage());
}

TEST_F(Placement, InsertingShiftsThePanelsBehind)
{
    Place(2, 146);
    Place(2, 146);
    TestPanel* inserted = MakePanel(100);
    // Index 0 puts the panel in front. The two behind it move right by its width plus one gap, 102
    // pixels: from 2 and 150 to 104 and 252.
    ASSERT_TRUE(rack->AddToRack(inserted, 2, 0, false));
    EXPECT_EQ(XsOf(2), (std::vector<int>{2, 104, 252}));
    EXPECT_EQ(rack->GetRack(2)->IndexOf(inserted), 0);
}

struct AutomaticCase
{
    int height;
    std::size_t row;
};

class AutomaticRow : public RackFixture, public ::testing::WithParamInterface<AutomaticCase>
{};

TEST_P(AutomaticRow, ShortPanelsGoToTheTopRowAndTallOnesBelow)
{
    const TestPanel* panel = Place(RackSystem::kAutomaticRow, 100, GetParam().height);
    EXPECT_EQ(rack->GetRack(GetParam().row)->IndexOf(panel), 0);
}

// 140, the height of the top row itself, is the last height that still goes there; from 141 on the
// first tall row takes the panel.
INSTANTIATE_TEST_SUITE_P(Heights, AutomaticRow,
                         ::testing::Values(AutomaticCase{138, 0}, AutomaticCase{140, 0}, AutomaticCase{141, 1},
                                           AutomaticCase{345, 1}));

// Row 0 holds panels up to x = 1400: 198 pixels are left for one more panel.
struct FitCase
{
    // Becomes the ending of the test's name, so it must be unique in the suite and made of letters
    // and digits.
    const char* name;
    int width;
    bool grow;
    std::size_t expectedRow;
    int expectedWidth;
};

class FitInRow : public RackFixture, public ::testing::WithParamInterface<FitCase>
{};

TEST_P(FitInRow, FitsGrowsOrGoesToTheFirstRowWithRoom)
{
    const FitCase c = GetParam();
    Place(0, 1398, 138);
    ASSERT_EQ(rack->GetModulesInRack(0).back()->getRight(), 1400);

    TestPanel* panel = MakePanel(c.width, 138);
    // The call succeeds in every case, so only the row and the width tell them apart. The new
    // panel would start at 1402: 198 pixels end at 1600 exactly, while 199 end at 1601 and need
    // either another row or a rack one pixel wider.
    ASSERT_TRUE(rack->AddToRack(panel, 0, SIZE_MAX, c.grow));
    EXPECT_EQ(rack->GetRack(c.expectedRow)->IndexOf(panel), c.expectedRow == 0 ? 1 : 0);
    EXPECT_EQ(rack->getWidth(), c.expectedWidth);
    // The rows share one width, so growing for a panel in row 0 must widen the other rows as well.
    for (std::size_t i = 0; i < rack->GetNumRacks(); ++i)
    {
        EXPECT_EQ(rack->GetRack(i)->getWidth(), c.expectedWidth);
    }
    // A grown row ends exactly at the new panel's right edge.
    EXPECT_LE(panel->getRight(), c.expectedWidth);
}

INSTANTIATE_TEST_SUITE_P(Widths, FitInRow,
                         ::testing::Values(FitCase{"fits", 198, false, 0, 1600},
                                           FitCase{"tooWide", 199, false, 1, 1600},
                                           FitCase{"grows", 199, true, 0, 1601},
                                           FitCase{"growsMore", 300, true, 0, 1702}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Placement, GrowingARowWithNoRoomLeftKeepsThePanelInside)
{
    Place(1, 1597); // ends at 1599: a free width of 1 counts as none
    TestPanel* panel = MakePanel(100);
    ASSERT_TRUE(rack->AddToRack(panel, 1, SIZE_MAX, true));
    EXPECT_EQ(rack->GetRack(1)->IndexOf(panel), 1);
    // One gap after 1599 is already 1601, past the old edge, so the growth has to cover the gap as
    // well as the panel's 100 pixels.
    EXPECT_EQ(panel->getRight(), rack->getWidth());
}

TEST_F(Placement, FullRowsRefuseAndChangeNothing)
{
    for (std::size_t row = 1; row < 4; ++row)
    {
        // Each of these panels ends at 1502, so the next would start at 1504 and have 96 pixels:
        // too few for the 150 pixel panel, and two too few for the 98 pixel one further down.
        Place(static_cast<int>(row), 1500);
    }
    TestPanel* tooWide = MakePanel(150);
    EXPECT_FALSE(rack->AddToRack(tooWide, 1, SIZE_MAX, false));
    // Too tall for the only row with room.
    EXPECT_FALSE(rack->AddToRack(tooWide, 0, SIZE_MAX, false));
    EXPECT_EQ(tooWide->getParentComponent(), nullptr);
    EXPECT_EQ(rack->getWidth(), 1600);
    for (std::size_t row = 1; row < 4; ++row)
    {
        EXPECT_EQ(rack->GetModulesInRack(row).size(), 1u);
    }
    // A short panel that does not fit its row looks further down, and the empty top row has room too.
    TestPanel* shortOne = MakePanel(98, 138);
    EXPECT_TRUE(rack->AddToRack(shortOne, 1, SIZE_MAX, false));
    EXPECT_EQ(rack->GetRack(0)->IndexOf(shortOne), 0);
    delete tooWide;
}

TEST_F(Placement, TheShortRowTakesAwayRemovingAndMoving)
{
    const TestPanel* top = Place(0, 100, 138);
    EXPECT_FALSE(top->IsRemovable());
    EXPECT_FALSE(top->IsMovable());
    // Same size as the panel in the top row, so the row decides about removing and moving, not the
    // panel's height.
    const TestPanel* below = Place(1, 100, 138);
    EXPECT_TRUE(below->IsRemovable());
    EXPECT_TRUE(below->IsMovable());
}

TEST_F(Placement, TheStagingRowTakesPanelsWithoutFitting)
{
    TestPanel* waiting = MakePanel(3000);
    // At 3000 pixels, and with growing turned off, this panel would fit no numbered row. The
    // staging row is found by FindRackHolding but has no index of its own, hence the -1.
    ASSERT_TRUE(rack->AddToRack(waiting, RackSystem::kStagingRow, 0, false));
    EXPECT_EQ(rack->FindRackHolding(waiting), rack->GetStagingRack());
    EXPECT_EQ(rack->IndexOfRack(rack->GetStagingRack()), -1);
    EXPECT_EQ(rack->getWidth(), 1600);
}

TEST_F(Placement, MisuseIsReportedAndRefused)
{
    std::string err = CapturedStderrOf([&] { EXPECT_FALSE(rack->AddToRack(nullptr, 1, 0, false)); });
    EXPECT_EQ(err, "RackSystem::AddToRack called with null pointer.\n");

    TestPanel* panel = MakePanel(100);
    // The rows are numbered 0 to 3, so 4 is the first index past the end. The -3 further down is a
    // negative number that names no special row.
    err = CapturedStderrOf([&] { EXPECT_FALSE(rack->AddToRack(panel, 4, 0, false)); });
    EXPECT_EQ(err, "Bad rack index in call to RackSystem::AddToRack: 4\n");
    err = CapturedStderrOf([&] { EXPECT_FALSE(rack->AddToRack(panel, -3, 0, false)); });
    EXPECT_EQ(err, "Bad rack index in call to RackSystem::AddToRack: -3\n");
    delete panel;

    // A panel built for another rack system is refused before the rows could grow for it.
    RackSystem other(&state, 2, 1000, nullptr);
    TestPanel* foreign = new TestPanel(&other, nullptr, 1700);
    // Growing is allowed here, and a panel of 1700 pixels would need a width of 1702. The
    // unchanged 1600 shows that the owner is checked before any row is widened.
    err = CapturedStderrOf([&] { EXPECT_FALSE(rack->AddToRack(foreign, 1, 0, true)); });
    EXPECT_EQ(err, "Module was created for a different rack system.\n");
    EXPECT_EQ(rack->getWidth(), 1600);
    delete foreign;
}

TEST_F(Placement, HidingClosesTheGapAndKeepsThePanel)
{
    Place(1, 146);
    TestPanel* middle = Place(1, 100);
    Place(1, 50);
    rack->HideModuleFromRackSystem(middle);
    EXPECT_EQ(XsOf(1), (std::vector<int>{2, 150}));
    EXPECT_EQ(middle->getParentComponent(), nullptr);
    EXPECT_EQ(rack->FindRackHolding(middle), nullptr);

    // Hiding again, or a panel in no row, changes nothing.
    rack->HideModuleFromRackSystem(middle);
    EXPECT_EQ(XsOf(1), (std::vector<int>{2, 150}));
    EXPECT_EQ(CapturedStderrOf([&] { rack->HideModuleFromRackSystem(nullptr); }),
              "RackSystem::HideModuleFromRackSystem called with NULL moduleGUI\n");
    // Hiding takes the panel out of its row without deleting it, so the test has to.
    delete middle;
}

TEST_F(Placement, MovingInsertsOrAppendsAndLaysBothRowsOut)
{
    TestPanel* a = Place(1, 100);
    Place(1, 100);
    Place(2, 60);
    Place(2, 60);
    // The panel lands between the two of row 2: 2 + 60 + 2 = 64, then 64 + 100 + 2 = 166. The one
    // left behind in row 1 moves up to 2.
    rack->MoveModuleToRack(a, rack->GetRack(2), 1);
    EXPECT_EQ(XsOf(1), (std::vector<int>{2}));
    EXPECT_EQ(XsOf(2), (std::vector<int>{2, 64, 166}));
    EXPECT_EQ(rack->GetRack(2)->IndexOf(a), 1);
    EXPECT_EQ(a->getParentComponent(), rack->GetRack(2));

    // An index past the end appends: row 1 holds one panel, so 99 ends up as index 1.
    rack->MoveModuleToRack(a, rack->GetRack(1), 99);
    EXPECT_EQ(rack->GetRack(1)->IndexOf(a), 1);
    EXPECT_EQ(XsOf(1), (std::vector<int>{2, 104}));

    EXPECT_EQ(CapturedStderrOf([&] { rack->MoveModuleToRack(a, nullptr, 0); }),
              "RackSystem::MoveModuleToRack called with NULL moduleGUI or rack\n");
    EXPECT_EQ(rack->GetRack(1)->IndexOf(a), 1);
}

TEST_F(Placement, ThePanelAtAPointHasItsLeftAndTopEdgesInside)
{
    TestPanel* first = Place(1, 100);
    TestPanel* second = Place(1, 100);
    const Rack& row = *rack->GetRack(1);
    EXPECT_EQ(row.GetModuleAt(2, 2), first);
    // The first panel covers x from 2 to 101 and y from 2 to 346. Its right edge, 102, and its
    // bottom edge, 347, already lie outside.
    EXPECT_EQ(row.GetModuleAt(101, 346), first);
    EXPECT_EQ(row.GetModuleAt(102, 100), nullptr); // the gap
    EXPECT_EQ(row.GetModuleAt(104, 100), second);
    EXPECT_EQ(row.GetModuleAt(104, 347), nullptr);
    EXPECT_EQ(row.IndexOf(nullptr), -1);
}

} // namespace
} // namespace VoltariumGUI::testing
