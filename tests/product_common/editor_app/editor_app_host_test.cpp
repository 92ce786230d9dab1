// The product's editor end to end, as a host shows it: the synth loaded through JUCE's VST2 hosting, its editor
// in JUCE's host window under Xvfb, and the user's clicks and drags sent to that window through the X server.
// A module is added from the modules panel, cabled to the Output, and both steps are undone; the patch text the
// host would save tells what happened, the screenshots show it.
//
// Where to click comes from the product itself: an instance of the kernel in this process runs the same scripts
// over the same module registry and answers from the scripts' own layout; the panels' places come from the
// rack's geometry, the panel images' widths and the panel definitions in the build's data folder.

#include "product_common/kernel/kernel_fixture.h"
#include "product_common/vst2_adapter/juce_hosted_plugin.h"
#include "support/message_loop.h"
#include "support/screenshot.h"
#include "support/window_manager.h"
#include "support/x_desktop.h"
#include "support/x_errors.h"

#include "core/module_factory.h"
#include "gui/rack/rack_geometry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace editor_app_test
{
namespace
{

using vst2_adapter_test::EditorSize;
using vst2_adapter_test::EffectOf;
using vst2_adapter_test::kBuilds;
using vst2_adapter_test::kSynthBuild;
using vst2_adapter_test::LoadWithJuce;
using vst2_adapter_test::ScopedScriptsFromSourceTree;
using kx4::testing::LaterHand;
using kx4::testing::Pump;
using kx4::testing::PumpUntil;
using kx4::testing::SaveTopWindow;
using kx4::testing::XDesktop;
namespace geometry = VoltariumGUI::RackGeometry;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Answers in the scripts' own terms, for an editor of the given size: numbers separated by commas.
constexpr const char* kScriptGeometry = R"lua(
  local layout = require 'editor_layout'
  local ModulesPanel = require 'modules_panel'
  local TopBar = require 'top_bar'
  local theme = require 'editor_theme'
  local factory = voltariumSynth.moduleFactory

  local function centre(r, dx, dy) return (dx or 0) + r.x + math.floor(r.w / 2), (dy or 0) + r.y + math.floor(r.h / 2) end

  function editorGeometry(width, height, category, typeName)
    local closed = layout.compute(width, height, false)
    local open = layout.compute(width, height, true)
    local panel = ModulesPanel.new({ categories = factory.getCategories, typesFor = factory.getTypeNamesForCategory,
      niceName = factory.getNiceNameForTypeName, image = function() end }, {})
    panel:show(1)
    assert(panel:selectCategory(category), 'no category ' .. category)
    local tile
    for index, entry in ipairs(panel:selectedCategory().types) do
      if entry.typeName == typeName then
        tile = ModulesPanel.tileRect(open.tiles.w - theme.scrollbarWidth, index)
      end
    end
    assert(tile, 'no tile for ' .. typeName)
    local controls = TopBar.controls(closed.topBar)
    local values = { closed.rack.x, closed.rack.y, open.rack.w }
    for _, v in ipairs({ { centre(ModulesPanel.categoryRect(open.categories, panel.selected)) },
      { centre(tile, open.tiles.x, open.tiles.y) }, { centre(controls.undo) } }) do
      values[#values + 1] = v[1]
      values[#values + 1] = v[2]
    end
    return table.concat(values, ',')
  end

  -- The centres of the patch menu's button and of the patch name in the top bar, and the browser's tree.
  function patchGeometry(width, height)
    local controls = TopBar.controls(layout.compute(width, height, false).topBar)
    local tree = require('patch_browser').controls().tree
    local values = {}
    local dim = { controls.slider.x + math.floor(controls.slider.w / 4), controls.slider.y + 5 }
    for _, v in ipairs({ { centre(controls.menu) }, { centre(controls.name) }, { tree.x, tree.y }, dim }) do
      values[#values + 1] = v[1]
      values[#values + 1] = v[2]
    end
    return table.concat(values, ',')
  end

  -- The centre of a control of a panel definition, in the panel's pixels.
  function controlCentre(definition, id)
    local file = assert(io.open(callbacks.getDataPath('Modules') .. '/' .. definition))
    local controls = assert(loadstring('return ' .. file:read('*a')))()
    file:close()
    for _, control in ipairs(controls) do
      if control.id == id then
        return (control.x + control.w / 2) .. ',' .. (control.y + control.h / 2)
      end
    end
    error('no control ' .. id .. ' in ' .. definition)
  end
)lua";

std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        numbers.push_back(static_cast<int>(std::stod(item)));
    return numbers;
}

/** Where the test clicks, in the editor window's pixels. */
struct Places
{
    juce::Point<int> emptyPlaceOfRow1, category, lfoTile, undo, lfoSine, outputIn1;
    int panelLeft = 0;
};

Places FindPlaces(int width, int height)
{
    kernel_test::Instance twin;
    {
        orx::ScopedMutexLock lock(twin.kernel->GetLuaLock());
        lua_State* L = twin.kernel->GetLuaState();
        if (luaL_dostring(L, kScriptGeometry) != 0)
            ADD_FAILURE() << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    const auto ask = [&](const std::string& call) {
        return Numbers(kernel_test::Evaluate(*twin.kernel, call));
    };
    const std::vector<int> g = ask("editorGeometry(" + std::to_string(width) + ", " + std::to_string(height) +
                                   ", 'CV Generators', 'LFO')");
    const std::vector<int> sine = ask("controlCentre('lfo.orx-gui', 'sine')");
    const std::vector<int> in1 = ask("controlCentre('mix-4-output.orx-gui', 'in1')");
    Places places;
    if (g.size() != 9 || sine.size() != 2 || in1.size() != 2)
    {
        ADD_FAILURE() << "the scripts gave no geometry";
        return places;
    }
    const juce::Point<int> rack(g[0], g[1]);
    places.panelLeft = g[2];
    places.category = {g[3], g[4]};
    places.lfoTile = {g[5], g[6]};
    places.undo = {g[7], g[8]};

    // Row 1 is empty in a new patch: the LFO becomes its first panel. Row 0 holds the input module, then the Output.
    const int row1 = geometry::RowTop(1) + geometry::kPanelTop;
    places.emptyPlaceOfRow1 = rack + juce::Point<int>(width / 2, geometry::RowTop(1) + geometry::kFullRowHeight / 2);
    places.lfoSine = rack + juce::Point<int>(geometry::kPanelGap + sine[0], row1 + sine[1]);
    const juce::Image* input = Voltarium::ModuleFactory::GetInstance().GetImageForTypeName("MasterMidiToCV");
    const int inputWidth = input != nullptr ? input->getWidth() / 2 : 0;
    places.outputIn1 =
        rack + juce::Point<int>(2 * geometry::kPanelGap + inputWidth + in1[0], geometry::kPanelTop + in1[1]);
    return places;
}

std::string PatchText(AEffect* effect)
{
    void* data = nullptr;
    const auto size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    return data != nullptr && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                       : std::string();
}

/** The id of the first module of that type in the patch, empty when there is none. */
std::string ModuleId(const std::string& patch, const std::string& type)
{
    std::smatch match;
    const std::regex record("\"Module\",\\s*\"" + type + "\",\\s*[0-9.]+,\\s*([0-9]+),");
    return std::regex_search(patch, match, record) ? match[1].str() : std::string();
}

bool HasConnection(const std::string& patch, const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    return std::regex_search(patch, std::regex("\\{" + from + ",\"[^\"]+\"," + to + ",\"[^\"]+\",0,\\}"));
}

class EditorApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kx4::testing::IgnoreXErrors();
        if (x_.get() == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    }

    static std::unique_ptr<juce::AudioPluginInstance> Load() { return LoadWithJuce(kSynthBuild, kRate, kBlock); }

    /** Clicks and gives the editor time to answer. */
    void Click(juce::Point<int> at)
    {
        x_.Press(window_, at);
        Pump(60);
        x_.Release(window_, at);
        Pump(200);
    }

    juce::Image Shot(const char* name)
    {
        Pump(250);
        const juce::Image shot = x_.Capture(window_, width_, height_);
        kx4::testing::SaveScreenshot(shot, std::string("editor_app/") + name);
        return shot;
    }

    ScopedScriptsFromSourceTree scripts_;
    juce::ScopedJuceInitialiser_GUI juce_;
    XDesktop x_;
    Window window_ = 0;
    int width_ = 0;
    int height_ = 0;
};

TEST_F(EditorApp, AddsAnLfoFromTheModulesPanelCablesItToTheOutputAndUndoesBoth)
{
    auto synth = Load();
    ASSERT_NE(synth, nullptr);
    AEffect* effect = EffectOf(*synth);
    ASSERT_NE(effect, nullptr);
    if ((effect->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "this build of the plug-in offers no editor";
    // A new instance plays the Init patch; this test starts from it without its voice, so row 1 is empty.
    {
        juce::StringArray lines;
        juce::File(VOLTARIUM_TEST_PRODUCT_FOLDER).getChildFile("Patches/Synth/Init.llon").readLines(lines);
        juce::StringArray kept;
        for (const juce::String& line : lines)
            if (!line.contains("20000000"))
                kept.add(line);
        std::string patch = kept.joinIntoString("\n").toStdString();
        ASSERT_NE(patch.find("StereoAudioOut"), std::string::npos);
        ASSERT_EQ(effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(patch.size()), patch.data(), 0.0f),
                  static_cast<VstIntPtr>(patch.size()));
    }
    std::tie(width_, height_) = EditorSize(effect);
    ASSERT_GT(width_, 0);
    const Places places = FindPlaces(width_, height_);

    std::unique_ptr<juce::AudioProcessorEditor> editor(synth->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
    const auto host = reinterpret_cast<Window>(editor->getPeer()->getNativeHandle());
    ASSERT_TRUE(PumpUntil([&] { return (window_ = x_.ChildOfSize(host, width_, height_)) != 0; }));
    const juce::Image opened = Shot("editor_opened.png");
    const std::string before = PatchText(effect);
    ASSERT_EQ(ModuleId(before, "LFO"), "");
    const std::string output = ModuleId(before, "StereoAudioOut");
    ASSERT_NE(output, "");

    // A click on an empty place of row 1 opens the modules panel beside the rack.
    Click(places.emptyPlaceOfRow1);
    const juce::Point<int> inPanel(places.panelLeft + 20, height_ - 12);
    ASSERT_TRUE(PumpUntil([&] {
        return x_.Capture(window_, width_, height_).getPixelAt(inPanel.x, inPanel.y) !=
               opened.getPixelAt(inPanel.x, inPanel.y);
    })) << "no modules panel";
    Click(places.category);
    Shot("modules_panel.png");

    // The LFO's tile adds an LFO to row 1 as one undo step; the panel closes and the rack shows it.
    Click(places.lfoTile);
    std::string lfo;
    ASSERT_TRUE(PumpUntil([&] { return !(lfo = ModuleId(PatchText(effect), "LFO")).empty(); })) << "no LFO added";
    // The patch holds the LFO before the rack has drawn it; a drag from a jack not yet drawn would start nothing.
    const juce::Point<int> inLfo(places.lfoSine.x, places.lfoSine.y - 60);
    EXPECT_TRUE(PumpUntil([&] {
        return x_.Capture(window_, width_, height_).getPixelAt(inLfo.x, inLfo.y) != opened.getPixelAt(inLfo.x, inLfo.y);
    })) << "the LFO's panel is not in the rack";
    Shot("lfo_added.png");

    // A drag from the LFO's sine output onto the Output's first input cables them.
    x_.PointerDrag(window_, places.lfoSine, places.outputIn1, [] { Pump(40); });
    EXPECT_TRUE(PumpUntil([&] { return HasConnection(PatchText(effect), lfo, output); }))
        << "the drag made no cable:\n"
        << PatchText(effect);
    Shot("lfo_cabled.png");

    // Undo takes the cable back first, then the LFO.
    Click(places.undo);
    EXPECT_TRUE(PumpUntil([&] {
        const std::string patch = PatchText(effect);
        return !HasConnection(patch, lfo, output) && ModuleId(patch, "LFO") == lfo;
    })) << "undo left the cable";
    Click(places.undo);
    EXPECT_TRUE(PumpUntil([&] { return ModuleId(PatchText(effect), "LFO").empty(); })) << "undo left the LFO";
    Shot("undone.png");

    editor.reset();
    synth->releaseResources();
}

} // namespace

// The patch menu in the plug-in's editor, driven through the X server as a person would: the name is typed into the
// top bar, Save writes the patch through the save dialog, New clears it and Open brings it back from the patch
// browser with its name, from a folder of My Patches; a New over unsaved changes asks first.
TEST_F(EditorApp, ThePatchMenuSavesAndOpensThePatchWithItsName)
{
    const juce::File data = juce::File::createTempFile("kx4_road_data");
    ASSERT_TRUE(data.createDirectory());
    setenv("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    auto synth = Load();
    ASSERT_NE(synth, nullptr);
    AEffect* effect = EffectOf(*synth);
    ASSERT_NE(effect, nullptr);
    if ((effect->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "this build of the plug-in offers no editor";
    std::tie(width_, height_) = EditorSize(effect);
    std::vector<int> g;
    {
        kernel_test::Instance twin;
        {
            orx::ScopedMutexLock lock(twin.kernel->GetLuaLock());
            lua_State* L = twin.kernel->GetLuaState();
            ASSERT_EQ(luaL_dostring(L, kScriptGeometry), 0) << lua_tostring(L, -1);
            lua_settop(L, 0);
        }
        g = Numbers(kernel_test::Evaluate(*twin.kernel,
                                          "patchGeometry(" + std::to_string(width_) + "," + std::to_string(height_) + ")"));
    }
    ASSERT_EQ(g.size(), 8u);
    const juce::Point<int> menuButton(g[0], g[1]), name(g[2], g[3]), tree(g[4], g[5]), dimCables(g[6], g[7]);

    std::unique_ptr<juce::AudioProcessorEditor> editor(synth->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible(true);
    const auto host = reinterpret_cast<Window>(editor->getPeer()->getNativeHandle());
    ASSERT_TRUE(PumpUntil([&] { return (window_ = x_.ChildOfSize(host, width_, height_)) != 0; }));
    const auto pump = [](int ms) { Pump(ms); };
    const juce::Point<int> origin = x_.ScreenPosition(window_);
    x_.FocusFollowsPointer();
    Pump(400);
    ASSERT_NE(PatchText(effect).find("name=\"Init\""), std::string::npos);

    // The name, typed into the bar.
    x_.ClickScreen(origin + name, pump);
    x_.Key(XK_BackSpace, pump);
    x_.Type("Road Test", pump);
    x_.Key(XK_Return, pump);
    ASSERT_TRUE(PumpUntil([&] { return PatchText(effect).find("name=\"Road Test\"") != std::string::npos; }));
    Shot("top_bar_named_patch.png");

    // The menu opens below its button; its items are 17 pixels high after a 2-pixel border and a 3-pixel spacer.
    const auto openMenu = [&]() -> juce::Rectangle<int> {
        const auto before = x_.TopLevelWindows().size();
        x_.ClickScreen(origin + menuButton, pump);
        if (!PumpUntil([&] { return x_.TopLevelWindows().size() > before; }))
            return {};
        Pump(200);
        return x_.TopLevelWindows().back();
    };
    const auto itemCentre = [](juce::Rectangle<int> menu, int index) {
        return juce::Point<int>(menu.getX() + 40, menu.getY() + 2 + 3 + 17 * index + 8);
    };
    juce::Rectangle<int> menu = openMenu();
    ASSERT_FALSE(menu.isEmpty()) << "no menu";
    kx4::testing::SaveScreenshot(x_.CaptureScreen().getClippedImage({0, 0, width_, height_}),
                                       "editor_app/patch_menu.png");

    // Save: the dialog proposes the user's folder and the patch's name; Return takes it. The dialog runs its own
    // loop inside the click, so a hand of its own answers it.
    const juce::File saved = data.getChildFile("Orrexa/Voltarium KX-4/Patches/Road Test.llon");
    {
        LaterHand hand([](const XDesktop& x) {
            SaveTopWindow(x, "editor_app/save_dialog.png");
            x.Key(XK_Return, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        });
        x_.ClickScreen(itemCentre(menu, 2), pump);
    }
    ASSERT_TRUE(PumpUntil([&] { return saved.existsAsFile(); })) << "nothing saved";
    const std::string patch = PatchText(effect);
    const juce::String file = saved.loadFileAsString();
    EXPECT_TRUE(file.startsWith("{\n  kx4Editor = {cableLevel=255,name=\"Road Test\",},\n")) << file;
    ASSERT_NE(ModuleId(patch, "CompactVCO"), "");

    // New clears the rack (nothing unsaved: no question).
    menu = openMenu();
    x_.ClickScreen(itemCentre(menu, 0), pump);
    ASSERT_TRUE(PumpUntil([&] { return ModuleId(PatchText(effect), "CompactVCO").empty(); })) << "New did not clear";
    EXPECT_NE(PatchText(effect).find("name=\"Untitled Patch\""), std::string::npos);

    // The same patch kept in a folder of My Patches, as the save dialog makes one.
    const juce::File inFolder = saved.getSiblingFile("Basses").getChildFile("Sub Bass.llon");
    ASSERT_TRUE(inFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE(inFolder.replaceWithText(file.replace("name=\"Road Test\"", "name=\"Sub Bass\"")));

    // Open: the browser lists Factory (Init, Bass, Pad, Sequence), then My Patches with the folder Basses (closed)
    // and the saved patch.
    menu = openMenu();
    const auto beforeBrowser = x_.TopLevelWindows().size();
    x_.ClickScreen(itemCentre(menu, 1), pump);
    ASSERT_TRUE(PumpUntil([&] { return x_.TopLevelWindows().size() > beforeBrowser - 1; }));
    Pump(600);
    const juce::Rectangle<int> browser = x_.TopLevelWindows().back();
    SaveTopWindow(x_, "editor_app/patch_browser.png");
    // Rows of 24 pixels: Factory, its four patches, then My Patches 8 pixels lower, then the folder: a click opens
    // it, and its patch comes below it.
    const auto row = [&](int index) {
        return browser.getPosition() + tree + juce::Point<int>(60, index * 24 + 8 + 12);
    };
    x_.ClickScreen(row(6), pump);
    Pump(300);
    SaveTopWindow(x_, "editor_app/patch_browser_folder_open.png");
    x_.ClickScreen(row(7), pump, 2);
    ASSERT_TRUE(PumpUntil([&] { return !ModuleId(PatchText(effect), "CompactVCO").empty(); })) << "Open did not load";
    const std::string reopened = PatchText(effect);
    EXPECT_NE(reopened.find("name=\"Sub Bass\""), std::string::npos);
    // The same patch: every line below the editor's own entry is the saved one.
    EXPECT_EQ(reopened.substr(reopened.find("\n  connections")), patch.substr(patch.find("\n  connections")));
    Shot("reopened.png");

    // The cables dimmed (saved with the patch, so a change), then New: the question comes first; Escape (Cancel)
    // keeps the patch.
    x_.ClickScreen(origin + dimCables, pump);
    ASSERT_TRUE(PumpUntil([&] { return PatchText(effect).find("cableLevel=255") == std::string::npos; }));
    menu = openMenu();
    {
        LaterHand hand([](const XDesktop& x) {
            SaveTopWindow(x, "editor_app/save_question.png");
            x.Key(XK_Escape, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        });
        x_.ClickScreen(itemCentre(menu, 0), pump);
    }
    Pump(400);
    EXPECT_FALSE(ModuleId(PatchText(effect), "CompactVCO").empty());

    editor.reset();
    data.deleteRecursively();
    unsetenv("XDG_DATA_HOME");
}

// On a desktop with a window manager (openbox, started here) the host's window is framed and focused by the
// manager on each click; the editor's name field still takes the keys, in both builds and for a second edit.
class EditorOnADesktop : public EditorApp, public ::testing::WithParamInterface<vst2_adapter_test::Build>
{
};

TEST_P(EditorOnADesktop, TheNameFieldTakesTypingUnderAWindowManager)
{
    const kx4::testing::WindowManager wm;
    ASSERT_TRUE(wm.isRunning()) << "openbox (package openbox) could not be started";
    auto plugin = LoadWithJuce(GetParam(), kRate, kBlock);
    ASSERT_NE(plugin, nullptr);
    AEffect* effect = EffectOf(*plugin);
    ASSERT_NE(effect, nullptr);
    if ((effect->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "this build of the plug-in offers no editor";
    std::tie(width_, height_) = EditorSize(effect);
    std::vector<int> g;
    {
        kernel_test::Instance twin;
        {
            orx::ScopedMutexLock lock(twin.kernel->GetLuaLock());
            lua_State* L = twin.kernel->GetLuaState();
            ASSERT_EQ(luaL_dostring(L, kScriptGeometry), 0) << lua_tostring(L, -1);
            lua_settop(L, 0);
        }
        g = Numbers(kernel_test::Evaluate(*twin.kernel,
                                          "patchGeometry(" + std::to_string(width_) + "," + std::to_string(height_) + ")"));
    }
    ASSERT_EQ(g.size(), 8u);
    const juce::Point<int> name(g[2], g[3]);

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible(true);
    const auto host = reinterpret_cast<Window>(editor->getPeer()->getNativeHandle());
    ASSERT_TRUE(PumpUntil([&] { return (window_ = x_.ChildOfSize(host, width_, height_)) != 0; }));
    Pump(800); // framed and placed by the manager
    const auto pump = [](int ms) { Pump(ms); };

    for (const std::string typed : {"Lead", "Lead Two"})
    {
        x_.ClickScreen(x_.ScreenPosition(window_) + name, pump);
        x_.Type(typed, pump); // the field opens with the name selected: typing replaces it
        Pump(200);
        Shot((std::string("desktop_name_typed_") + GetParam().name + ".png").c_str());
        x_.Key(XK_Return, pump);
        EXPECT_TRUE(PumpUntil([&] { return PatchText(effect).find("name=\"" + typed + "\"") != std::string::npos; }))
            << "the name field took no keys";
    }
    editor.reset();
}

INSTANTIATE_TEST_SUITE_P(Builds, EditorOnADesktop, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace editor_app_test
