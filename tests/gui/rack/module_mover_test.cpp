/*
 * Checks how a panel is moved between rack rows, from laying out the drop zones to the end
 * callback. A test places panels, starts a move, finds the zones among the rack's children, and
 * then drops or ends the move. The outcome is read from the order of the panels in the rows, the
 * modules left in the state and the answer given to the callback. The last test draws a move with
 * real panel art and saves the picture.
 */
#include "gui/rack/module_mover.h"

#include "gui/definitions/gui_definition_folders.h"
#include "gui/rack/rack_fixture.h"
#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"
#include "support/screenshot.h"
#include "support/x_errors.h"

#include <optional>

namespace VoltariumGUI::testing
{
namespace
{

// Shared ground for the moves. The mover is fetched from the rack at every use, so a test may
// replace the rack first, but must not call mover() once the rack is gone.
class Moving : public RackFixture
{
protected:
    Moving() { kx4::testing::IgnoreXErrors(); }

    ModuleMover& mover() { return *rack->GetModuleMover(); }

    /** Starts moving one panel; the callback's answer lands in `ended`. */
    void Start(ModuleGUI* panel, bool removeIfNotDropped = false)
    {
        // Cleared for each move, so one test can make several and the check for a single callback
        // starts anew.
        ended.reset();
        mover().StartMoving({panel}, removeIfNotDropped, [this](bool dropped) {
            EXPECT_FALSE(ended.has_value()) << "the end callback runs once";
            ended = dropped;
        });
    }

    // Looks only at direct children of the rack and picks them by their dynamic type, in child
    // order.
    template <typename Zone>
    std::vector<Zone*> ZonesOf() const
    {
        std::vector<Zone*> zones;
        for (juce::Component* component : rack->getChildren())
            if (auto* zone = dynamic_cast<Zone*>(component))
                zones.push_back(zone);
        return zones;
    }

    // The position is the index of the panel that the drop goes before; one past the last panel
    // means the end of the row. Null when the row offers no such zone, which the tests use to show
    // that a row is full.
    ModuleMover::DropTarget* Zone(std::size_t row, std::size_t position) const
    {
        for (auto* zone : ZonesOf<ModuleMover::DropTarget>())
            if (zone->GetRackIndex() == row && zone->GetPosition() == position)
                return zone;
        return nullptr;
    }

    // The zones are told by the description whether a drag is theirs, so no source component is
    // given.
    static juce::DragAndDropTarget::SourceDetails Drag(const juce::String& description = ModuleMover::kDragDescription)
    {
        return {description, nullptr, {}};
    }

