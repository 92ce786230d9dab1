// Drags dropped onto the tree core, driven through the X server's pointer, and the rows' own components.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lua_widgets/tree_view/orx_tree_view_drop_highlights.h"
#include "pointer.h"
#include "support/screenshot.h"
#include "support/x_errors.h"

namespace
{

using juce::OrxTreeView;
using tree_view_test::Pointer;

// A row that accepts drops while `interested`, writes what it is given to `journal` as
// "<row> <files|item> <insert index> <payload>", and can bring a component of its own.
class Row final : public juce::OrxTreeViewItem
{
public:
    Row(std::string rowName, std::vector<std::string>& log, bool isContainer = false)
        : name(std::move(rowName)), journal(log), container(isContainer)
    {
    }

    Row* Add(std::string childName, bool isContainer = false)
    {
        auto* child = new Row(std::move(childName), journal, isContainer);
        addSubItem(child);
        return child;
    }

    bool mightContainSubItems() override { return container; }
    int getItemWidth() const override { return width; }
    int getItemHeight() const override
    {
        ++heightAsked;
        return 20;
    }
    void paintItem(juce::Graphics& g, int w, int h) override
    {
        g.setColour(juce::Colours::white);
        g.drawText(name, 8 + 12 * (getNumberOfAncestors() - 1), 0, w, h, juce::Justification::centredLeft);
    }
    bool customComponentUsesTreeViewMouseHandler() const override { return componentTakesTreePresses; }
    juce::var getDragSourceDescription() override { return dragDescription; }
    juce::Component* createItemComponent() override
    {
        ++componentsAsked;
        return withComponent ? new juce::Label({}, name) : nullptr;
    }
    bool isInterestedInFileDrag(const juce::StringArray&) override { return interested && takesFiles; }
    void filesDropped(const juce::StringArray& files, int insertIndex) override
    {
        journal.push_back(name + " files " + std::to_string(insertIndex) + " " + files[0].toStdString());
    }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails&) override
    {
        return interested && takesItems;
    }
    void itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override
    {
        journal.push_back(name + " item " + std::to_string(insertIndex) + " " +
                          details.description.toString().toStdString());
    }

    std::string name;
    std::vector<std::string>& journal;
    bool container;
    bool interested = true;
    bool takesFiles = true, takesItems = true;
    bool withComponent = false, componentTakesTreePresses = false;
    juce::var dragDescription; // void: the row cannot be dragged
    int width = -1;
    int componentsAsked = 0;
    mutable int heightAsked = 0; // once per row each time the rows are laid out
};

// A strip the pointer drags a "patch" out of.
class Source final : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
    void mouseDrag(const juce::MouseEvent&) override
    {
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (container == nullptr || container->isDragAndDropActive())
            return;
        juce::Image image(juce::Image::ARGB, 40, 14, true);
        juce::Graphics(image).fillAll(juce::Colours::orange.withAlpha(0.7f));
        container->startDragging("patch", this, juce::ScaledImage(image), false);
    }
};

// One window, the drag container: the source strip at the left and the tree view (200 x 160) beside it.
class DragWindow final : public juce::Component, public juce::DragAndDropContainer
{
public:
    DragWindow()
    {
        addAndMakeVisible(source);
        view = std::make_unique<OrxTreeView>();
        addAndMakeVisible(*view);
        source.setBounds(0, 0, 80, 160);
        view->setBounds(100, 0, 200, 160);
        setSize(300, 160);
    }

    Source source;
    std::unique_ptr<OrxTreeView> view;
};

// The highlights the view shows, or null.
template <class Highlight>
Highlight* Find(OrxTreeView& view)
{
    for (auto* child : view.getChildren())
        if (auto* found = dynamic_cast<Highlight*>(child))
            return found;
    return nullptr;
}

