/*
 * Checks what constructing a component does to a Lua state, and what it takes from its arguments
 * or asks of the scripts. The first component on a state sets it up, while later ones find it
 * initialised and only announce themselves. A component given no state makes its own, together
 * with a lock. Hooks for the standalone program and for editor extensions sit in process-wide
 * slots, so the tests that fill them also empty them again.
 */
#include "component_fixture.h"

#include "lua_host/gui/component/editor_extensions.h"
#include "lua_host/gui/lua_gui_registry.h"
#include "lua_host/gui/standalone_interface.h"

namespace
{

namespace registry = orx::lua_gui_registry;

class LuaComponentConstructionTest : public kx4::testing::LuaComponentFixture
{};

TEST_F(LuaComponentConstructionTest, FirstComponentOfAStateBecomesItsMainComponentAndAnnouncesItself)
{
    // Has to be in place before Make, since the callback runs during construction.
    Run("function callbacks.onComponentCreated(c) calls[#calls + 1] = c end");
    auto first = Make();

    EXPECT_EQ(Eval("debug.getregistry().LuaComponentInitialized"), "true");
    EXPECT_EQ(RegistryEntry(registry::kMainComponent, first.get()), "component");
    EXPECT_EQ(RegistryEntry(registry::kCurrentComponent, first.get()), "component");
    EXPECT_TRUE(first->isTimerRunning());
    EXPECT_TRUE(static_cast<bool>(first->getProperties()["orx_is_lua_component"]));
    EXPECT_EQ(orx::LuaComponent::FromLuaState(L, false), first.get());
    EXPECT_EQ(Eval("#calls"), "1");
    EXPECT_EQ(orx::LuaGetLock(L), lock);

    // A second component on the initialised state registers nothing and runs no timer; raw ones the same.
    auto second = Make();
    // Raw and of zero size, yet still announced: the count below reaches 3 with this one.
    auto raw = Make(0, 0, 1.0f, nullptr, true);
    EXPECT_EQ(RegistryEntry(registry::kMainComponent, first.get()), "component");
    EXPECT_EQ(RegistryEntry(registry::kCurrentComponent, first.get()), "component");
    EXPECT_FALSE(second->isTimerRunning());
    EXPECT_FALSE(raw->isTimerRunning());
    EXPECT_EQ(Eval("#calls"), "3");
    EXPECT_EQ(Eval("calls[2] ~= calls[1] and calls[3] ~= calls[2]"), "true");
}

// Notes each state it is told about; the audio and MIDI setup call is stubbed because the base
// demands it.
struct StandaloneProgram : orx::StandaloneInterface::Standalone
{
    void OpenAudioAndMidiSetup() override {}
    void LuaStateCreated(lua_State* L) override { states.push_back(L); }
    std::vector<lua_State*> states;
};

TEST_F(LuaComponentConstructionTest, StandaloneProgramHearsOfEachStateSetUpForTheEditor)
{
    StandaloneProgram program;
    // The slot points to a local object, so it is reset before the test returns and program goes
    // away.
    orx::StandaloneInterface::Slot() = &program;
    Run("plugInFormat = 'AU'");
    auto first = Make();
    auto second = Make();
    orx::StandaloneInterface::Slot() = nullptr;
    // One entry for two components: the second finds the state already set up and does not report
    // it again.
    EXPECT_EQ(program.states, std::vector<lua_State*>{L});
    EXPECT_TRUE(orx::LuaComponent::IsAUHostFormat());
}

// What the registrar saw: the states it ran on, and whether platformGUI was there already each time.
std::vector<lua_State*> extendedStates;
// Filled in step with extendedStates, so equal indices belong to the same call. Both are globals
// because a plain function pointer carries no test object, and the test clears them first.
std::vector<bool> platformGUIReady;

// Runs in the middle of a state's setup, so it pops what it pushed and leaves the stack as it was.
void RecordExtension(lua_State* L)
{
    extendedStates.push_back(L);
    lua_getglobal(L, "platformGUI");
    platformGUIReady.push_back(lua_istable(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaComponentConstructionTest, ExtensionsJoinEachStateOnceAfterThePlatformGUILibrary)
{
    extendedStates.clear();
    platformGUIReady.clear();
    orx::EditorExtensions::Slot() = &RecordExtension;
    auto first = Make();
    auto second = Make();
    // A dialog's component makes a state of its own, which gets the extensions as well.
    auto ownState = std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, 100, 100, 1.0f, nullptr, false,
                                                        nullptr);
    orx::EditorExtensions::Slot() = nullptr;

    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(extendedStates.size(), 2u);
    EXPECT_EQ(extendedStates[0], L);
    EXPECT_EQ(extendedStates[1], ownState->GetLuaState());
    EXPECT_EQ(platformGUIReady, (std::vector<bool>{true, true}));
}

// Each case builds one component and compares its logical size and scale. One zero dimension is
// enough to have the scripts asked for both: a call with 300 by 0 ends up 500 by 400, and the 300
// is dropped. With 0 and 600 returned, the width stays at its default of 200 and only the height
// is taken; the returned scale of -1 gives 1, not the 2 that was passed.
TEST_F(LuaComponentConstructionTest, AskedSizeAndScaleOnlyWhenASizeIsZero)
{
    struct Case
    {
        const char* scripts;
        int width, height;
        float scale;
        float expectedWidth, expectedHeight, expectedScale;
    };
    const Case cases[] = {
        // Given sizes: the scripts are not asked.
        {"function callbacks.getInitialWindowSize() return 900, 700 end "
         "function callbacks.getScaleFactor() return 3 end",
         640, 480, 1.5f, 640, 480, 1.5f},
        // Values ≤ 0 keep the default; a scale ≤ 0 gives 1.
        {"function callbacks.getInitialWindowSize() return 0, 600 end "
         "function callbacks.getScaleFactor() return -1 end",
         0, 0, 2.0f, 200, 600, 1.0f},
        {"function callbacks.getInitialWindowSize() return 500, 400 end "
         "function callbacks.getScaleFactor() return 1.25 end",
         300, 0, 1.0f, 500, 400, 1.25f},
        // No size function: no scale function either.
        {"function callbacks.getScaleFactor() return 2 end", 0, 0, 1.0f, 200, 200, 1.0f},
        // A failing size function: the scale function is not asked.
        {"function callbacks.getInitialWindowSize() error('no size') end "
         "function callbacks.getScaleFactor() return 2 end",
         0, 0, 1.0f, 200, 200, 1.0f},
    };
    for (const auto& c : cases)
    {
        // A fresh callbacks table keeps the functions of the case before from answering in this
        // one.
        Run(std::string("callbacks = {} ") + c.scripts);
        auto component = Make(c.width, c.height, c.scale);
        SCOPED_TRACE(c.scripts);
        EXPECT_EQ(component->GetLogicalWidth(), c.expectedWidth);
        EXPECT_EQ(component->GetLogicalHeight(), c.expectedHeight);
        // The component's own width stays unscaled; the scale sits in its transform. The first
        // case is 640 wide at scale 1.5, not 960.
        EXPECT_EQ(component->getWidth(), static_cast<int>(c.expectedWidth));
        EXPECT_EQ(component->GetScaleFactor(), c.expectedScale);
        EXPECT_EQ(component->getTransform().mat00, c.expectedScale);
    }
}

TEST_F(LuaComponentConstructionTest, StartChunkRunsAndItsErrorsAreDropped)
{
    // The assignment comes before the error, so its effect shows that the chunk ran up to that
    // point. The empty stack shows that the error message was removed.
    auto component = Make(300, 200, 1.0f, "started = true; error('boom')");
    EXPECT_EQ(Eval("started"), "true");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaComponentConstructionTest, ComponentWithoutAStateMakesAndClosesItsOwnStateAndLock)
{
    orx::HostText text;
    text.Set("HOST_NAME", "a host");
    testing::internal::CaptureStderr();
    // A lock without a state is a mismatch: it is reported on stderr and the component goes on
    // with a lock of its own, as the checks below show.
    auto dialog = std::make_unique<orx::LuaComponent>(nullptr, &text, "callbacks = { onTimer = function() end }", 100,
                                                      100, 1.0f, nullptr, false, lock);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: LuaComponent created with no external Lua state, but a Lua lock was provided.\n");

    lua_State* own = dialog->GetLuaState();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, L);
    EXPECT_TRUE(dialog->OwnsLuaState());
    EXPECT_NE(dialog->GetLuaLock(), lock);
    EXPECT_EQ(orx::LuaGetLock(own), dialog->GetLuaLock());
    EXPECT_EQ(dialog->GetHostText().globals.size(), 1u);
    // The host text is set as a global in the new state under its own name.
    lua_getglobal(own, "HOST_NAME");
    EXPECT_STREQ(lua_tostring(own, -1), "a host");
    lua_pop(own, 1);
    // Passing true raises a Lua error when no component is found. That is fine here outside a
    // protected call only because the component exists.
    EXPECT_EQ(orx::LuaComponent::FromLuaState(own, true), dialog.get());
    EXPECT_TRUE(dialog->isTimerRunning());
}

TEST_F(LuaComponentConstructionTest, ExternalStateWithoutAnyLockIsReported)
{
    // A state made without a lock, so neither the argument nor the state can supply one. The
    // component is still built, with a null lock.
    lua_State* bare = NewTaggedLuaState(nullptr, nullptr);
    OpenLuaLibraries(bare);
    testing::internal::CaptureStderr();
    {
        // Scoped so that the component is destroyed before its state is closed below.
        orx::LuaComponent component(nullptr, nullptr, nullptr, 100, 100, 1.0f, bare, false, nullptr);
        EXPECT_EQ(component.GetLuaLock(), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: LuaComponent created with an external Lua state, but no lock was provided.\n");
    CloseLuaState(bare);
}

TEST_F(LuaComponentConstructionTest, FromLuaStateWithoutAComponent)
{
    EXPECT_EQ(orx::LuaComponent::FromLuaState(L, false), nullptr);
    // The raising form is called from a C function under lua_pcall, which catches the error and
    // leaves its message on the stack. Outside a protected call the same error would reach Lua's
    // panic handler.
    lua_pushcfunction(L, [](lua_State* state) {
        orx::LuaComponent::FromLuaState(state, true);
        return 0;
    });
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "No GUI is associated to this Lua state.");
    lua_pop(L, 1);
}

} // namespace