    // Empty until the callback has run, then true for a drop and false for a move that ended
    // without one.
    std::optional<bool> ended;
};

TEST_F(Moving, ZonesCoverEveryRowThatHasRoom)
{
    // Panels keep a gap of 2, so this one covers x 2 to 202 and the next 204 to 504.
    TestPanel* first = Place(1, 200);
    Place(1, 300);
    Start(first);

    ASSERT_TRUE(mover().IsMoving());
    // Row 1: one zone before each panel, one after the last to the row's end.
    ASSERT_NE(Zone(1, 0), nullptr);
    // Each zone starts 4 before its panel and ends at the panel's right edge: -2 to 202 here, 200
    // to 504 for the second. The last one starts 4 before the end of the panels and runs to 1600.
    EXPECT_EQ(Zone(1, 0)->getBounds(), juce::Rectangle<int>(-2, 142, 204, 345));
    EXPECT_EQ(Zone(1, 1)->getBounds(), juce::Rectangle<int>(200, 142, 304, 345));
    EXPECT_EQ(Zone(1, 2)->getBounds(), juce::Rectangle<int>(500, 140, 1100, 347));
    // Empty rows: one zone over the whole row.
    EXPECT_EQ(Zone(2, 0)->getBounds(), juce::Rectangle<int>(-4, 487, 1604, 347));
    EXPECT_EQ(Zone(3, 0)->getBounds(), juce::Rectangle<int>(-4, 834, 1604, 347));
    // Three zones in row 1 and one in each of the two empty rows.
    EXPECT_EQ(ZonesOf<ModuleMover::DropTarget>().size(), 5u);
    // The 1U row only scrolls.
    const auto scrollers = ZonesOf<ModuleMover::FullRackAutoScrollHandler>();
    ASSERT_EQ(scrollers.size(), 1u);
    EXPECT_EQ(scrollers[0]->getBounds(), rack->GetRack(0)->getBounds());
    // The old place is darkened.
    const auto overlays = ZonesOf<ModuleMover::MovedModuleOverlay>();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->getBounds(), juce::Rectangle<int>(2, 142, 200, 345));
    // The picture shows the panel at two thirds of its size.
    ASSERT_NE(mover().GetPicture(), nullptr);
    // The panel of 200 by 345 is pictured at double size, 400 by 690. Two thirds of that is 266 by
    // 460 in whole numbers, and half of it gives a window of 133 by 230.
    EXPECT_EQ(mover().GetPicture()->getWidth(), 2 * 400 / 3 / 2);
    EXPECT_EQ(mover().GetPicture()->getHeight(), 2 * 690 / 3 / 2);
}

TEST_F(Moving, ARowWithoutRoomOnlyScrollsButTheMovedPanelsOwnRowCountsTheRoomItLeaves)
{
    TestPanel* moved = Place(2, 300);
    // The width is 1294: it starts at 304 and ends at 1598, and the closing gap of 2 fills the row
    // to 1600. The row still gets zones, because the moved panel gives back its 302.
    Place(2, 1600 - 2 - 302 - 2); // row 2 is now full
    Place(3, 1600 - 2 - 299 - 2); // row 3 has 299 left: not enough for 300 + 2

    Start(moved);

    EXPECT_NE(Zone(2, 0), nullptr);
    EXPECT_NE(Zone(2, 2), nullptr);
    EXPECT_EQ(Zone(3, 0), nullptr);
    EXPECT_NE(Zone(1, 0), nullptr);
    EXPECT_EQ(ZonesOf<ModuleMover::FullRackAutoScrollHandler>().size(), 2u); // rows 0 and 3
}

TEST_F(Moving, DroppingNextToItselfLeavesTheRowAsItWas)
{
    TestPanel* a = Place(1, 100);
    TestPanel* b = Place(1, 100);
    TestPanel* c = Place(1, 100);
    // Position 1 is before b itself and 2 is before c, counted with b still in the row. Used as an
    // index after b was taken out, 2 would give a, c, b.
    for (std::size_t position : {1u, 2u})
    {
        Start(b);
        mover().Drop(1, position);
        EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{a, b, c})) << position;
        EXPECT_EQ(ended, true);
        EXPECT_FALSE(mover().IsMoving());
        EXPECT_TRUE(mover().GetMoveComponents().empty());
    }
}

TEST_F(Moving, ADropPlacesThePanelBeforeTheZonesPanel)
{
    TestPanel* a = Place(1, 100);
    TestPanel* b = Place(1, 100);
    TestPanel* c = Place(2, 100);

    Start(a);
    // This drop goes through the zone and the next one calls Drop() directly, so both ways in are
    // covered.
    Zone(1, 2)->itemDropped(Drag()); // after b
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{b, a}));
    EXPECT_EQ(XsOf(1), (std::vector<int>{2, 104}));

    Start(b);
    mover().Drop(2, 0);
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{a}));
    EXPECT_EQ(rack->GetModulesInRack(2), (std::vector<ModuleGUI*>{b, c}));
    // The panel left behind closes up to the start of the row, from 104 to 2.
    EXPECT_EQ(XsOf(1), (std::vector<int>{2}));
    EXPECT_EQ(ended, true);
}

TEST_F(Moving, ADropOnARowThatDoesNotExistIsReportedAndMovesNothing)
{
    TestPanel* a = Place(1, 100);
    Start(a);
    EXPECT_EQ(CapturedStderrOf([&] { mover().Drop(7, 0); }), "ModuleMover::Drop: rack index doesn't exist: 7\n");
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{a}));
    // The callback answers whether a drop took place, not whether the panel changed its place, so
    // it is true here too.
    EXPECT_EQ(ended, true);
}

