/*
 * Checks what a component does on its way out: which callbacks it calls and in what order, what it
 * leaves in the registry, and how its address is remembered as deleted. Components on a shared
 * state and those owning their state say goodbye differently. A release asked for through
 * SetPendingRelease is posted to the message loop, and while a script call is still running it
 * waits for that call to unwind.
 */
#include "component_fixture.h"

#include <new>

#include "lua_host/gui/lua_gui_registry.h"

namespace
{

namespace registry = orx::lua_gui_registry;

class LuaComponentDestructionTest : public kx4::testing::LuaComponentFixture
{
protected:
    LuaComponentDestructionTest()
    {
        // The handlers append short names to calls, so one joined string shows both which of them
        // ran and their order. The deletion handler also keeps its argument, to be compared with
        // the component's address afterwards.
        Run(R"(
            local function note(name) return function(c) calls[#calls + 1] = name end end
            callbacks.onComponentDeleted = function(c) calls[#calls + 1] = 'deleted'; deletedRef = c end
            callbacks.kx4CloseModalWindows = note('closeModal')
            callbacks.willCloseGUI = note('willCloseGUI')
            callbacks.willClose = note('willClose')
        )");
    }

    std::string Calls() { return Eval("table.concat(calls, ' ')"); }
};

TEST_F(LuaComponentDestructionTest, MainComponentTellsTheScriptsAndLeavesNoReferenceBehind)
{
    auto main = Make();
    auto other = Make();
    // Kept for lookups after the deletion; it is compared as an address and not dereferenced.
    const void* address = main.get();
    // Lua compares light userdata by address, so mainRef still equals the deletion callback's
    // argument once the object is gone.
    lua_pushlightuserdata(L, main.get());
    lua_setglobal(L, "mainRef");

    // A component that is not the main one reports its own deletion and nothing else; the main
    // entry stays.
    other.reset();
    EXPECT_EQ(Calls(), "deleted");
    EXPECT_EQ(RegistryEntry(registry::kMainComponent, main.get()), "component");

    Run("calls = {}");
    main.reset();
    // Modal windows are closed both before and after willCloseGUI. willClose is missing because
    // this state belongs to the fixture and lives on.
    EXPECT_EQ(Calls(), "deleted closeModal willCloseGUI closeModal");
    EXPECT_EQ(Eval("deletedRef == mainRef"), "true");
    // The entries become null pointers rather than nil.
    EXPECT_EQ(RegistryEntry(registry::kMainComponent, nullptr), "null");
    EXPECT_EQ(RegistryEntry(registry::kCurrentComponent, nullptr), "null");
    EXPECT_EQ(orx::LuaComponent::FromLuaState(L, false), nullptr);
    EXPECT_TRUE(orx::LuaComponent::IsDeletedComponent(address));
    EXPECT_FALSE(orx::LuaComponent::IsLiveComponent(address));
}

TEST_F(LuaComponentDestructionTest, ANewComponentAtADeletedAddressIsLiveAgain)
{
    // Fixed storage forces two components onto the same address, which the heap would not promise.
    // With placement new, the destructor has to be called by hand.
    alignas(orx::LuaComponent) unsigned char storage[sizeof(orx::LuaComponent)];
    auto* component = new (storage) orx::LuaComponent(nullptr, nullptr, nullptr, 10, 10, 1.0f, L, true, lock);
    EXPECT_TRUE(orx::LuaComponent::IsLiveComponent(storage));
    component->~LuaComponent();
    EXPECT_TRUE(orx::LuaComponent::IsDeletedComponent(storage));
    EXPECT_FALSE(orx::LuaComponent::IsLiveComponent(storage));

    component = new (storage) orx::LuaComponent(nullptr, nullptr, nullptr, 10, 10, 1.0f, L, true, lock);
    EXPECT_FALSE(orx::LuaComponent::IsDeletedComponent(storage));
    EXPECT_TRUE(orx::LuaComponent::IsLiveComponent(storage));
    component->~LuaComponent();
}

// Global because the function registered with Lua is a plain C function and can capture nothing.
int calledWillClose = 0;

// Deleting a component that owns its state calls willClose once. An error there is printed with
// the callback's name in front and does not stop the deletion.
TEST_F(LuaComponentDestructionTest, ComponentWithItsOwnStateCallsWillCloseAndReportsItsError)
{
    struct Case
    {
        const char* script;
        const char* printed;
    };
    const Case cases[] = {
        {"callbacks = { willClose = function() noteWillClose() end }", ""},
        {"callbacks = { willClose = function() noteWillClose(); error('cannot close', 0) end }",
         "Error calling callbacks.willClose: cannot close"},
    };
    for (const auto& c : cases)
    {
        calledWillClose = 0;
        auto dialog =
            std::make_unique<orx::LuaComponent>(nullptr, nullptr, c.script, 100, 100, 1.0f, nullptr, false, nullptr);
        // Registering after construction is soon enough: the start chunk only defines willClose,
        // and the name is looked up when that runs.
        lua_register(dialog->GetLuaState(), "noteWillClose", [](lua_State*) {
            ++calledWillClose;
            return 0;
        });
        testing::internal::CaptureStdout();
        dialog.reset();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(calledWillClose, 1);
    }
}

// The host closes the instance while a script runs a nested message loop: the release waits for the loop.
struct Instance
{
    std::unique_ptr<orx::LuaComponent> editor;
    bool released = false;
    bool editorAliveAfterLoop = false;

    // Has the plain function and argument form that SetPendingRelease takes; the argument is the
    // Instance itself.
    static void Release(void* argument)
    {
        auto* instance = static_cast<Instance*>(argument);
        instance->editor.reset();
        instance->released = true;
    }
};

// Lets the C function and the posted lambda below reach the test's instance, as neither is handed
// it.
Instance* runningInstance = nullptr;

int RunNestedLoop(lua_State*)
{
    // Posted rather than called, so the request arrives from inside the nested loop while
    // mouseDown is still on the stack.
    juce::MessageManager::callAsync([] {
        runningInstance->editor->SetPendingRelease({&Instance::Release, runningInstance});
    });
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // Read straight after the loop, with the script still running: the editor must not have been
    // released by then.
    runningInstance->editorAliveAfterLoop = !runningInstance->released;
    return 0;
}

TEST_F(LuaComponentDestructionTest, ReleaseRequestedUnderANestedLoopWaitsUntilTheLoopHasUnwound)
{
    Instance instance;
    runningInstance = &instance;
    instance.editor = Make();
    const void* address = instance.editor.get();
    lua_register(L, "runNestedLoop", RunNestedLoop);
    Run("callbacks.onMouseDown = function() runNestedLoop() end calls = {}");

    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {},
                                 juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, instance.editor.get(), instance.editor.get(), now, {}, now, 1, false);
    // Returns only after the script and its 50 ms loop are done; the release is still outstanding.
    instance.editor->mouseDown(press);

    EXPECT_TRUE(instance.editorAliveAfterLoop);
    EXPECT_FALSE(instance.released); // posted, not run from inside the event
    ASSERT_TRUE(orx::LuaComponent::IsLiveComponent(address));
    EXPECT_EQ(Calls(), "");

    // A second turn of the message loop delivers the posted release, and the deletion callbacks
    // run then.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(instance.released);
    EXPECT_TRUE(orx::LuaComponent::IsDeletedComponent(address));
    EXPECT_EQ(Calls(), "deleted closeModal willCloseGUI closeModal");
    runningInstance = nullptr;
}

TEST_F(LuaComponentDestructionTest, ReleaseOutsideAnyScriptCallIsPostedAtOnce)
{
    Instance instance;
    instance.editor = Make();
    // No script is running, so nothing has to be waited for, yet the release still goes through
    // the message loop and not through this call.
    instance.editor->SetPendingRelease({&Instance::Release, &instance});
    EXPECT_FALSE(instance.released);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(instance.released);
}

} // namespace
