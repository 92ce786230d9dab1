// The product's patch browser with a patch file carried over its tree.

#include <gtest/gtest.h>

#include <memory>

#include "lua_widgets/tree_view/orx_tree_view_drop_highlights.h"
#include "pointer.h"
#include "support/screenshot.h"
#include "tree_view_fixture.h"

namespace orx::ui
{
namespace
{

using tree_view_test::Pointer;

// A patch file the pointer picks up, in a drag container laid over the browser's footer.
class PatchChip final : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xff4a4d4f));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
        g.setColour(juce::Colour(0xffdfdfdf));
        g.setFont(13.0f);
        g.drawText("Night Drive.llon", getLocalBounds().reduced(8, 0), juce::Justification::centredLeft);
    }

    void mouseDrag(const juce::MouseEvent&) override
    {
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (container == nullptr || container->isDragAndDropActive())
            return;
        // Over other windows too: the tree is no child of the container. The image hangs below the pointer, so
        // the rows beside the insert line stay readable.
        const juce::Point<int> offset(16, 14);
        container->startDragging("Night Drive", this, juce::ScaledImage(createComponentSnapshot(getLocalBounds())),
                                 true, &offset);
    }
};

class ChipTray final : public juce::Component, public juce::DragAndDropContainer
{
public:
    ChipTray() { addAndMakeVisible(chip); }
    void resized() override { chip.setBounds(getLocalBounds()); }

    PatchChip chip;
};

// A browser row that takes a dropped patch: the product's rows take none.
class DropRow final : public CustomTreeViewItem
{
public:
    using CustomTreeViewItem::CustomTreeViewItem;

    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails&) override { return true; }
    void itemDropped(const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override { droppedAt = insertIndex; }

    int droppedAt = -1;
};

// The same rows as `row` (its own record, children built here), but taking drops.
std::unique_ptr<DropRow> CopyTakingDrops(const CustomTreeViewItem& row, const TreeViewLook& look, bool isFirst)
{
    auto record = std::make_shared<TreeView::ItemImp>(*row.GetRecord());
    record->sub.clear();
    auto copy = std::make_unique<DropRow>(record, look, isFirst);
    for (int i = 0; i < row.getNumSubItems(); ++i)
        copy->addSubItem(
            CopyTakingDrops(*static_cast<CustomTreeViewItem*>(row.getSubItem(i)), look, i == 0).release());
    copy->setOpen(row.isOpen());
    return copy;
}