TEST_F(Moving, ANewModuleNotDroppedLeavesTheRackAndThePatch)
{
    ModuleGUI* lfo = PlaceModule("LFO", 1);
    // Makes sure the module is in the patch first, or the count of 0 below would prove nothing.
    ASSERT_EQ(state.GetModuleCount(), 1u);
    Start(lfo, true);

    mover().EndMove(false);

    EXPECT_TRUE(rack->GetModulesInRack(1).empty());
    EXPECT_EQ(state.GetModuleCount(), 0u);
    // Start()'s callback fails the test if it runs again, so the second EndMove() below also shows
    // that the callback is not repeated.
    EXPECT_EQ(ended, false);
    // The container's own end of the drag finds nothing left to do.
    mover().EndMove(false);
}

TEST_F(Moving, APanelThatMayNotBeRemovedStaysWhenNotDropped)
{
    ModuleGUI* lfo = PlaceModule("LFO", 1);
    // This outweighs the request to remove the panel, though the callback still hears that it was
    // not dropped.
    lfo->SetRemovable(false);
    Start(lfo, true);
    mover().EndMove(false);
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{lfo}));
    EXPECT_EQ(ended, false);
}

TEST_F(Moving, ASecondMoveEndsTheFirstAsNotDropped)
{
    TestPanel* a = Place(1, 100);
    TestPanel* b = Place(1, 100);
    Start(a);
    // The second move gets its own variable, so the two answers can be told apart; through Start()
    // both would land in ended.
    std::optional<bool> second;
    mover().StartMoving({b}, false, [&second](bool dropped) { second = dropped; });
    EXPECT_EQ(ended, false);
    EXPECT_TRUE(mover().IsMoving());
    // One overlay means that the first move's components were cleared away before the second built
    // its own.
    EXPECT_EQ(ZonesOf<ModuleMover::MovedModuleOverlay>().size(), 1u);
    mover().Drop(1, 0);
    EXPECT_EQ(second, true);
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{b, a}));
}

TEST_F(Moving, OnlyOnePanelAtATimeMoves)
{
    TestPanel* a = Place(1, 100);
    TestPanel* b = Place(1, 100);
    const std::string errors = CapturedStderrOf([&] {
        mover().StartMoving({a, b}, false, [this](bool dropped) { ended = dropped; });
        // An empty list is refused with the same message as two panels, and a null callback is
        // accepted.
        mover().StartMoving({}, false, nullptr);
    });
    EXPECT_EQ(errors, "ModuleMover::StartMoving: Only supports moving one module for now...\n"
                      "ModuleMover::StartMoving: Only supports moving one module for now...\n");
    EXPECT_EQ(ended, false); // the callback of the first call waited for the second
    EXPECT_FALSE(mover().IsMoving());
    EXPECT_TRUE(mover().GetMoveComponents().empty());
    EXPECT_EQ(mover().GetPicture(), nullptr);
}

TEST_F(Moving, DestroyingTheRackDuringAMoveCallsNothingBack)
{
    ModuleGUI* lfo = PlaceModule("LFO", 1);
    Start(lfo, true);
    // The mover goes with the rack while the move is still running. The callback must stay silent
    // even though the panel was to be removed if not dropped.
    rack.reset();
    EXPECT_FALSE(ended.has_value());
}

TEST_F(Moving, TheHoveredZoneShowsAnOrangeBarAndTheOldPlaceIsDarkened)
{
    TestPanel* a = Place(1, 200);
    Place(1, 300);
    Start(a);
    // The zone after the last panel, which starts at x 500.
    ModuleMover::DropTarget* zone = Zone(1, 2);
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->isInterestedInDragSource(Drag("something else")));
    EXPECT_TRUE(zone->isInterestedInDragSource(Drag()));
    zone->itemDragEnter(Drag());
    EXPECT_TRUE(zone->IsHovered());

    // At scale 1 the pixels of the snapshot match the rack's coordinates, so the zone's bounds can
    // be used to pick them.
    const juce::Image shot = rack->createComponentSnapshot(rack->getLocalBounds(), true, 1.0f);
    // The bar is 8 wide from the zone's left edge, 500 to 507, so 504 lies on it and 509 is past
    // it.
    EXPECT_EQ(shot.getPixelAt(zone->getX() + 4, zone->getY() + 100), juce::Colour(0xffff691a));
    EXPECT_NE(shot.getPixelAt(zone->getX() + 9, zone->getY() + 100), juce::Colour(0xffff691a)) << "8 pixels wide";
    // Half-transparent black over the panel's old place, none over its neighbour.
    const float darkened = shot.getPixelAt(100, 300).getBrightness();
    const float neighbour = shot.getPixelAt(350, 300).getBrightness();
    // Black at half opacity halves the brightness, so 0.8 becomes 0.4. The comparison needs both
    // panels to be painted alike.
    EXPECT_NEAR(darkened, neighbour * 0.5f, 0.02f);

    zone->itemDragExit(Drag());
    EXPECT_FALSE(zone->IsHovered());
}

