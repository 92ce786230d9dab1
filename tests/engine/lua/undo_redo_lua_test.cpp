// The UndoRedoManager class from a script: undo and redo of a module added through the API with its id coming
// back, the history lists, the bracket's labels, and the stack listener (set, kept, removed, failing).

#include <memory>
#include <string>
#include <thread>

#include "engine/lua/lua_api_fixture.h"
#include "engine/lua/undo_redo_manager_lua.h"
#include "platform/luaintf/LuaIntf.h"

namespace EngineLuaTest
{

namespace
{

/** A manager whose snapshots are numbered values; it counts the snapshots applied. */
class CountingManager : public Voltarium::UndoRedoManager
{
public:
    int applied = 0;

protected:
    Snapshot GetFullPatch() override { return std::make_shared<orx::Llon>(static_cast<double>(++_taken)); }
    void SetFullPatch(Snapshot) override { ++applied; }

private:
    int _taken = 0;
};

/** The Lua class over a manager of the test's own, published as the global `m`. */
class UndoClassTest : public LuaApiTest
{
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        LuaIntf::push(L, static_cast<Voltarium::UndoRedoManager*>(&manager));
        lua_setglobal(L, "m");
    }

    CountingManager manager;
};

} // namespace

TEST_F(LuaApiTest, UndoAndRedoOfAnAddedModuleBringBackItsId)
{
    ASSERT_EQ(Run("assert(select(1, voltariumSynth.getRunningDocument():CreateNewModule('LFO')))"), "");
    ASSERT_EQ(ModulesOfType("LFO").size(), 1u);
    const std::uint32_t id = Running().GetIdForModule(ModulesOfType("LFO").front());
    ASSERT_NE(id, 0u);
    Voltarium::Document* before = &Running();

    ASSERT_EQ(Run("local m = voltariumSynth.undoRedoManager\n"
                  "return m:UndoNeedsToStopAudio(), m:Undo(), m:HasUndoItems(), m:HasRedoItems(),\n"
                  "       table.concat(m:GetRedoItemList(), ',')"),
              "");
    EXPECT_TRUE(lua_toboolean(L, 1));
    EXPECT_STREQ(lua_tostring(L, 2), "");
    EXPECT_FALSE(lua_toboolean(L, 3));
    EXPECT_TRUE(lua_toboolean(L, 4));
    EXPECT_STREQ(lua_tostring(L, 5), "Add LFO");
    EXPECT_NE(&Running(), before);
    EXPECT_TRUE(ModulesOfType("LFO").empty());

    ASSERT_EQ(Run("local m = voltariumSynth.undoRedoManager\n"
                  "return m:RedoNeedsToStopAudio(), m:Redo(), m:HasRedoItems(),\n"
                  "       table.concat(m:GetUndoItemList(), ','), m:RedoNeedsToStopAudio()"),
              "");
    EXPECT_TRUE(lua_toboolean(L, 1));
    EXPECT_FALSE(lua_toboolean(L, 3));
    EXPECT_STREQ(lua_tostring(L, 4), "Add LFO");
    EXPECT_FALSE(lua_toboolean(L, 5));
    ASSERT_EQ(ModulesOfType("LFO").size(), 1u);
    EXPECT_EQ(Running().GetIdForModule(ModulesOfType("LFO").front()), id);
    // The script's document is the new running one.
    ASSERT_EQ(Run("return voltariumSynth.getRunningDocument()"), "");
    EXPECT_EQ(LuaIntf::get<Voltarium::Document*>(L, 1), &Running());
}