// The drop-target rows under a hidden root. Rows 20 px: A 0 (open: a1 20, a2 40), B 60 (closed: b1), C 80, D 100;
// nothing below 120.
class TreeDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pointer.IsAvailable())
            GTEST_SKIP() << "no X display";
        kx4::testing::IgnoreXErrors();
        AddRows();
        window.view->setColour(OrxTreeView::backgroundColourId, juce::Colour(0xff2b2d2e));
        window.view->setRootItemVisible(false);
        window.view->setRootItem(&root);
        window.setTopLeftPosition(100, 100);
        window.addToDesktop(0);
        window.setVisible(true);
        window.toFront(false);
        for (int i = 0; i < 50 && !window.isShowing(); ++i)
            Pointer::Pump();
        Pointer::Pump(200);
    }

    void TearDown() override
    {
        if (window.view != nullptr)
            window.view->setRootItem(nullptr);
    }

    void AddRows()
    {
        A = root.Add("A", true);
        A->Add("a1");
        A->Add("a2");
        A->setOpen(true);
        B = root.Add("B", true);
        B->Add("b1");
        C = root.Add("C");
        D = root.Add("D");
    }

    juce::Point<int> InView(int x, int y) const { return window.view->getScreenPosition() + juce::Point<int>(x, y); }
    juce::Point<int> OnSource() const { return window.source.getScreenPosition() + juce::Point<int>(40, 80); }

    // Picks a patch up and carries it over the view to (x, y). The last drag's image outlives its release until
    // the container's next check (a fifth of a second, later on a loaded machine), and while it lives the source
    // starts no new drag: wait it out.
    void Hover(int x, int y)
    {
        EXPECT_TRUE(Pointer::PumpUntil([this] { return !window.isDragAndDropActive(); }))
            << "the last drag did not end";
        pointer.Press(OnSource());
        pointer.MoveTo(OnSource() + juce::Point<int>(20, 0));
        EXPECT_TRUE(window.isDragAndDropActive()) << "the patch was not picked up";
        pointer.MoveTo(InView(x, y));
    }

    // Drags a file over the window's peer, the way the desktop's drag-and-drop hands it over, and drops it on the
    // view at (x, y).
    void DropFile(int x, int y)
    {
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        const juce::StringArray files{"/patches/Warm Pad.llon"};
        const auto at = window.getLocalPoint(window.view.get(), juce::Point<int>(x, y));
        peer->handleDragMove({files, {}, at});
        peer->handleDragDrop({files, {}, at});
        Pointer::PumpUntil([&] { return !journal.empty(); });
    }

    std::string TakeJournal()
    {
        std::string text;
        for (const auto& entry : journal)
            text += (text.empty() ? "" : "; ") + entry;
        journal.clear();
        return text;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Pointer pointer;
    std::vector<std::string> journal;
    Row root{"root", journal, true};
    Row *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
    DragWindow window;
};

TEST_F(TreeDropTest, TheRowUnderThePointerPicksTheTargetIndexAndMarks)
{
    struct Case
    {
        const char* what;
        int x, y;
        const char* dropped;   // what the target is told on release
        int lineY;             // the insert line's middle, always starting at the rows' left edge
        int outlineY;          // the outlined row (-20: the hidden root)
    };
    const Case cases[] = {
        {"middle half of a closed container: into it", 50, 70, "B item 0 patch", 80, 60},
        {"middle half of a childless row: into it", 50, 90, "C item 0 patch", 100, 80},
        {"upper quarter of a row: before it", 50, 23, "A item 0 patch", 20, 0},
        {"lower quarter of a row: after it", 50, 37, "A item 1 patch", 40, 0},
        {"after the last child, pointer right of the left edge: same level", 50, 57, "A item 2 patch", 60, 0},
        {"after the last child, pointer on the left edge: the parent's level", 0, 57, "root item 1 patch", 60, -20},
        {"middle of a row that takes nothing: before it", 50, 110, "root item 3 patch", 100, -20},
        {"beyond the last row: the end of the root", 50, 140, "root item 4 patch", 120, -20},
    };
    D->interested = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hover(c.x, c.y);
        auto* line = Find<OrxTreeView::InsertPointHighlight>(*window.view);
        auto* outline = Find<OrxTreeView::TargetGroupHighlight>(*window.view);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(line->getBounds(), juce::Rectangle<int>(-6, c.lineY - 6, 206, 12));
        EXPECT_EQ(outline->getBounds(), juce::Rectangle<int>(0, c.outlineY, 200, 20));
        EXPECT_EQ(TakeJournal(), "");
        pointer.Release();
        EXPECT_EQ(TakeJournal(), c.dropped);
        EXPECT_EQ(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);
        EXPECT_EQ(Find<OrxTreeView::TargetGroupHighlight>(*window.view), nullptr);
    }
}