// The browser as the product opens it, over a factory section and the user's patches; rows 24 px, a later section
// title 32: Factory 0, Init 24, Bass 48, Pad 72, My Patches 96, Warm Pad 128, Arp 152.
class BrowserDropTest : public testing::TreeViewFixture
{
protected:
    void SetUp() override
    {
        if (!pointer.IsAvailable())
            GTEST_SKIP() << "no X display";
        ASSERT_EQ(Run(R"(
            package.path = ')" VOLTARIUM_PRODUCT_SCRIPTS R"(/?.lua;' .. package.path
            function callbacks.getDataPath(folder) return ')" VOLTARIUM_DATA_DIR R"(/' .. folder end
            local DrawList = require 'draw_list'
            browser = require('patch_browser').new()
            function callbacks.onPaint()
              local list = DrawList.new()
              if browser:owns(platformGUI.getComponentRef()) then browser:paint(list) end
              return list
            end
            local function patches(...)
              local list = {}
              for _, name in ipairs({...}) do list[#list + 1] = {name = name, path = '/patches/' .. name .. '.llon'} end
              return list
            end
            browser:show({{title = 'Factory', patches = patches('Init', 'Bass', 'Pad')},
                          {title = 'My Patches', patches = patches('Warm Pad', 'Arp')}}, function() end)
            return browser.view)"),
                  "");
        view = dynamic_cast<TreeView*>(LuaIntf::get<juce::Component*>(L, -1));
        lua_settop(L, 0);
        ASSERT_NE(view.getComponent(), nullptr);
        window = view->getTopLevelComponent();
        view->getParentComponent()->addAndMakeVisible(tray);
        tray.setBounds(12, 440, 170, 28);
        for (int i = 0; i < 50 && !window->isShowing(); ++i)
            Pointer::Pump();
        Pointer::Pump(300);
    }

    void TearDown() override
    {
        if (view != nullptr)
        {
            if (productRows != nullptr)
                view->setRootItem(productRows);
            if (auto* parent = tray.getParentComponent())
                parent->removeChildComponent(&tray);
            Run("browser:finish(nil)");
            Pointer::Pump(100);
        }
    }

    // A point on the tree at content y.
    juce::Point<int> OnTree(int x, int contentY) const
    {
        return view->getScreenPosition() + juce::Point<int>(x, contentY - view->getScrollY());
    }

    // The last drag's image outlives its release until the container's next check, and while it lives the chip
    // starts no new drag: wait it out.
    void PickUpThePatch()
    {
        EXPECT_TRUE(Pointer::PumpUntil([this] { return !tray.isDragAndDropActive(); })) << "the last drag did not end";
        const auto chip = tray.getScreenBounds().getCentre();
        pointer.Press(chip);
        pointer.MoveTo(chip + juce::Point<int>(0, -12));
        EXPECT_TRUE(tray.isDragAndDropActive()) << "the patch was not picked up";
    }

    Pointer pointer;
    ChipTray tray;
    juce::Component* window = nullptr;
    juce::OrxTreeViewItem* productRows = nullptr;
    std::unique_ptr<DropRow> dropRows;
};

TEST_F(BrowserDropTest, APatchCarriedOverTheTreeShowsWhereItWouldLand)
{
    productRows = view->getRootItem();
    ASSERT_NE(productRows, nullptr);

    // The product's rows take no drops: the tree shows nothing and nobody is told.
    PickUpThePatch();
    pointer.MoveTo(OnTree(120, 146));
    EXPECT_EQ(view->getChildren().size(), 1); // the viewport alone
    pointer.Release();

    // Rows that take one show the line after "Warm Pad" (lower half of its row), inside My Patches.
    dropRows = CopyTakingDrops(*static_cast<CustomTreeViewItem*>(productRows), view->GetLook(), true);
    view->setRootItem(dropRows.get());
    Pointer::Pump(100);
    PickUpThePatch();
    pointer.MoveTo(OnTree(120, 146));
    Pointer::Pump(200);
    auto* line = [&]() -> juce::Component* {
        for (auto* child : view->getChildren())
            if (dynamic_cast<juce::OrxTreeView::InsertPointHighlight*>(child) != nullptr)
                return child;
        return nullptr;
    }();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getBounds(), juce::Rectangle<int>(-6, 152 - 6, view->getViewport()->getViewWidth() + 6, 12));
    // The line, in the indicator colour, right of the dragged patch's image, once the next repaint has reached the
    // screen.
    const auto onLine = view->getScreenPosition() + juce::Point<int>(320, 151);
    const auto indicator = view->findColour(juce::OrxTreeView::dragAndDropIndicatorColourId, true).withAlpha(1.0f);
    Pointer::PumpUntil([&] { return pointer.Capture({onLine.x, onLine.y, 1, 1}).getPixelAt(0, 0) == indicator; });
    const auto shot = pointer.Capture(window->getScreenBounds());
    kx4::testing::SaveScreenshot(shot, "lua_widgets/patch_browser_drop_line.png");
    const auto inShot = onLine - window->getScreenPosition();
    EXPECT_EQ(shot.getPixelAt(inShot.x, inShot.y), indicator);
    pointer.Release();
    auto* myPatches = static_cast<DropRow*>(dropRows->getSubItem(1));
    Pointer::PumpUntil([myPatches] { return myPatches->droppedAt != -1; });
    EXPECT_EQ(myPatches->droppedAt, 1); // after Warm Pad
}

} // namespace
} // namespace orx::ui
