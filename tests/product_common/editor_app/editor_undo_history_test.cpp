// Undo in the plug-in's editor across patches, in both builds, driven through the X server as a person would: a
// module is added and the patch saved; a factory patch, then the saved patch are opened from the patch menu, and
// Undo and Redo never reach the patch that ran before. The patch text the host would save tells what happened.
//
// Where to click comes from the scripts' own layout, evaluated by an instance of the kernel in this process.

#include "product_common/kernel/kernel_fixture.h"
#include "product_common/vst2_adapter/juce_hosted_plugin.h"
#include "support/message_loop.h"
#include "support/screenshot.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include "gui/rack/rack_geometry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace editor_undo_test
{
namespace
{

using vst2_adapter_test::Build;
using vst2_adapter_test::EditorSize;
using vst2_adapter_test::EffectOf;
using vst2_adapter_test::kEffectBuild;
using vst2_adapter_test::kSynthBuild;
using vst2_adapter_test::LoadWithJuce;
using vst2_adapter_test::ScopedScriptsFromSourceTree;
using kx4::testing::LaterHand;
using kx4::testing::Pump;
using kx4::testing::PumpUntil;
using kx4::testing::XDesktop;
namespace geometry = VoltariumGUI::RackGeometry;

// The centres of what the test clicks, for an editor of the given size: the patch menu button, Undo, Redo, the
// category and the LFO's tile of the modules panel, then the browser's tree (its corner).
constexpr const char* kPlaces = R"lua(
  local layout = require 'editor_layout'
  local ModulesPanel = require 'modules_panel'
  local TopBar = require 'top_bar'
  local theme = require 'editor_theme'
  local factory = voltariumSynth.moduleFactory
  local function centre(r, dx, dy) return (dx or 0) + r.x + math.floor(r.w / 2), (dy or 0) + r.y + math.floor(r.h / 2) end

  function places(width, height)
    local closed = layout.compute(width, height, false)
    local open = layout.compute(width, height, true)
    local panel = ModulesPanel.new({ categories = factory.getCategories, typesFor = factory.getTypeNamesForCategory,
      niceName = factory.getNiceNameForTypeName, image = function() end }, {})
    panel:show(1)
    assert(panel:selectCategory('CV Generators'))
    local tile
    for index, entry in ipairs(panel:selectedCategory().types) do
      if entry.typeName == 'LFO' then
        tile = ModulesPanel.tileRect(open.tiles.w - theme.scrollbarWidth, index)
      end
    end
    local controls = TopBar.controls(closed.topBar)
    local tree = require('patch_browser').controls().tree
    local values = {}
    for _, v in ipairs({ { centre(controls.menu) }, { centre(controls.undo) }, { centre(controls.redo) },
      { centre(ModulesPanel.categoryRect(open.categories, panel.selected)) }, { centre(tile, open.tiles.x, open.tiles.y) },
      { closed.rack.x, closed.rack.y }, { tree.x, tree.y } }) do
      values[#values + 1] = v[1]
      values[#values + 1] = v[2]
    end
    return table.concat(values, ',')
  end
)lua";

struct Places
{
    juce::Point<int> menu, undo, redo, category, lfoTile, rack, tree;
};

Places FindPlaces(int width, int height)
{
    kernel_test::Instance twin;
    {
        orx::ScopedMutexLock lock(twin.kernel->GetLuaLock());
        lua_State* L = twin.kernel->GetLuaState();
        if (luaL_dostring(L, kPlaces) != 0)
            ADD_FAILURE() << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    std::vector<int> n;
    std::stringstream stream(
        kernel_test::Evaluate(*twin.kernel, "places(" + std::to_string(width) + "," + std::to_string(height) + ")"));
    for (std::string item; std::getline(stream, item, ',');)
        n.push_back(static_cast<int>(std::stod(item)));
    if (n.size() != 14)
    {
        ADD_FAILURE() << "the scripts gave no places";
        return {};
    }
    return {{n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]}, {n[6], n[7]}, {n[8], n[9]}, {n[10], n[11]}, {n[12], n[13]}};
}

std::string PatchText(AEffect* effect)
{
    void* data = nullptr;
    const auto size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    return data != nullptr && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                       : std::string();
}

int CountOf(const std::string& patch, const std::string& type)
{
    const std::regex record("\"Module\",\\s*\"" + type + "\",");
    return static_cast<int>(std::distance(std::sregex_iterator(patch.begin(), patch.end(), record), {}));
}

class UndoAcrossPatches : public ::testing::TestWithParam<Build>
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
        ASSERT_TRUE(data_.createDirectory());
        setenv("XDG_DATA_HOME", data_.getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        data_.deleteRecursively();
    }

    void Click(juce::Point<int> at) { x_.ClickScreen(origin_ + at, pump_); }

    /** Opens the patch menu; its rectangle on the screen, empty when none opened. */
    juce::Rectangle<int> OpenMenu()
    {
        const auto before = x_.TopLevelWindows().size();
        Click(places_.menu);
        if (!PumpUntil([&] { return x_.TopLevelWindows().size() > before; }))
            return {};
        Pump(200);
        return x_.TopLevelWindows().back();
    }

    /** Items are 17 pixels high after a 2-pixel border and a 3-pixel spacer; the factory patches follow New, Open,
        Save and Save As after a 9-pixel separator and their header. */
    static juce::Point<int> Item(juce::Rectangle<int> menu, int index)
    {
        return {menu.getX() + 40, menu.getY() + 2 + 3 + 17 * index + 8};
    }
    static juce::Point<int> FactoryItem(juce::Rectangle<int> menu, int index)
    {
        return Item(menu, 5 + index) + juce::Point<int>(0, 9);
    }

    /** Adds an LFO at the end of row 1 from the modules panel, a step that Undo takes back. */
    void AddLfo(AEffect* effect)
    {
        const int lfos = CountOf(PatchText(effect), "LFO");
        const juce::Point<int> rowEnd =
            places_.rack + juce::Point<int>(width_ - 60, geometry::RowTop(1) + geometry::kFullRowHeight / 2);
        Click(rowEnd);
        Pump(300);
        Click(places_.category);
        Click(places_.lfoTile);
        ASSERT_TRUE(PumpUntil([&] { return CountOf(PatchText(effect), "LFO") == lfos + 1; })) << "no LFO added";
    }

    /** Clicks Undo (or Redo) and lets the editor answer; the patch text after it. */
    std::string Press(juce::Point<int> button, AEffect* effect)
    {
        Click(button);
        Pump(500);
        return PatchText(effect);
    }

    void Shot(const std::string& name)
    {
        Pump(250);
        kx4::testing::SaveScreenshot(x_.Capture(window_, width_, height_),
                                           std::string("editor_app/") + GetParam().name + "_" + name);
    }

    ScopedScriptsFromSourceTree scripts_;
    juce::ScopedJuceInitialiser_GUI juce_;
    XDesktop x_;
    juce::File data_ = juce::File::createTempFile("kx4_undo_data");
    const std::function<void(int)> pump_ = [](int ms) { Pump(ms); };
    Places places_;
    juce::Point<int> origin_;
    Window window_ = 0;
    int width_ = 0;
    int height_ = 0;
};

TEST_P(UndoAcrossPatches, NeitherAFactoryPatchNorAnOpenedFileCanBeUndoneIntoThePatchBefore)
{
    const Build build = GetParam();
    auto plugin = LoadWithJuce(build, 48000.0, 512);
    ASSERT_NE(plugin, nullptr);
    AEffect* effect = EffectOf(*plugin);
    ASSERT_NE(effect, nullptr);
    if ((effect->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "this build of the plug-in offers no editor";
    std::tie(width_, height_) = EditorSize(effect);
    ASSERT_GT(width_, 0);
    places_ = FindPlaces(width_, height_);

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
    const auto host = reinterpret_cast<Window>(editor->getPeer()->getNativeHandle());
    ASSERT_TRUE(PumpUntil([&] { return (window_ = x_.ChildOfSize(host, width_, height_)) != 0; }));
    origin_ = x_.ScreenPosition(window_);
    x_.FocusFollowsPointer();
    Pump(400);
    ASSERT_NE(PatchText(effect).find("name=\"Init\""), std::string::npos);

    // Init with an LFO added, saved as "Init" in the user's folder: the history holds the addition.
    AddLfo(effect);
    juce::Rectangle<int> menu = OpenMenu();
    ASSERT_FALSE(menu.isEmpty()) << "no menu";
    const juce::File saved = data_.getChildFile("Orrexa/Voltarium KX-4/Patches/Init.llon");
    {
        LaterHand hand([](const XDesktop& x) {
            x.Key(XK_Return, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        });
        Click(Item(menu, 2) - origin_);
    }
    ASSERT_TRUE(PumpUntil([&] { return saved.existsAsFile(); })) << "nothing saved";
    const std::string savedPatch = PatchText(effect);

    // The second factory patch (Bass, or Delay in the effect build): Undo and Redo find nothing to do.
    const std::string second = build.effect ? "Delay" : "Bass";
    menu = OpenMenu();
    ASSERT_FALSE(menu.isEmpty());
    Click(FactoryItem(menu, 1) - origin_);
    ASSERT_TRUE(PumpUntil([&] { return PatchText(effect).find("name=\"" + second + "\"") != std::string::npos; }))
        << "the factory patch did not load";
    Pump(300);
    const std::string factory = PatchText(effect);
    EXPECT_EQ(CountOf(factory, "LFO"), 0);
    EXPECT_NE(factory.find("modified=false"), std::string::npos);
    Shot("factory_patch_loaded.png");
    EXPECT_TRUE(Press(places_.undo, effect) == factory) << "Undo changed the patch just loaded";
    EXPECT_TRUE(Press(places_.redo, effect) == factory);

    // Its own steps undo and redo as before, and no further back than the load.
    AddLfo(effect);
    const auto lfosUnder = [&](const std::string& patch) {
        return patch.find("name=\"" + second + "\"") != std::string::npos ? CountOf(patch, "LFO") : -1;
    };
    EXPECT_EQ(lfosUnder(Press(places_.undo, effect)), 0);
    const std::string undone = PatchText(effect);
    EXPECT_NE(undone.find("modified=false"), std::string::npos);
    EXPECT_TRUE(Press(places_.undo, effect) == undone);
    EXPECT_EQ(lfosUnder(Press(places_.redo, effect)), 1);
    EXPECT_EQ(lfosUnder(Press(places_.undo, effect)), 0);

    // The saved patch, opened from the browser (Factory and its patches, then My Patches with "Init"): two Undos
    // leave it as it was opened.
    menu = OpenMenu();
    const auto windows = x_.TopLevelWindows().size();
    Click(Item(menu, 1) - origin_);
    ASSERT_TRUE(PumpUntil([&] { return x_.TopLevelWindows().size() >= windows; }));
    Pump(600);
    const juce::Rectangle<int> browser = x_.TopLevelWindows().back();
    const int factoryPatches = build.effect ? 3 : 4;
    x_.ClickScreen(browser.getPosition() + places_.tree + juce::Point<int>(60, (factoryPatches + 2) * 24 + 8 + 12),
                   pump_, 2);
    ASSERT_TRUE(PumpUntil([&] { return PatchText(effect).find("name=\"Init\"") != std::string::npos; }))
        << "Open did not load";
    Pump(300);
    const std::string opened = PatchText(effect);
    EXPECT_EQ(opened.substr(opened.find("\n  connections")), savedPatch.substr(savedPatch.find("\n  connections")));
    EXPECT_TRUE(Press(places_.undo, effect) == opened) << "Undo changed the patch just opened";
    EXPECT_TRUE(Press(places_.undo, effect) == opened);
    EXPECT_TRUE(Press(places_.redo, effect) == opened);
    Shot("opened_after_undo.png");

    editor.reset();
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Builds, UndoAcrossPatches, ::testing::Values(kSynthBuild, kEffectBuild),
                         [](const ::testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

} // namespace
} // namespace editor_undo_test