// A row dragged out of the tree: its image keeps the distance from the pointer that the row had at the drag's first
// event, past the threshold, not at the press; with the pointer 24 pixels past the press, it lies 18 below the row.
TEST_F(TreeDropTest, ADraggedRowsImageKeepsTheRowsDistanceFromThePointerWhereTheDragBegan)
{
    C->dragDescription = "C"; // the row at 80
    const auto press = InView(60, 85);
    pointer.Press(press);
    pointer.MoveTo(press + juce::Point<int>(0, 6)); // the drag begins here
    pointer.MoveTo(press + juce::Point<int>(0, 24));
    juce::Component* image = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i) != &window)
            image = desktop.getComponent(i);
    ASSERT_NE(image, nullptr) << "no drag began";
    EXPECT_EQ(image->getScreenPosition(), InView(0, 80) + juce::Point<int>(0, 24 - 6));
    pointer.Release();
    // The image fades out in a window of its own, which must be gone before the display is.
    EXPECT_TRUE(Pointer::PumpUntil([&] { return desktop.getNumComponents() == 1; }));
}

TEST_F(TreeDropTest, AnUninterestedTargetShowsNothingAndGetsNothing)
{
    A->interested = false;
    Hover(50, 37); // after a1, in A
    EXPECT_EQ(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);
    EXPECT_EQ(Find<OrxTreeView::TargetGroupHighlight>(*window.view), nullptr);
    // Moving on to an interested target shows the marks again.
    pointer.MoveTo(InView(50, 70));
    EXPECT_NE(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);
    pointer.MoveTo(InView(50, 37));
    EXPECT_EQ(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);
    pointer.Release();
    EXPECT_EQ(TakeJournal(), "");
}

TEST_F(TreeDropTest, TheMarksAreDrawnInTheIndicatorColour)
{
    window.view->setColour(OrxTreeView::dragAndDropIndicatorColourId, juce::Colour(0xffff8000));
    Hover(50, 70);
    auto* line = Find<OrxTreeView::InsertPointHighlight>(*window.view);
    auto* outline = Find<OrxTreeView::TargetGroupHighlight>(*window.view);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(outline, nullptr);
    const auto lineShot = line->createComponentSnapshot(line->getLocalBounds());
    EXPECT_EQ(lineShot.getPixelAt(100, 5), juce::Colour(0xffff8000));
    const auto outlineShot = outline->createComponentSnapshot(outline->getLocalBounds());
    EXPECT_EQ(outlineShot.getPixelAt(100, 1), juce::Colour(0xffff8000));
    EXPECT_TRUE(outlineShot.getPixelAt(100, 10).isTransparent());
    kx4::testing::ShootComponent(window, "lua_widgets/tree_view_drop_into_row.png", 2.0f);
    pointer.Release();
}

TEST_F(TreeDropTest, ADragNearAnEdgeScrollsTheViewWhileItHovers)
{
    for (int i = 0; i < 30; ++i)
        root.Add("row " + std::to_string(i))->interested = false; // rows 6.. at y 120 + 20 i; no dropping into
    window.view->recalculateIfNeeded();
    Hover(50, 80);
    EXPECT_EQ(window.view->getScrollY(), 0);
    // One pixel above the bottom: the view moves by steps of 10 pixels, and keeps moving while the pointer rests.
    pointer.MoveTo(InView(50, 159));
    std::vector<int> seen{window.view->getScrollY()};
    for (int i = 0; i < 30; ++i)
    {
        Pointer::Pump(20);
        if (window.view->getScrollY() != seen.back())
            seen.push_back(window.view->getScrollY());
    }
    pointer.Release();
    ASSERT_GE(seen.size(), 3u) << "the view should scroll on while the pointer rests";
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ((seen[i] - seen[i - 1]) % 10, 0) << seen[i - 1] << " -> " << seen[i];
    // The drop lands by the row scrolled in under the pointer: before it in its upper half, after it below.
    const int contentY = window.view->getScrollY() + 159;
    const int row = (contentY - 120) / 20, inRow = (contentY - 120) % 20;
    EXPECT_EQ(TakeJournal(), "root item " + std::to_string(4 + row + (inRow > 10 ? 1 : 0)) + " patch");
}

