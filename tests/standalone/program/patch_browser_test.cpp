// The patch browser as a new user meets it, through the X server with and without a window manager: the keys work
// as soon as it opens, with the patch open now selected; My Patches is read one folder at a time, so a link to a
// big tree or a very deep one costs nothing until it is opened; folders that are empty or cannot be read say so.

#include "patch_menu_fixture.h"

#include "lua_widgets/tree_view/tree_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace standalone_test
{
namespace
{

namespace fs = std::filesystem;
using kx4::testing::SaveScreenshot;

/** The first row shown that `match` takes, or null. */
orx::CustomTreeViewItem* RowWhere(orx::TreeView& view, const std::function<bool(orx::CustomTreeViewItem&)>& match)
{
    for (int i = 0; i < view.getNumRowsInTree(); ++i)
        if (auto* row = static_cast<orx::CustomTreeViewItem*>(view.getItemOnRow(i)); match(*row))
            return row;
    return nullptr;
}

orx::CustomTreeViewItem* RowOf(orx::TreeView& view, const std::string& path)
{
    return RowWhere(view, [&](auto& row) { return row.GetRecord()->data == path; });
}

orx::CustomTreeViewItem* RowSaying(orx::TreeView& view, const juce::String& text)
{
    return RowWhere(view, [&](auto& row) { return row.GetText() == text; });
}

class BrowserList : public PatchMenuAndBrowser, public ::testing::WithParamInterface<bool>
{
protected:
    std::string Desktop() const { return GetParam() ? "managed" : "bare"; }

    juce::File MyPatches() const { return data_.getChildFile("Orrexa/Voltarium KX-4/Patches"); }

    /** Patch, Open...: the browser and its list. */
    orx::TreeView* OpenBrowser()
    {
        browser_ = ShowBrowser();
        return browser_ != nullptr ? TreeViewIn(*browser_) : nullptr;
    }

    /** A click on the row, as a hand makes it; returns at once, the caller waits for what it should do. */
    void ClickRowWithoutWaiting(orx::TreeView& view, juce::OrxTreeViewItem& row)
    {
        const auto onScreen = row.getItemPosition(true) + OnScreen(x_, view).getPosition();
        Click(onScreen.getPosition() + juce::Point<int>(80, onScreen.getHeight() / 2));
    }

    void Screenshot(const std::string& name)
    {
        pump(200);
        SaveScreenshot(x_.CaptureScreen().getClippedImage(OnScreen(x_, *browser_)),
                       "standalone/patch_browser_" + name + "_" + Desktop() + ".png");
    }

    void Finish()
    {
        RunLua(*editor_, "package.loaded.app.browser:finish(nil)");
        window_.reset();
    }

    juce::DialogWindow* browser_ = nullptr;
};

// Patch, Open..., then Down and Return without touching the list with the pointer: the patch below the one open now
// opens.
TEST_P(BrowserList, OpenThenDownAndReturnOpensTheNextPatch)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    ASSERT_EQ(RunLua(*editor_, "return package.loaded.app.session.name"), "Init");
    orx::TreeView* view = OpenBrowser();
    ASSERT_NE(view, nullptr) << "Patch, Open... showed no browser";
    EXPECT_EQ(SelectedText(*view), "Init") << "the patch open now is not selected";
    Screenshot("opened");
    x_.Key(XK_Down, pumpFor_);
    EXPECT_TRUE(pumpUntil([&] { return SelectedText(*view) == "Bass"; }, 3000))
        << "Down selected \"" << SelectedText(*view) << "\"";
    x_.Key(XK_Return, pumpFor_);
    EXPECT_TRUE(pumpUntil([] { return OpenPatchWindow() == nullptr; }, 3000)) << "Return left the browser open";
    EXPECT_TRUE(pumpUntil([&] { return RunLua(*editor_, "return package.loaded.app.session.name") == "Bass"; }))
        << "Return did not open the selected patch";
    window_.reset();
}

// The patch open now lies 300 folders down: Open reads the folders on its way, selects it and scrolls it into sight.
TEST_P(BrowserList, ThePatchOpenNowIsSelectedAndShownHoweverDeepItLies)
{
    juce::File folder = MyPatches();
    for (int level = 1; level <= 300; ++level)
        folder = folder.getChildFile("L" + juce::String(level));
    ASSERT_TRUE(folder.createDirectory());
    const juce::File deepest = folder.getChildFile("Deepest.llon");
    ASSERT_TRUE(deepest.replaceWithText("{}\n"));
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(MyPatches().getChildFile("Top " + juce::String(i) + ".llon").replaceWithText("{}\n"));
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    RunLua(*editor_, "package.loaded.app.session.file = '" + deepest.getFullPathName().toStdString() + "'");
    orx::TreeView* view = OpenBrowser();
    ASSERT_NE(view, nullptr) << "Patch, Open... showed no browser over a tree 300 folders deep";
    EXPECT_EQ(SelectedText(*view), "Deepest");
    EXPECT_GT(view->getNumRowsInTree(), 300);
    auto* row = RowOf(*view, deepest.getFullPathName().toStdString());
    ASSERT_NE(row, nullptr) << "Deepest is not listed";
    EXPECT_TRUE(view->getLocalBounds().contains(row->getItemPosition(true)))
        << "the selected row is out of sight at " << row->getItemPosition(true).toString();
    // The keys work there too: Up goes to the folder that holds it.
    x_.Key(XK_Up, pumpFor_);
    EXPECT_TRUE(pumpUntil([&] { return SelectedText(*view) == "L300"; }, 3000)) << SelectedText(*view);
    Finish();
}

// My Patches holds a link to a folder of 20,000 folders, an empty folder, one that cannot be read once opened, a
// link to itself and a patch saved with its extension in capitals: Open lists that much and no more; each folder's
// rows come when it is opened and say what there is.
TEST_P(BrowserList, FoldersAreReadAsTheyAreOpenedAndSayWhatTheyHold)
{
    const juce::File big = data_.getChildFile("Big");
    for (int i = 0; i < 20000; ++i)
        fs::create_directories(fs::path(big.getFullPathName().toStdString()) / ("F" + std::to_string(i)));
    ASSERT_TRUE(MyPatches().getChildFile("Empty").createDirectory());
    ASSERT_TRUE(MyPatches().getChildFile("Gone").createDirectory());
    fs::create_directory_symlink(big.getFullPathName().toStdString(),
                                 MyPatches().getChildFile("Big").getFullPathName().toStdString());
    fs::create_symlink("Loop", MyPatches().getChildFile("Loop").getFullPathName().toStdString());
    const juce::File bass = MyPatches().getChildFile("Bass.LLON");
    ASSERT_TRUE(bass.replaceWithText("{}\n"));

    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    orx::TreeView* view = OpenBrowser();
    ASSERT_NE(view, nullptr) << "Patch, Open... showed no browser";
    // Two titles, the factory's four, then Big, Empty, Gone, Loop and Bass.
    EXPECT_EQ(view->getNumRowsInTree(), 2 + 4 + 5);
    EXPECT_NE(RowOf(*view, bass.getFullPathName().toStdString()), nullptr) << "Bass.LLON is not listed";
    EXPECT_NE(RowSaying(*view, "Loop cannot be read: Too many levels of symbolic links"), nullptr);

    // Gone goes after Open has listed it, and a file takes its place: no user, root neither, can read it as a folder.
    ASSERT_TRUE(MyPatches().getChildFile("Gone").deleteRecursively());
    ASSERT_TRUE(MyPatches().getChildFile("Gone").replaceWithText("not a folder"));
    for (const char* name : {"Empty", "Gone"})
    {
        auto* row = RowOf(*view, MyPatches().getChildFile(name).getFullPathName().toStdString());
        ASSERT_NE(row, nullptr) << name;
        ClickRowWithoutWaiting(*view, *row);
        EXPECT_TRUE(pumpUntil([&] { return row->isOpen(); }, 3000)) << name << " did not open";
    }
    EXPECT_NE(RowSaying(*view, "This folder is empty"), nullptr);
    EXPECT_NE(RowSaying(*view, "This folder cannot be read: Not a directory"), nullptr);
    Screenshot("unreadable");

    auto* row = RowOf(*view, MyPatches().getChildFile("Big").getFullPathName().toStdString());
    ASSERT_NE(row, nullptr);
    const int before = view->getNumRowsInTree();
    ClickRowWithoutWaiting(*view, *row);
    EXPECT_TRUE(pumpUntil([&] { return view->getNumRowsInTree() == before + 20000; }, 10000))
        << "Big opened to " << view->getNumRowsInTree() - before << " rows";
    Finish();
}

// The browser opened again and again, as a musician goes through patches: each time a click on the patch open now
// (selected already) and Return, or Open, opens it; the first click after the browser closed opens the menu again.
TEST_P(BrowserList, OpenedAgainAndAgainTheSelectedPatchOpensByReturnOrOpen)
{
    Start(GetParam());
    ASSERT_NE(editor_, nullptr);
    const juce::Rectangle<int> open = Area(*editor_, "require('patch_browser').controls().open");
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = round % 2 == 0 ? "Bass" : "Init";
        RunLua(*editor_, "local s = package.loaded.app.session\ns.name, s.file = '" + name + "', nil\ns.markSaved()");
        orx::TreeView* view = OpenBrowser();
        ASSERT_NE(view, nullptr) << "Patch, Open... showed no browser";
        ASSERT_EQ(SelectedText(*view), name) << "the patch open now is not selected";
        RunLua(*editor_, "chosen = nil\nlocal b = package.loaded.app.browser\nlocal f = b.onChosen\n"
                         "b.onChosen = function(path) chosen = path f(path) end");
        auto* row = RowSaying(*view, name);
        ASSERT_NE(row, nullptr);
        const juce::Rectangle<int> placed = OnScreen(x_, *browser_);
        ClickRowWithoutWaiting(*view, *row);
        const bool byOpen = round % 3 == 2;
        if (byOpen)
            Click(OnScreen(x_, *browser_->getContentComponent()).getPosition() + open.getCentre());
        else
            x_.Key(XK_Return, pumpFor_);
        ASSERT_TRUE(pumpUntil([] { return OpenPatchWindow() == nullptr; }, 3000))
            << (byOpen ? "Open" : "Return") << " on the selected " << name << " left the browser open; the list "
            << "selects " << SelectedText(*view) << ", the browser "
            << RunLua(*editor_, "local b = package.loaded.app.browser\nreturn tostring(b.selected) .. ', pressed ' .. "
                                "tostring(b.pressed)")
            << "; the window was at " << placed.toString() << ", is at " << OnScreen(x_, *browser_).toString()
            << "; the framework " << (juce::Desktop::getInstance().getMainMouseSource().isDragging() ? "holds" : "does "
            "not hold") << " the button; the focus is on "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? typeid(*juce::Component::getCurrentlyFocusedComponent()).name() : "nothing");
        EXPECT_EQ(RunLua(*editor_, "return chosen"),
                  RunLua(*editor_, "return require('factory_patches').path('" + name + "')"));
    }
    window_.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, BrowserList, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Managed" : "Bare"); });

} // namespace
} // namespace standalone_test
