/*
 * Turns the menu built for a panel into a plain list of entries and compares it with the expected
 * one, for panels with and without room for a copy, in the short row and in no row. Further tests
 * pass choices straight to HandlePanelMenuOption or a ModuleMenuHandler and look at the rack, the
 * undo list and the error stream. The last test opens a real menu window, which needs a display
 * and a running message loop.
 */
#include "gui/look/menu_items.h"
#include "gui/look/voltarium_menu_look.h"
#include "gui/rack/panel_menu.h"
#include "gui/rack/rack_fixture.h"
#include "support/x_errors.h"
#include "support/screenshot.h"

namespace VoltariumGUI::testing
{
namespace
{

struct Entry
{
    int id;
    std::string text;
    bool enabled;

    bool operator==(const Entry&) const = default;
};

// GoogleTest prints entries through this operator when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.id << ", \"" << e.text << "\", " << (e.enabled ? "enabled" : "disabled") << "}";
}

class PanelMenu : public RackFixture
{
protected:
    /** The menu's entries, spacers and separators as -1 with their kind as text. */
    static std::vector<Entry> EntriesOf(const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;
        // The iterator stands before the first item, so next() has to run before getItem().
        // Submenus are not entered.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            std::string text = item.text.toStdString();
            if (dynamic_cast<orx::ui::CustomSpacerItemComponent*>(item.customComponent.get()) != nullptr)
            {
                text = "spacer";
            }
            else if (dynamic_cast<orx::ui::CustomSeparatorItemComponent*>(item.customComponent.get()) != nullptr)
            {
                text = "separator";
            }
            entries.push_back({item.itemID, text, item.isEnabled});
        }
        return entries;
    }

    // Full menu of a removable panel without a help page. The lack of room is told only by the
    // text of the first duplicate entry; the second keeps its text, and both share the enabled
    // flag.
    static std::vector<Entry> Expected(const char* duplicate, bool duplicateEnabled)
    {
        return {{-1, "spacer", true},
                {1, "Show Online Help", false},
                {-1, "separator", true},
                {3, duplicate, duplicateEnabled},
                {4, "Duplicate (with input connections)", duplicateEnabled},
                {-1, "separator", true},
                {2, "Remove", true},
                {-1, "spacer", true}};
    }
};

TEST_F(PanelMenu, ACopyIsOfferedWhenItFitsBehindTheLastPanel)
{
    // The row's last panel ends at 1450 both times: 148 pixels are left for a copy.
    struct Case
    {
        int width;
        const char* text;
        bool enabled;
    };
    for (const Case c : {Case{148, "Duplicate", true}, Case{149, "Duplicate (not enough space!)", false}})
    {
        rack = std::make_unique<RackSystem>(&state, kRows, kWidth, &undo);
        TestPanel* panel = Place(1, c.width);
        // The second panel fills the row up to 1450. For width 148 the first spans 2 to 150, so
        // the second is 1298 wide and runs from 152 to 1450. A copy then needs 1450 + 2 + 148 =
        // 1600, exactly the row's width; 149 is one pixel too much.
        Place(1, 1450 - 2 - panel->getRight());
        ASSERT_EQ(rack->GetModulesInRack(1).back()->getRight(), 1450);
        EXPECT_EQ(EntriesOf(BuildPanelMenu(*panel)), Expected(c.text, c.enabled)) << c.width;
    }
}

TEST_F(PanelMenu, APanelTallerThanItsRowCannotBeCopied)
{
    TestPanel* tall = Place(1, 100);
    rack->MoveModuleToRack(tall, rack->GetRack(0), 0);
    // Expected() lists Remove as enabled, whereas a panel in the short row can have it disabled,
    // as the next test shows.
    tall->SetRemovable(true);
    EXPECT_EQ(EntriesOf(BuildPanelMenu(*tall)), Expected("Duplicate (not enough space!)", false));
}

TEST_F(PanelMenu, TheShortRowOffersOnlyHelp)
{
    TestPanel* top = Place(0, 100, 138);
    top->SetHelpPage("macros");
    const std::vector<Entry> entries = EntriesOf(BuildPanelMenu(*top));
    // Without the two duplicate entries and one separator, 8 entries become 5, which puts Remove
    // at index 3.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1], (Entry{1, "Show Online Help", true}));
    EXPECT_EQ(entries[3], (Entry{2, "Remove", false}));
}