/** Panels of real module types with their definitions and art from the build's data folders. */
class MovingRealPanels : public Moving
{
protected:
    // Runs once before the first test of this suite. The folders have to be set before a panel is
    // built, since its constructor loads the definition.
    static void SetUpTestSuite()
    {
        const juce::File data(VOLTARIUM_DATA_DIR);
        ImageFactory::SetBitmapPath(data.getChildFile("Bitmaps").getFullPathName());
        FontFactory::SetFontPath(data.getChildFile("Fonts").getFullPathName());
        GUIDefinitionFolders::SetDefaultFolder(data.getChildFile("Modules").getFullPathName().toStdString());
    }

    class ArtPanel : public ModuleGUI
    {
    public:
        ArtPanel(ModuleServiceProvider* provider, Voltarium::Module* module, const std::string& definition)
            : ModuleGUI(provider, module, 100, false)
        {
            // The controls come from the definition, so it is loaded before they are registered.
            LoadGUIDefinition(definition, false);
            RegisterControls();
        }
    };

    ModuleGUI* PlaceArt(const std::string& type, const std::string& definition, int row)
    {
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(type, state);
        auto* panel = new ArtPanel(rack.get(), module, definition);
        // Released only once the panel has been built on the module.
        module->Release();
        // Without its art the panel would still be placed and the screenshot would show little, so
        // missing art is reported here.
        EXPECT_TRUE(panel->GetPanelImage().isValid()) << definition;
        EXPECT_TRUE(rack->AddToRack(panel, row, SIZE_MAX, false));
        return panel;
    }
};

TEST_F(MovingRealPanels, ThePictureFollowsTheMouseOverTheRowWhileTheOldPlaceIsDarkened)
{
    // Replaces the fixture's rack before any panel is placed, as panels in the old one would not
    // be part of the picture.
    rack = std::make_unique<RackSystem>(&state, 3, 900, &undo);
    PlaceArt("LFO", "lfo", 1);
    ModuleGUI* envelope = PlaceArt("ADSR", "adsr", 1);
    PlaceArt("Compare", "compare", 1);
    PlaceArt("SlewLimiter", "slew-limiter", 2);
    Start(envelope);
    ModuleMover::DropTarget* zone = Zone(2, 1);
    ASSERT_NE(zone, nullptr);
    zone->itemDragEnter(Drag());

    juce::Image shot(juce::Image::ARGB, rack->getWidth(), rack->getHeight(), true);
    {
        // The block ends the Graphics before the image is saved, so all drawing is finished by
        // then.
        juce::Graphics g(shot);
        rack->paintEntireComponent(g, false);
        // The floating window, as it stands with the pointer over the gap in row 2.
        const juce::Image floating = mover().GetPicture()->getImage();
        // 4 to the right of the zone's edge is the middle of the orange bar.
        const auto pointer = zone->getBounds().getTopLeft().translated(4, 120);
        // The picture's image holds two pixels per unit, so half its size is the size on the rack.
        const int w = floating.getWidth() / 2;
        const int h = floating.getHeight() / 2;
        // Centred on the pointer from side to side, with a tenth of its height above it: a picture
        // 230 high starts 23 above the pointer.
        g.drawImage(floating, pointer.x - w / 2, pointer.y - h / 10, w, h, 0, 0, floating.getWidth(),
                    floating.getHeight());
    }
    // No pixel is compared; the saved picture is there to be looked at.
    kx4::testing::SaveScreenshot(shot, "module_mover.png");
}

} // namespace
} // namespace VoltariumGUI::testing
