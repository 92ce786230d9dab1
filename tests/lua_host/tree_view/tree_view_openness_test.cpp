// The tree core's openness state, identifier paths, sorted insertion and removal of sub-items.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lua_widgets/tree_view/orx_tree_view.h"

namespace
{

using juce::OrxTreeView;
using juce::OrxTreeViewItem;
using Openness = OrxTreeViewItem::Openness;

// An item known by its name, which counts its own deletion.
class Named final : public OrxTreeViewItem
{
public:
    explicit Named(juce::String itemName, int* deletions = nullptr) : name(std::move(itemName)), deleted(deletions) {}
    ~Named() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }

    Named* Add(const juce::String& childName)
    {
        auto* child = new Named(childName, deleted);
        addSubItem(child);
        return child;
    }

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return name; }
    void itemOpennessChanged(bool isNowOpen) override { changes += isNowOpen ? "+" : "-"; }

    juce::String name;
    int* deleted;
    std::string changes;
};

// Orders by name, as sortSubItems and addSubItemSorted take a comparator.
struct ByName
{
    static int compareElements(OrxTreeViewItem* first, OrxTreeViewItem* second)
    {
        return first->getUniqueName().compare(second->getUniqueName());
    }
};

std::string Names(const OrxTreeViewItem& parent)
{
    std::string names;
    for (int i = 0; i < parent.getNumSubItems(); ++i)
        names += (names.empty() ? "" : " ") + parent.getSubItem(i)->getUniqueName().toStdString();
    return names;
}