TEST_F(TreeDropTest, DeletingTheViewMidDragTakesTheMarksWithIt)
{
    Hover(50, 70);
    juce::Component::SafePointer<juce::Component> line(Find<OrxTreeView::InsertPointHighlight>(*window.view));
    juce::Component::SafePointer<juce::Component> outline(Find<OrxTreeView::TargetGroupHighlight>(*window.view));
    ASSERT_NE(line.getComponent(), nullptr);
    ASSERT_NE(outline.getComponent(), nullptr);
    const auto further = InView(60, 90); // the view's place on the screen, while there is a view
    window.view.reset();
    EXPECT_EQ(line.getComponent(), nullptr);
    EXPECT_EQ(outline.getComponent(), nullptr);
    pointer.MoveTo(further);
    pointer.Release();
    EXPECT_EQ(TakeJournal(), "");
}

TEST_F(TreeDropTest, RowsRemovedWhileADragHoversTakeTheMarksWithThem)
{
    struct Case
    {
        const char* what;
        std::function<void()> remove;
        int outlineY;        // the outlined row once the pointer moves on (none: no marks)
        const char* dropped; // at the same spot
    };
    std::unique_ptr<juce::OrxTreeViewItem> kept;
    const Case cases[] = {
        {"the target row deleted: C moves up under the pointer", [&] { root.removeSubItem(1); }, 60, "C item 0 patch"},
        {"the target row taken out and kept",
         [&] {
             kept.reset(root.getSubItem(1));
             root.removeSubItem(1, false);
         },
         60, "C item 0 patch"},
        {"the root's rows cleared: the end of the root", [&] { root.clearSubItems(); }, -20, "root item 0 patch"},
        {"the root taken from the view: nowhere to drop", [&] { window.view->setRootItem(nullptr); }, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hover(50, 70); // into B
        juce::Component::SafePointer<juce::Component> line(Find<OrxTreeView::InsertPointHighlight>(*window.view));
        juce::Component::SafePointer<juce::Component> outline(Find<OrxTreeView::TargetGroupHighlight>(*window.view));
        ASSERT_NE(line.getComponent(), nullptr);
        c.remove();
        EXPECT_EQ(line.getComponent(), nullptr);
        EXPECT_EQ(outline.getComponent(), nullptr);

        pointer.MoveTo(InView(52, 70));
        auto* newOutline = Find<OrxTreeView::TargetGroupHighlight>(*window.view);
        if (window.view->getRootItem() != nullptr)
        {
            ASSERT_NE(newOutline, nullptr);
            EXPECT_EQ(newOutline->getY(), c.outlineY);
        }
        else
            EXPECT_EQ(newOutline, nullptr);
        pointer.Release();
        EXPECT_EQ(TakeJournal(), c.dropped);

        // The same tree again for the next case.
        window.view->setRootItem(nullptr);
        root.clearSubItems();
        kept.reset();
        AddRows();
        window.view->setRootItem(&root);
    }
}

TEST_F(TreeDropTest, ARowTakesFilesAndItemsOnlyAsItSays)
{
    B->takesFiles = false; // B takes items only, C files only
    C->takesItems = false;
    struct Case
    {
        const char* what;
        bool files;
        int y;
        const char* dropped;
    };
    const Case cases[] = {
        {"an item into B", false, 70, "B item 0 patch"},
        {"an item over the middle of C: before it, in the root", false, 90, "root item 2 patch"},
        {"a file into C", true, 90, "C files 0 /patches/Warm Pad.llon"},
        {"a file over the middle of B: before it, in the root", true, 70, "root files 1 /patches/Warm Pad.llon"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.files)
            DropFile(50, c.y);
        else
        {
            Hover(50, c.y);
            pointer.Release();
        }
        EXPECT_EQ(TakeJournal(), c.dropped);
    }
}

TEST_F(TreeDropTest, BelowTheLastRowOfANestedBranchTheDropClimbsAsFarAsThePointerIsLeft)
{
    auto* a2 = static_cast<Row*>(A->getSubItem(1));
    a2->Add("a2x");
    a2->setOpen(true); // rows: A 0, a1 20, a2 40, a2x 60, B 80
    struct Case
    {
        const char* what;
        int x;
        const char* dropped;
        int outlineY;
    };
    const Case cases[] = {
        {"right of the left edge: after a2x, in a2", 50, "a2 item 1 patch", 40},
        {"on the left edge: up past a2 and A, after A in the root", 0, "root item 1 patch", -20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hover(c.x, 77);
        auto* line = Find<OrxTreeView::InsertPointHighlight>(*window.view);
        auto* outline = Find<OrxTreeView::TargetGroupHighlight>(*window.view);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(line->getBounds(), juce::Rectangle<int>(-6, 74, 206, 12));
        EXPECT_EQ(outline->getY(), c.outlineY);
        pointer.Release();
        EXPECT_EQ(TakeJournal(), c.dropped);
    }
}

TEST_F(TreeDropTest, ARowsOwnComponentPassesPressesToTheTreeOnlyWhenTheRowSaysSo)
{
    C->withComponent = D->withComponent = true;
    C->componentTakesTreePresses = true;
    window.view->setRootItem(nullptr); // new rows, new components
    window.view->setRootItem(&root);
    window.view->recalculateIfNeeded();
    ASSERT_EQ(window.view->getItemComponent(C)->getNumChildComponents(), 1);
    pointer.Click(InView(50, 90));
    EXPECT_TRUE(C->isSelected());
    pointer.Click(InView(50, 110)); // D's component keeps its presses
    EXPECT_FALSE(D->isSelected());
    EXPECT_TRUE(C->isSelected());
}

TEST_F(TreeDropTest, FilesDraggedOverTheWindowDropWhereTheRowsSay)
{
    // The window's peer takes a file drag the way the desktop's drag-and-drop hands it over: moves, then the drop.
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::StringArray files{"/patches/Warm Pad.llon"};
    const auto inWindow = [&](int x, int y) { return window.getLocalPoint(window.view.get(), juce::Point<int>(x, y)); };
    peer->handleDragMove({files, {}, inWindow(50, 70)});
    auto* line = Find<OrxTreeView::InsertPointHighlight>(*window.view);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getBounds(), juce::Rectangle<int>(-6, 74, 206, 12));
    peer->handleDragMove({files, {}, inWindow(50, 37)});
    line = Find<OrxTreeView::InsertPointHighlight>(*window.view);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getBounds(), juce::Rectangle<int>(-6, 34, 206, 12));
    peer->handleDragDrop({files, {}, inWindow(50, 37)});
    Pointer::PumpUntil([&] { return !journal.empty(); }); // the peer hands the drop over on a later turn
    EXPECT_EQ(TakeJournal(), "A files 1 /patches/Warm Pad.llon");
    EXPECT_EQ(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);

    // Leaving the view takes the marks away; an uninterested target never shows them.
    peer->handleDragMove({files, {}, inWindow(50, 90)});
    EXPECT_NE(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);
    peer->handleDragExit({files, {}, {-1, -1}});
    EXPECT_EQ(Find<OrxTreeView::InsertPointHighlight>(*window.view), nullptr);
    B->interested = false; // not into B: before it, in the root, which takes nothing either
    root.interested = false;
    peer->handleDragMove({files, {}, inWindow(50, 70)});
    EXPECT_EQ(Find<OrxTreeView::TargetGroupHighlight>(*window.view), nullptr);
    peer->handleDragDrop({files, {}, inWindow(50, 70)});
    Pointer::Pump(50);
    EXPECT_EQ(TakeJournal(), "");
}

