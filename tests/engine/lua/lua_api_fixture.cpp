/*
 * Gives each test a fresh engine bound into a fresh Lua state, plus helpers that run script text
 * and read back the results. JUCE, the X error handler and the data folders are set up once per
 * suite. Each test then builds lock, state, GUI classes and engine in that order, and stops the
 * engine before closing the state and deleting the lock. Run leaves results on the stack until the
 * next Run, and Eval goes through Run too, so results must be read before either is called again.
 */
#include "engine/lua/lua_api_fixture.h"

#include "engine/lua/undo_redo_manager_lua.h"
#include "engine/support/build_data_folders.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack_system.h"
#include "lua_host/state/lua_state.h"
#include "platform/luaintf/LuaIntf.h"
#include "support/x_errors.h"

namespace EngineLuaTest
{

namespace
{

/** An image's size as drawers take it: pixels times its "scaling" property. */
double LogicalSize(const juce::Image& image, int pixels)
{
    // An image of 200 pixels with scaling 0.5 measures 100. A missing property counts as 1, and so
    // does 0, which would otherwise make every size 0.
    const double scaling = image.getProperties()->getWithDefault("scaling", 1.0);
    return pixels * (scaling == 0.0 ? 1.0 : scaling);
}

void BindGuiClasses(lua_State* L)
{
    // The class names given here are the ones that appear in argument errors, such as "expect
    // Component". Viewport names Component as its base, so the functions above work on it as well.
    LuaIntf::LuaBinding(L)
        .beginModule("platformGUI")
        .beginClass<juce::Component>("Component")
        .addFunction("getWidth", &juce::Component::getWidth)
        .addFunction("getNumChildComponents", &juce::Component::getNumChildComponents)
        .addFunction("setVisible", &juce::Component::setVisible)
        .endClass()
        .beginClass<juce::Viewport, juce::Component>("Viewport")
        .endClass()
        .beginClass<juce::Image>("PlatformImage")
        .addProperty("Width", [](const juce::Image& image) { return LogicalSize(image, image.getWidth()); })
        .addProperty("Height", [](const juce::Image& image) { return LogicalSize(image, image.getHeight()); })
        .addFunction("clear", [](juce::Image& image) { image.clear(image.getBounds()); })
        .endClass()
        .endModule();
}

} // namespace

juce::ScopedJuceInitialiser_GUI* LuaApiTest::gui = nullptr;

void LuaApiTest::SetUpTestSuite()
{
    gui = new juce::ScopedJuceInitialiser_GUI();
    // A panel being dragged in shows its picture in a window of its own.
    kx4::testing::IgnoreXErrors();
    EngineTest::UseBuildDataFolders();
}

void LuaApiTest::TearDownTestSuite()
{
    delete gui;
    gui = nullptr;
}

void LuaApiTest::SetUp()
{
    lock = orx::MutexNew();
    L = NewTaggedLuaState(nullptr, lock);
    luaL_openlibs(L);
    BindGuiClasses(L);
    testing::internal::CaptureStderr();
    synth.Initialize(44100.0f);
    ASSERT_EQ(synth.SpecialRequest(10, L, nullptr), 1);
    Voltarium::LuaBindUndoRedo(L);
    testing::internal::GetCapturedStderr();
}

void LuaApiTest::TearDown()
{
    synth.Terminate();
    CloseLuaState(L);
    orx::MutexDelete(lock);
}

std::string LuaApiTest::Run(const std::string& code)
{
    lua_settop(L, 0);
    // The "=" makes Lua use the rest of the chunk name as it stands, giving "t:1: ...". If loading
    // fails, the call is skipped, and either way the message is on top of the stack.
    if (luaL_loadbuffer(L, code.data(), code.size(), "=t") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
    {
        std::string error = lua_tostring(L, -1);
        lua_settop(L, 0);
        return error;
    }
    return {};
}

std::string LuaApiTest::Eval(const std::string& expression)
{
    // An expression that raises an error comes back as "error: ..." text, so a comparison fails
    // with the reason visible.
    const std::string error = Run("return tostring(" + expression + ")");
    if (!error.empty())
        return "error: " + error;
    return lua_tostring(L, 1);
}

Voltarium::Document& LuaApiTest::Running()
{
    Voltarium::Document* document = synth.GetRunningDocument();
    // GoogleTest's ASSERT macros need a function returning void, so a missing document ends the
    // process here instead of being dereferenced.
    if (document == nullptr)
        std::abort();
    return *document;
}

std::string LuaApiTest::PatchText()
{
    std::string text;
    synth.SpecialRequest(2300, nullptr, &text);
    return text;
}

void LuaApiTest::Settle()
{
    constexpr std::uint64_t kFrames = 256;
    float left[kFrames] = {};
    float right[kFrames] = {};
    float* outputs[] = {left, right};
    // Four calls of 256 frames process 1024 frames. The release comes afterwards, since modules
    // can be freed only once the audio side has let go of them.
    for (int call = 0; call < 4; ++call)
        synth.Process(nullptr, nullptr, nullptr, outputs, kFrames, 0, 2, nullptr);
    Running().GetSynthState().ReleaseUnusedModules();
}

std::vector<Voltarium::Module*> LuaApiTest::ModulesOfType(const std::string& type)
{
    std::vector<Voltarium::Module*> modules;
    VoltariumGUI::RackSystem& rack = Running().GetRackSystem();
    // Rows are walked from 0 upwards, so the result is ordered by row and then by the order within
    // it. Panels without a module are skipped.
    for (std::size_t row = 0; row < rack.GetNumRacks(); ++row)
        for (VoltariumGUI::ModuleGUI* panel : rack.GetModulesInRack(row))
            if (panel->GetModule() != nullptr && panel->GetModule()->GetTypeName() == type)
                modules.push_back(panel->GetModule());
    return modules;
}

} // namespace EngineLuaTest