std::string OneLine(const juce::XmlElement& xml)
{
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

// A view of 200 x 60 (three rows) over root / a (a1 (a1x), a2) / b (b1) / c.
class OpennessTest : public ::testing::Test
{
protected:
    OpennessTest()
    {
        Build(root);
        view.setBounds(0, 0, 200, 60);
        view.setRootItem(&root);
    }

    ~OpennessTest() override { view.setRootItem(nullptr); }

    static void Build(Named& top)
    {
        auto* a = top.Add("a");
        a->Add("a1")->Add("a1x");
        a->Add("a2");
        top.Add("b")->Add("b1");
        top.Add("c");
    }

    static Named* At(const OrxTreeViewItem& parent, int index)
    {
        return static_cast<Named*>(parent.getSubItem(index));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Named root{"root"};
    OrxTreeView view;
};

TEST_F(OpennessTest, SetOpennessNotifiesOnlyWhenOpenChanges)
{
    auto* b = At(root, 1);
    auto* b1 = At(*b, 0);
    EXPECT_EQ(b->getOpenness(), Openness::opennessDefault);
    b->setOpenness(Openness::opennessClosed); // closed already: stored, no notification
    EXPECT_EQ(b->getOpenness(), Openness::opennessClosed);
    b->setOpenness(Openness::opennessOpen);
    EXPECT_FALSE(b1->areAllParentsOpen()); // the root is closed
    b->setOpenness(Openness::opennessDefault); // the view's default: closed
    EXPECT_EQ(b->changes, "+-");

    view.setDefaultOpenness(true);
    EXPECT_TRUE(b->isOpen());
    EXPECT_TRUE(b1->areAllParentsOpen());
    b->setOpenness(Openness::opennessClosed);
    EXPECT_FALSE(b1->areAllParentsOpen());
    EXPECT_EQ(b->changes, "+--");
}

TEST_F(OpennessTest, TheStateIsSavedAsXmlAndRestoredOntoARebuiltTree)
{
    root.setOpen(true);
    auto* a = At(root, 0);
    a->setOpen(true);
    At(*a, 0)->setOpen(true);             // a1
    At(root, 1)->setOpen(true);           // b, closed again below
    At(root, 1)->setOpen(false);
    At(*a, 1)->setSelected(true, false);  // a2
    At(root, 2)->setSelected(true, false); // c
    view.recalculateIfNeeded();
    view.setScrollY(20);
    const auto saved = view.getOpennessState(true);
    ASSERT_NE(saved, nullptr);
    // Closed items are the default and are left out; selection and scroll come along.
    EXPECT_EQ(OneLine(*saved), "<OPEN id=\"root\" scrollPos=\"20\"><OPEN id=\"a\"><OPEN id=\"a1\"/></OPEN>"
                               "<SELECTED id=\"/root/a/a2\"/><SELECTED id=\"/root/c\"/></OPEN>");
    EXPECT_EQ(OneLine(*At(root, 0)->getOpennessState()), "<OPEN id=\"a\"><OPEN id=\"a1\"/></OPEN>");

    // Rebuilt: a2 and b are gone, d and a3 are new; c and d were opened meanwhile.
    view.setRootItem(nullptr);
    Named rebuilt{"root"};
    auto* newA = rebuilt.Add("a");
    auto* newA1 = newA->Add("a1");
    newA1->Add("a1x");
    auto* a3 = newA->Add("a3");
    auto* c = rebuilt.Add("c");
    auto* d = rebuilt.Add("d");
    c->setOpen(true);
    d->setOpen(true);
    view.setRootItem(&rebuilt);
    view.restoreOpennessState(*saved, true);

    EXPECT_TRUE(rebuilt.isOpen());
    EXPECT_TRUE(newA->isOpen());
    EXPECT_TRUE(newA1->isOpen());
    EXPECT_EQ(a3->getOpenness(), Openness::opennessDefault);
    // Not named in the state: back to the default.
    EXPECT_EQ(c->getOpenness(), Openness::opennessDefault);
    EXPECT_EQ(d->getOpenness(), Openness::opennessDefault);
    EXPECT_EQ(view.getNumSelectedItems(), 1); // a2 is gone
    EXPECT_EQ(view.getSelectedItem(0), c);
    EXPECT_EQ(view.getScrollY(), 20);
    EXPECT_EQ(view.getNumRowsInTree(), 7); // root a a1 a1x a3 c d
    view.setRootItem(nullptr);
}

TEST_F(OpennessTest, IdentifierStringsFindTheirItemsAndOpenTheWayThere)
{
    auto* b1 = At(*At(root, 1), 0);
    auto* slashed = b1->Add("x/y");
    const std::vector<OrxTreeViewItem*> items{&root, At(root, 0), At(*At(*At(root, 0), 0), 0), b1, slashed};
    std::vector<juce::String> ids;
    for (auto* item : items)
        ids.push_back(item->getItemIdentifierString());
    EXPECT_EQ(ids[2], "/root/a/a1/a1x");
    EXPECT_EQ(ids[4], "/root/b/b1/x\\y");

    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(ids[i].toStdString());
        for (auto* p = items[i]->getParentItem(); p != nullptr; p = p->getParentItem())
            p->setOpenness(Openness::opennessDefault);
        EXPECT_EQ(view.findItemFromIdentifierString(ids[i]), items[i]);
        EXPECT_TRUE(items[i]->areAllParentsOpen());
    }

    // A path that leads nowhere leaves the openness as it was.
    At(root, 1)->setOpen(false);
    EXPECT_EQ(view.findItemFromIdentifierString("/root/b/b1/nothing"), nullptr);
    EXPECT_EQ(view.findItemFromIdentifierString("/elsewhere/b"), nullptr);
    EXPECT_FALSE(At(root, 1)->isOpen());
}

TEST_F(OpennessTest, SubItemsGoInSortedAndComeOutDeletedOrKept)
{
    int deletions = 0;
    Named folder{"folder", &deletions};
    ByName byName;
    for (const char* name : {"m", "c", "x", "a", "n"})
        folder.addSubItemSorted(byName, new Named(name, &deletions));
    EXPECT_EQ(Names(folder), "a c m n x");
    folder.addSubItem(new Named("b", &deletions));
    folder.sortSubItems(byName);
    EXPECT_EQ(Names(folder), "a b c m n x");

    view.setRootItem(&folder);
    folder.setOpen(true);
    EXPECT_EQ(view.getNumRowsInTree(), 7);

    folder.removeSubItem(0); // a, deleted
    EXPECT_EQ(deletions, 1);
    std::unique_ptr<OrxTreeViewItem> kept(folder.getSubItem(0));
    folder.removeSubItem(0, false); // b, kept: no parent, no view
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(kept->getParentItem(), nullptr);
    EXPECT_EQ(kept->getOwnerView(), nullptr);
    folder.removeSubItem(17); // out of range: nothing
    EXPECT_EQ(Names(folder), "c m n x");
    EXPECT_EQ(view.getNumRowsInTree(), 5);

    // The kept item can go elsewhere.
    At(folder, 0)->addSubItem(kept.release());
    EXPECT_EQ(At(*At(folder, 0), 0)->getOwnerView(), &view);
    view.setRootItem(nullptr);
}

TEST_F(OpennessTest, AnOpennessRestorerReopensRebuiltSubItemsByName)
{
    auto* a = At(root, 0);
    a->setOpen(true);
    At(*a, 0)->setOpen(true); // a1
    {
        const OrxTreeViewItem::OpennessRestorer restorer(*a);
        a->clearSubItems();
        a->Add("a1")->Add("a1x");
        a->Add("a2");
        a->setOpen(false);
        EXPECT_FALSE(At(*a, 0)->isOpen());
    }
    EXPECT_TRUE(a->isOpen());
    EXPECT_TRUE(At(*a, 0)->isOpen());
    EXPECT_FALSE(At(*a, 1)->isOpen());
}

TEST_F(OpennessTest, IndentSizeIsStoredButRowsStayAtTheLeftEdge)
{
    EXPECT_EQ(view.getIndentSize(), 20);
    view.setIndentSize(32);
    EXPECT_EQ(view.getIndentSize(), 32);
    root.setOpen(true);
    At(root, 0)->setOpen(true);
    At(root, 0)->setLinesDrawnForSubItems(true);
    view.recalculateIfNeeded();
    EXPECT_EQ(At(*At(root, 0), 0)->getItemPosition(false).getX(), 0);
}

} // namespace