//==============================================================================
// Rows' own components: 40 rows of 20 px in a view 200 x 100, so 5 rows on screen.
class RowComponentTest : public ::testing::Test
{
protected:
    RowComponentTest()
    {
        kx4::testing::IgnoreXErrors();
        for (int i = 0; i < 40; ++i)
        {
            rows.push_back(root.Add("row " + std::to_string(i)));
            rows.back()->withComponent = true;
        }
        view.setRootItemVisible(false);
        view.setRootItem(&root);
        view.setBounds(0, 0, 200, 100);
        view.recalculateIfNeeded();
    }

    ~RowComponentTest() override { view.setRootItem(nullptr); }

    void ScrollTo(int y)
    {
        view.setScrollY(y);
        view.recalculateIfNeeded();
    }

    // Where the item's own component lies, in content coordinates (empty without one).
    juce::Rectangle<int> OwnComponentArea(const Row& row) const
    {
        auto* rowComponent = view.getItemComponent(&row);
        if (rowComponent == nullptr || rowComponent->getNumChildComponents() == 0)
            return {};
        auto* own = rowComponent->getChildComponent(0);
        return view.getContentComponent()->getLocalArea(own, own->getLocalBounds());
    }

    // The rows that have a component now, as "first..last".
    std::string WithComponents() const
    {
        int first = -1, last = -1;
        for (int i = 0; i < (int)rows.size(); ++i)
            if (view.getItemComponent(rows[(size_t)i]) != nullptr)
            {
                if (first < 0)
                    first = i;
                EXPECT_TRUE(last < 0 || last == i - 1) << "gap before row " << i;
                last = i;
            }
        return std::to_string(first) + ".." + std::to_string(last);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<std::string> journal;
    Row root{"root", journal, true};
    std::vector<Row*> rows;
    OrxTreeView view;
};

TEST_F(RowComponentTest, RowsOnScreenAndTwoEitherSideHaveComponentsOverTheirRows)
{
    // Rows 0..4 on screen, row 5 starts at the bottom edge, then two more.
    EXPECT_EQ(WithComponents(), "0..7");
    auto* component = view.getItemComponent(rows[3]);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getParentComponent(), view.getContentComponent());
    // As wide as the rows: the view less its scroll bar.
    EXPECT_EQ(component->getBounds(), juce::Rectangle<int>(0, 60, view.getViewport()->getViewWidth(), 20));
    EXPECT_LT(view.getViewport()->getViewWidth(), 200);
    EXPECT_TRUE(component->isVisible());
    // It holds the item's own component, over the row.
    EXPECT_NE(dynamic_cast<juce::Label*>(component->getChildComponent(0)), nullptr);
    EXPECT_EQ(OwnComponentArea(*rows[3]), component->getBounds());

