// What Patch, Open... does on the message thread, apart from making its window: the product's scripts list My
// Patches and fill the browser's list, the patch open now selected. My Patches holds a link to a folder of 20,000
// folders, or a tree 300 folders deep, or the patch open now lies at the bottom of that tree. Target: under 200 ms
// each, however much My Patches leads to. KX4_BROWSER_SCRIPTS names another folder of the product's scripts to
// measure (an older version of them, say); the default is this tree's.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "core/base_services.h"
#include "lua_host/state/lua_libraries.h"
#include "lua_host/state/lua_state.h"
#include "lua_widgets/lua_platform_gui_extensions.h"
#include "lua_widgets/tree_view/tree_view.h"
#include "platform/luaintf/LuaIntf.h"
#include "resources/data_files/font_factory.h"

namespace
{

namespace fs = std::filesystem;

/** A data folder whose My Patches holds what `make` puts there; removed at the end. */
class DataHome
{
public:
    template <class Make>
    explicit DataHome(Make&& make) : root(fs::temp_directory_path() / ("kx4_browser_bench_" + std::to_string(getpid())))
    {
        fs::create_directories(patches());
        make(root, patches());
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~DataHome()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path patches() const { return root / "Orrexa" / "Voltarium KX-4" / "Patches"; }

    fs::path root;
};

void TwentyThousandFoldersByALink(const fs::path& root, const fs::path& patches)
{
    for (int i = 0; i < 20000; ++i)
        fs::create_directories(root / "Big" / ("Folder " + std::to_string(i)));
    fs::create_directory_symlink(root / "Big", patches / "Big");
    for (const char* name : {"Lead.llon", "Pad.llon", "Drone.llon"})
        std::ofstream(patches / name) << "{}\n";
}

fs::path ThreeHundredDeep(const fs::path& patches)
{
    fs::path folder = patches / "Deep";
    for (int level = 1; level <= 300; ++level)
        folder /= "L" + std::to_string(level);
    fs::create_directories(folder);
    std::ofstream(folder / "Deepest.llon") << "{}\n";
    return folder / "Deepest.llon";
}

/** An editor's Lua state with the product's browser over a list of its own, as the editor makes it. */
class Browser
{
public:
    Browser()
    {
        FontFactory::SetFontPath(juce::File(VOLTARIUM_DATA_DIR).getChildFile("Fonts").getFullPathName());
        lock = orx::MutexNew();
        L = NewTaggedLuaState(nullptr, lock);
        OpenLuaLibraries(L);
        orx::RegisterLuaPlatformGUIExtensions(L, "platformGUI");
        const char* scripts = std::getenv("KX4_BROWSER_SCRIPTS");
        Run("package.path = '" + std::string(scripts != nullptr ? scripts : VOLTARIUM_PRODUCT_SCRIPTS) +
            "/?.lua;' .. package.path\n"
            "callbacks = { getDataPath = function(name) return '/factory/' .. name end }\n"
            "synth = {}\n"
            "io.stdout = { write = function() end }\n"
            "folders = require 'patch_folders'\n"
            "browser = require('patch_browser').new()\n"
            "browser.view = platformGUI.VoltariumTreeView({})\n"
            "browser.view:SetTreeViewCallback(function(...) browser:treeEvent(...) end)\n"
            "tv = browser.view\n");
        lua_getglobal(L, "tv");
        view.reset(dynamic_cast<orx::TreeView*>(LuaIntf::get<juce::Component*>(L, -1)));
        lua_settop(L, 0);
        view->setBounds(0, 0, 396, 388);
    }
    ~Browser()
    {
        view.reset();
        CloseLuaState(L);
        orx::MutexDelete(lock);
    }

    void Run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0)
        {
            const std::string error = lua_tostring(L, -1);
            lua_settop(L, 0);
            throw std::runtime_error(error);
        }
        lua_settop(L, 0);
    }

    /** Patch, Open...: the list filled and laid out. */
    void Open(benchmark::State& state)
    {
        try
        {
            Run("browser:fillList(folders.sections())");
            view->recalculateIfNeeded();
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<orx::TreeView> view;
};

/** Open's time over what `make` puts in My Patches; the Lua that `make` returns runs in the editor first. */
template <class Make>
void MeasureOpen(benchmark::State& state, Make&& make)
{
    std::string setup;
    const DataHome data([&](const fs::path& root, const fs::path& patches) { setup = make(root, patches); });
    Browser browser;
    browser.Run(setup);
    for (auto _ : state)
        browser.Open(state);
    state.counters["rows"] = browser.view->getNumRowsInTree();
}

void BM_OpenWithALinkToTwentyThousandFolders(benchmark::State& state)
{
    MeasureOpen(state, [](const fs::path& root, const fs::path& patches) {
        TwentyThousandFoldersByALink(root, patches);
        return std::string();
    });
}
BENCHMARK(BM_OpenWithALinkToTwentyThousandFolders)->Unit(benchmark::kMillisecond);

void BM_OpenWithATreeThreeHundredDeep(benchmark::State& state)
{
    MeasureOpen(state, [](const fs::path&, const fs::path& patches) {
        ThreeHundredDeep(patches);
        return std::string();
    });
}
BENCHMARK(BM_OpenWithATreeThreeHundredDeep)->Unit(benchmark::kMillisecond);

void BM_OpenWithThePatchOpenNowThreeHundredDeep(benchmark::State& state)
{
    MeasureOpen(state, [](const fs::path&, const fs::path& patches) {
        return "require('patch_session').file = '" + ThreeHundredDeep(patches).string() + "'";
    });
}
BENCHMARK(BM_OpenWithThePatchOpenNowThreeHundredDeep)->Unit(benchmark::kMillisecond);

} // namespace