TEST_F(UndoClassTest, BracketLabelsContextsAndClearing)
{
    ASSERT_EQ(Run("m:BeginFullPatchCommand('Move Knob'); m:FinalizeFullPatchCommand()\n"
                  "m:BeginFullPatchCommand(); m:FinalizeFullPatchCommand(nil, nil)\n"
                  "m:BeginFullPatchCommand('First'); m:FinalizeFullPatchCommand('Second', 'ctx')\n"
                  "return table.concat(m:GetUndoItemList(), ','), m:Undo(), table.concat(m:GetUndoItemList(), ','),\n"
                  "       #m:GetRedoItemList()"),
              "");
    EXPECT_STREQ(lua_tostring(L, 1), "Move Knob,Unknown Command,Second");
    EXPECT_STREQ(lua_tostring(L, 2), "ctx");
    EXPECT_STREQ(lua_tostring(L, 3), "Move Knob,Unknown Command");
    EXPECT_EQ(lua_tointeger(L, 4), 1);

    // A cancelled bracket records nothing; an empty stack answers "" with the manager's message.
    testing::internal::CaptureStderr();
    ASSERT_EQ(
        Run("m:BeginFullPatchCommand('x'); m:CancelFullPatchCommand(); m:FinalizeFullPatchCommand()\n"
            "m:ClearUndoStack()\n"
            "return m:HasUndoItems(), m:HasRedoItems(), #m:GetUndoItemList(), m:Undo(), m:UndoNeedsToStopAudio()"),
        "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "UndoRedoManager::FinalizeFullPatchCommand: called without matching BeginFullPatchCommand\n"
              "UndoRedoManager::Undo: called with empty undo stack\n");
    EXPECT_FALSE(lua_toboolean(L, 1));
    EXPECT_FALSE(lua_toboolean(L, 2));
    EXPECT_EQ(lua_tointeger(L, 3), 0);
    EXPECT_STREQ(lua_tostring(L, 4), "");
    EXPECT_FALSE(lua_toboolean(L, 5));
}

TEST_F(UndoClassTest, TheStackListenerIsSetKeptAndRemoved)
{
    ASSERT_EQ(Run("calls = 0\n"
                  "m:SetUndoRedoStackListener(function() calls = calls + 1 end)\n"
                  "m:BeginFullPatchCommand('a'); m:FinalizeFullPatchCommand()\n" // first record: told
                  "m:BeginFullPatchCommand('b'); m:FinalizeFullPatchCommand()\n" // second: not told
                  "return calls"),
              "");
    EXPECT_EQ(lua_tointeger(L, 1), 1);

    // A number is refused and the function stays.
    EXPECT_NE(Run("m:SetUndoRedoStackListener(5)"), "");
    EXPECT_EQ(Run("m:Undo(); return calls"), ""); // the redo stack was empty: told
    EXPECT_EQ(lua_tointeger(L, 1), 2);

    // nil (or nothing) removes it.
    EXPECT_EQ(Run("m:SetUndoRedoStackListener(nil); m:Undo(); m:SetUndoRedoStackListener(); m:Redo(); return calls"),
              "");
    EXPECT_EQ(lua_tointeger(L, 1), 2);
}

TEST_F(UndoClassTest, AFailingListenerIsAnErrorOfTheCallingScript)
{
    ASSERT_EQ(Run("m:BeginFullPatchCommand('a'); m:FinalizeFullPatchCommand()\n"
                  "m:SetUndoRedoStackListener(function() error('listener broke') end)"),
              "");
    const std::string error = Run("m:Undo()");
    EXPECT_NE(error.find("listener broke"), std::string::npos) << error;
    EXPECT_NE(error.find("stack traceback"), std::string::npos) << error;
    // The command moved to the redo stack before the listener was told; its undo was not performed.
    EXPECT_EQ(manager.applied, 0);
    EXPECT_EQ(Eval("m:HasRedoItems()"), "true");
    EXPECT_EQ(Eval("m:HasUndoItems()"), "false");
}

TEST_F(UndoClassTest, TheListenerHoldsTheLuaLockDuringItsCall)
{
    // The listener is called from a thread that does not hold the lock: it takes it for the call.
    bool heldDuringCall = false;
    lua_pushlightuserdata(L, &heldDuringCall);
    lua_pushlightuserdata(L, lock);
    lua_pushcclosure(
        L,
        [](lua_State* state) -> int {
            auto* held = static_cast<bool*>(lua_touserdata(state, lua_upvalueindex(1)));
            auto* mutex = static_cast<orx::MutexHandle>(lua_touserdata(state, lua_upvalueindex(2)));
            bool free = false;
            std::thread probe([&] {
                free = orx::MutexTryLock(mutex);
                if (free)
                    orx::MutexUnlock(mutex);
            });
            probe.join();
            *held = !free;
            return 0;
        },
        2);
    lua_setglobal(L, "probe");
    ASSERT_EQ(Run("m:SetUndoRedoStackListener(probe)"), "");
    manager.BeginFullPatchCommand("a");
    manager.FinalizeFullPatchCommand("", "");
    EXPECT_TRUE(heldDuringCall);
}

} // namespace EngineLuaTest