    // A row of its own width gets a component of that width.
    rows[4]->width = 120;
    rows[4]->treeHasChanged();
    view.recalculateIfNeeded();
    EXPECT_EQ(OwnComponentArea(*rows[4]), juce::Rectangle<int>(0, 80, 120, 20));
}

TEST_F(RowComponentTest, ScrollingKeepsTheComponentsOfRowsStillInRangeAndDeletesTheOthers)
{
    std::vector<juce::Component::SafePointer<juce::Component>> before;
    for (int i = 0; i <= 7; ++i)
        before.emplace_back(view.getItemComponent(rows[(size_t)i]));

    ScrollTo(40); // rows 2..6 on screen
    EXPECT_EQ(WithComponents(), "0..9");
    for (int i = 0; i <= 7; ++i)
    {
        EXPECT_EQ(view.getItemComponent(rows[(size_t)i]), before[(size_t)i].getComponent()) << i;
        EXPECT_EQ(rows[(size_t)i]->componentsAsked, 1) << i;
    }

    ScrollTo(400); // rows 20..24 on screen
    EXPECT_EQ(WithComponents(), "18..27");
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(before[(size_t)i].getComponent(), nullptr) << i;
    EXPECT_EQ(view.getItemComponent(rows[20])->getBounds().getY(), 400);

    ScrollTo(0); // back: asked afresh
    EXPECT_EQ(WithComponents(), "0..7");
    EXPECT_EQ(rows[0]->componentsAsked, 2);
}

TEST_F(RowComponentTest, RowsScrolledInHaveTheirComponentsWhenTheScrollCallReturns)
{
    // No message-loop turn and no layout call after any of these.
    view.setScrollY(400); // rows 20..24 on screen
    EXPECT_EQ(WithComponents(), "18..27");

    view.setScrollY(0);
    rows[4]->setSelected(true, true);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey))); // to row 8, which scrolls in
    ASSERT_EQ(view.getScrollY(), 80);
    EXPECT_EQ(WithComponents(), "2..11");

    view.setScrollY(0);
    auto* viewport = view.getViewport();
    viewport->setSingleStepSizes(20, 20);
    const juce::MouseEvent at(juce::Desktop::getInstance().getMainMouseSource(), {50.0f, 50.0f}, {},
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, viewport, viewport, juce::Time::getCurrentTime(),
                              {50.0f, 50.0f}, juce::Time::getCurrentTime(), 0, false);
    viewport->mouseWheelMove(at, {0.0f, -0.5f, false, false, false}); // 0.5 x 14 steps of 20 px
    ASSERT_EQ(view.getScrollY(), 140);
    EXPECT_EQ(WithComponents(), "5..14");
}

