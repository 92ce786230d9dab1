/*
 * Feeds hand-made mouse releases to single rows and records which row indexes the rack system's
 * listener receives. A plain click on a full row must report its index, while the short row, a
 * drag and the staging row must stay silent.
 */
#include "gui/rack/rack_fixture.h"

#include <cstdint>
#include <vector>

namespace VoltariumGUI::testing
{
namespace
{

class RackClick : public RackFixture
{
protected:
    RackClick()
    {
        rack->SetRackClickedListener([this](std::uint64_t row) { clicked.push_back(row); });
    }

    /** A release on an empty place of a row, after a press there. */
    void Release(Rack& row, bool dragged)
    {
        // In the row's own coordinates; a height of 100 lies inside even the short row, whose
        // panels are 138 high. No panel is placed in these tests, so the spot is empty.
        const juce::Point<float> where(1500.0f, 100.0f);
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), where, {}, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &row, &row, juce::Time::getCurrentTime(), where,
                                     juce::Time::getCurrentTime(), 1, dragged);
        row.mouseUp(event);
    }

    std::vector<std::uint64_t> clicked;
};

TEST_F(RackClick, AClickOnAFullRowReportsItsIndex)
{
    Release(*rack->GetRack(2), false);
    Release(*rack->GetRack(1), false);
    EXPECT_EQ(clicked, (std::vector<std::uint64_t>{2, 1}));
}

TEST_F(RackClick, TheShortRowADragAndTheStagingRowReportNothing)
{
    Release(*rack->GetRack(0), false);
    Release(*rack->GetRack(3), true);
    Release(*rack->GetStagingRack(), false);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(RackClick, WithoutAListenerAClickDoesNothing)
{
    rack->SetRackClickedListener(nullptr);
    Release(*rack->GetRack(2), false);
    EXPECT_TRUE(clicked.empty());
}

} // namespace
} // namespace VoltariumGUI::testing
