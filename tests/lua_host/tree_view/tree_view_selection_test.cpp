// The tree core's selection when rows leave it, when handlers change the tree while it is being walked, and for
// trees shown in no view; sorted insertion and openness of such trees.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lua_widgets/tree_view/orx_tree_view.h"

namespace
{

using juce::OrxTreeView;
using juce::OrxTreeViewItem;

// A row that writes its selection changes to `journal` ("a+", "a-") and then runs `onChange`, which may change the
// tree (and delete this row).
class Row final : public OrxTreeViewItem
{
public:
    Row(std::string rowName, std::string& log) : name(std::move(rowName)), journal(log) {}

    Row* Add(const std::string& childName)
    {
        auto* child = new Row(childName, journal);
        addSubItem(child);
        return child;
    }

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    juce::String getUniqueName() const override { return name; }
    void itemOpennessChanged(bool isNowOpen) override { journal += name + (isNowOpen ? " open " : " closed "); }
    void itemSelectionChanged(bool isNowSelected) override
    {
        journal += name + (isNowSelected ? "+ " : "- ");
        if (onChange)
        {
            const auto change = onChange; // the row may go with its handler
            change(isNowSelected);
        }
    }

    std::string name;
    std::string& journal;
    std::function<void(bool)> onChange;
};

// A view of 200 x 100 over a hidden root: a 0, b 20, c 40, folder d 60 (open: d1 80, d2 100).
class SelectionTest : public ::testing::Test
{
protected:
    SelectionTest()
    {
        view.setBounds(0, 0, 200, 100);
        Build();
    }

    ~SelectionTest() override { view.setRootItem(nullptr); }

    void Build()
    {
        view.setRootItem(nullptr);
        root = std::make_unique<Row>("root", journal);
        a = root->Add("a");
        b = root->Add("b");
        c = root->Add("c");
        d = root->Add("d");
        d1 = d->Add("d1");
        d->Add("d2");
        d->setOpen(true);
        view.setRootItemVisible(false);
        view.setRootItem(root.get());
        journal.clear();
    }

    std::string Selected() const
    {
        std::string names;
        for (int i = 0; auto* item = view.getSelectedItem(i); ++i)
            names += (names.empty() ? "" : " ") + static_cast<Row*>(item)->name;
        return names;
    }

    std::string Take()
    {
        std::string text;
        std::swap(text, journal);
        return text;
    }

    int IndexOf(const std::string& name) const
    {
        for (int i = 0; i < root->getNumSubItems(); ++i)
            if (static_cast<Row*>(root->getSubItem(i))->name == name)
                return i;
        return -1;
    }

    bool Down() { return view.keyPressed(juce::KeyPress(juce::KeyPress::downKey)); }