TEST_F(PanelMenu, APanelInNoRowCanNeitherBeCopiedNorRemoved)
{
    std::unique_ptr<TestPanel> loose(MakePanel(100));
    const std::vector<Entry> entries = EntriesOf(BuildPanelMenu(*loose));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3], (Entry{2, "Remove", false}));

    // Outside a rack system the menu has the framework's look and the choices that need one do nothing.
    ModuleServiceProvider plain;
    TestPanel beside(&plain, nullptr, 100);
    EXPECT_EQ(GetPanelMenuLook(beside), nullptr);
    HandlePanelMenuOption(beside, kPanelMenuRemove);
    HandlePanelMenuOption(beside, kPanelMenuDuplicate);
}

TEST_F(PanelMenu, TheMenuWearsTheRackLook)
{
    TestPanel* panel = Place(1, 100);
    const juce::LookAndFeel* look = rack->GetMenuLook();
    EXPECT_EQ(GetPanelMenuLook(*panel), look);
}

TEST_F(PanelMenu, UnexpectedChoicesAreReportedAndADismissalDoesNothing)
{
    TestPanel* panel = Place(1, 100);
    // 5 is one above the highest id in the menu, and -1 is the id of its spacers and separators.
    EXPECT_EQ(CapturedStderrOf([&] { HandlePanelMenuOption(*panel, 5); }),
              "ModuleGUI::HandleMenuOption: unexpected menu option 5\n");
    EXPECT_EQ(CapturedStderrOf([&] { HandlePanelMenuOption(*panel, -1); }),
              "ModuleGUI::HandleMenuOption: unexpected menu option -1\n");
    HandlePanelMenuOption(*panel, kPanelMenuDismissed);
    EXPECT_EQ(rack->GetModulesInRack(1).size(), 1u);
    EXPECT_FALSE(undo.HasUndoItems());
}

TEST_F(PanelMenu, AChoiceReachesItsPanelUnlessThePanelIsGone)
{
    ModuleGUI* consumer = PlaceModule(kPanelType, 1);
    ModuleGUI* producer = PlaceModule(kPanelType, 1);

    ModuleMenuHandler forConsumer(consumer);
    ModuleMenuHandler forProducer(producer);
    // Called directly, RemoveModule records no undo step, unlike the menu's Remove. That is why
    // the list at the end holds the duplicate alone. The handler was made before the removal and
    // has to notice that its panel is gone.
    rack->RemoveModule(producer); // an undo replaced the patch while the menu was open
    forProducer.modalStateFinished(kPanelMenuDuplicate);
    EXPECT_EQ(rack->GetModulesInRack(1), (std::vector<ModuleGUI*>{consumer}));

    forConsumer.modalStateFinished(kPanelMenuDuplicate);
    EXPECT_EQ(rack->GetModulesInRack(1).size(), 2u);
    EXPECT_EQ(undo.GetUndoItemList(), (std::vector<std::string>{"Duplicate Rack Test"}));
}

} // namespace
} // namespace VoltariumGUI::testing

namespace VoltariumGUI::testing
{
namespace
{

TEST_F(PanelMenu, TheShownMenuWearsTheRackLookAndIgnoresItsDismissal)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    }
    kx4::testing::IgnoreXErrors();
    TestPanel* panel = Place(1, 100);
    panel->SetHelpPage("rack-test");
    ShowPanelMenu(*panel, 200, 200);

    juce::Component* window = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        juce::Component* candidate = juce::Desktop::getInstance().getComponent(i);
        // The menu window is recognised by being visible and higher than 60 pixels; if several
        // components match, the last one is taken.
        if (candidate->isShowing() && candidate->getWidth() > 0 && candidate->getHeight() > 60)
        {
            window = candidate;
        }
    }
    ASSERT_NE(window, nullptr) << "no menu window on the desktop";
    EXPECT_EQ(&window->getLookAndFeel(), GetPanelMenuLook(*panel));

    const juce::Image shot = window->createComponentSnapshot(window->getLocalBounds(), true, 2.0f);
    kx4::testing::SaveScreenshot(shot, "rack_panel_menu.png");

    // Dismissed: the result 0 arrives later and changes nothing.
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissal is delivered as a message, so the loop has to run, here for 200 milliseconds,
    // before the checks mean anything.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_EQ(rack->GetModulesInRack(1).size(), 1u);
    EXPECT_FALSE(undo.HasUndoItems());
}

} // namespace
} // namespace VoltariumGUI::testing