TEST_F(RowComponentTest, PaintingWhileALayoutIsPendingLaysNothingOut)
{
    root.Add("late");
    const int asked = rows[0]->heightAsked;
    view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_EQ(rows[0]->heightAsked, asked);
    view.recalculateIfNeeded();
    EXPECT_EQ(rows[0]->heightAsked, asked + 1);
}

TEST_F(RowComponentTest, ARowWithoutAComponentIsAskedOnceAndRowsThatGoTakeTheirsAlong)
{
    root.clearSubItems();
    rows.clear();
    auto* folder = root.Add("folder", true);
    folder->setOpen(true);
    auto* quiet = folder->Add("quiet");
    auto* loud = folder->Add("loud");
    loud->withComponent = true;
    view.recalculateIfNeeded();
    EXPECT_EQ(quiet->componentsAsked, 1);
    ASSERT_NE(view.getItemComponent(quiet), nullptr);
    EXPECT_EQ(view.getItemComponent(quiet)->getNumChildComponents(), 0);
    juce::Component::SafePointer<juce::Component> loudComponent(view.getItemComponent(loud));
    ASSERT_NE(loudComponent.getComponent(), nullptr);
    view.recalculateIfNeeded();
    EXPECT_EQ(quiet->componentsAsked, 1);

    // Closing the folder hides the row: its component goes at the next layout.
    folder->setOpen(false);
    view.recalculateIfNeeded();
    EXPECT_EQ(loudComponent.getComponent(), nullptr);

    // A deleted row's component goes at once, as does a removed root's.
    folder->setOpen(true);
    view.recalculateIfNeeded();
    loudComponent = view.getItemComponent(loud);
    ASSERT_NE(loudComponent.getComponent(), nullptr);
    folder->clearSubItems();
    EXPECT_EQ(loudComponent.getComponent(), nullptr);
    loud = folder->Add("loud again");
    loud->withComponent = true;
    view.recalculateIfNeeded();
    loudComponent = view.getItemComponent(loud);
    ASSERT_NE(loudComponent.getComponent(), nullptr);
    view.setRootItem(nullptr);
    EXPECT_EQ(loudComponent.getComponent(), nullptr);
}

TEST_F(RowComponentTest, ARootDeletedWhileShownLeavesTheViewEmpty)
{
    view.setRootItem(nullptr);
    auto doomed = std::make_unique<Row>("doomed", journal, true);
    doomed->Add("child")->withComponent = true;
    view.setRootItem(doomed.get());
    doomed->setOpen(true);
    view.recalculateIfNeeded();
    juce::Component::SafePointer<juce::Component> component(view.getItemComponent(doomed->getSubItem(0)));
    ASSERT_NE(component.getComponent(), nullptr);
    doomed.reset();
    EXPECT_EQ(view.getRootItem(), nullptr);
    EXPECT_EQ(component.getComponent(), nullptr);
    EXPECT_EQ(view.getNumRowsInTree(), 0);
    view.createComponentSnapshot(view.getLocalBounds());
}

TEST_F(RowComponentTest, DeletingTheViewDeletesTheComponents)
{
    view.setRootItem(nullptr);
    auto doomed = std::make_unique<OrxTreeView>();
    doomed->setRootItemVisible(false);
    doomed->setRootItem(&root);
    doomed->setBounds(0, 0, 200, 100);
    doomed->recalculateIfNeeded();
    juce::Component::SafePointer<juce::Component> component(doomed->getItemComponent(rows[0]));
    ASSERT_NE(component.getComponent(), nullptr);
    doomed.reset();
    EXPECT_EQ(component.getComponent(), nullptr);
    EXPECT_EQ(root.getOwnerView(), nullptr);
}

} // namespace