    juce::ScopedJuceInitialiser_GUI gui;
    std::string journal;
    OrxTreeView view;
    std::unique_ptr<Row> root;
    Row *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *d1 = nullptr;
};

TEST_F(SelectionTest, ARowTakenOutIsDeselectedAndPutBackLeavesOneSelection)
{
    a->setSelected(true, true);
    std::unique_ptr<OrxTreeViewItem> kept(a);
    root->removeSubItem(IndexOf("a"), false);
    EXPECT_FALSE(kept->isSelected());
    EXPECT_EQ(Take(), "a+ a- ");
    b->setSelected(true, true);
    root->addSubItem(kept.release(), 0);
    EXPECT_EQ(Selected(), "b");

    // A folder taken out takes its selected rows' selection with it.
    d1->setSelected(true, true);
    Take();
    std::unique_ptr<OrxTreeViewItem> folder(d);
    root->removeSubItem(IndexOf("d"), false);
    EXPECT_EQ(Take(), "d1- ");
    EXPECT_EQ(Selected(), "");

    // A row selected while out of the view comes back deselected when the view holds a selection already, and
    // keeps its selection when the view holds none.
    c->setSelected(true, true);
    d1->setSelected(true, false);
    Take();
    root->addSubItem(folder.release());
    EXPECT_EQ(Selected(), "c");
    EXPECT_EQ(Take(), "d open d1- "); // an open item coming in is told so first
    c->setSelected(false, false);
    std::unique_ptr<OrxTreeViewItem> again(d);
    root->removeSubItem(IndexOf("d"), false);
    d1->setSelected(true, false);
    root->addSubItem(again.release());
    EXPECT_EQ(Selected(), "d1");

    // With multi-selection both stay.
    view.setMultiSelectEnabled(true);
    std::unique_ptr<OrxTreeViewItem> out(a);
    root->removeSubItem(IndexOf("a"), false);
    a->setSelected(true, false);
    root->addSubItem(out.release(), 0);
    EXPECT_EQ(Selected(), "a d1");
}

TEST_F(SelectionTest, ASelectedRowDeletedLeavesNoSelectionBehind)
{
    c->setSelected(true, true);
    root->removeSubItem(IndexOf("c"), true);
    EXPECT_EQ(view.getNumSelectedItems(), 0);
    EXPECT_EQ(view.getSelectedItem(0), nullptr);
    EXPECT_TRUE(Down()); // from row 0
    EXPECT_EQ(Selected(), "b");
}

// Down deselects the selected rows; their handlers change the tree while that goes on. Nothing deleted is touched
// (the sanitizer build checks), and what is left is consistent.
TEST_F(SelectionTest, HandlersThatRemoveRowsDuringDownLeaveNothingDangling)
{
    std::unique_ptr<OrxTreeViewItem> keptOut;
    struct Case
    {
        const char* name;
        bool multiSelect;
        std::function<void()> arrange; // selects and sets the handlers
        const char* selected;
        int rows;
    };
    const Case cases[] = {
        {"the deselected row deletes itself", false,
         [&] {
             a->setSelected(true, true);
             a->onChange = [&](bool now) { if (!now) root->removeSubItem(IndexOf("a")); };
         },
         "b", 5},
        {"the deselected row deletes the row Down goes to", false,
         [&] {
             a->setSelected(true, true);
             a->onChange = [&](bool now) { if (!now) root->removeSubItem(IndexOf("b")); };
         },
         "", 5},
        {"the deselected row deletes every row", false,
         [&] {
             a->setSelected(true, true);
             a->onChange = [&](bool now) { if (!now) root->clearSubItems(); };
         },
         "", 0},
        {"the deselected row takes the row Down goes to out of the view", false,
         [&] {
             a->setSelected(true, true);
             a->onChange = [&](bool now) {
                 if (!now)
                 {
                     keptOut.reset(b);
                     root->removeSubItem(IndexOf("b"), false);
                 }
             };
         },
         "", 5},
        {"the first deselected row deletes the next selected one", true,
         [&] {
             a->setSelected(true, true);
             c->setSelected(true, false);
             a->onChange = [&](bool now) { if (!now) root->removeSubItem(IndexOf("c")); };
         },
         "b", 5},
        {"the first deselected row deletes the folder holding the next", true,
         [&] {
             a->setSelected(true, true);
             d1->setSelected(true, false);
             a->onChange = [&](bool now) { if (!now) root->removeSubItem(IndexOf("d")); };
         },
         "b", 3},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        Build();
        view.setMultiSelectEnabled(one.multiSelect);
        one.arrange();
        EXPECT_TRUE(Down());
        EXPECT_EQ(Selected(), one.selected);
        EXPECT_EQ(view.getNumRowsInTree(), one.rows);
        if (keptOut != nullptr)
        {
            EXPECT_FALSE(keptOut->isSelected());
        }
        keptOut.reset();
    }
}

TEST_F(SelectionTest, ATreeInNoViewDeselectsFromItsTopItem)
{
    view.setRootItem(nullptr);
    root->setSelected(true, false, juce::dontSendNotification);
    a->setSelected(true, false, juce::dontSendNotification);
    d1->setSelected(true, false, juce::dontSendNotification);
    Take();
    c->setSelected(true, true);
    EXPECT_TRUE(c->isSelected());
    EXPECT_FALSE(root->isSelected());
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(d1->isSelected());
    EXPECT_EQ(Take(), "root- a- d1- c+ ");
}

TEST_F(SelectionTest, OpennessInNoViewIsToldOnlyOfChanges)
{
    view.setRootItem(nullptr);
    b->setOpen(false); // closed already
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(b->getOpenness(), OrxTreeViewItem::Openness::opennessDefault);
    b->setOpen(true);
    b->setOpen(true);
    b->setOpen(false);
    EXPECT_EQ(Take(), "b open b closed ");
}

// Items with equal keys go in after the ones already there, as a stable sort leaves them.
TEST_F(SelectionTest, SortedInsertionKeepsEqualItemsInTheirOrder)
{
    struct ByFirstLetter
    {
        static int compareElements(OrxTreeViewItem* first, OrxTreeViewItem* second)
        {
            return first->getUniqueName().substring(0, 1).compare(second->getUniqueName().substring(0, 1));
        }
    } byFirstLetter;
    Row folder("folder", journal);
    for (const char* name : {"b1", "a1", "b2", "c1", "b3", "a2", "b4"})
        folder.addSubItemSorted(byFirstLetter, new Row(name, journal));
    std::string names;
    for (int i = 0; i < folder.getNumSubItems(); ++i)
        names += static_cast<Row*>(folder.getSubItem(i))->name + " ";
    EXPECT_EQ(names, "a1 a2 b1 b2 b3 b4 c1 ");
}

} // namespace
