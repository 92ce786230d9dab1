// What the engine publishes into a Lua state: binding once, the argument checks of every function with their
// exact texts, lists as arrays, nil for absent objects, and the engine state the functions reach.

#include <string>
#include <vector>

#include "core/module_factory.h"
#include "engine/lua/lua_api_fixture.h"
#include "engine/synth.h"
#include "gui/rack/rack_system.h"
#include "platform/luaintf/LuaIntf.h"

namespace EngineLuaTest
{

namespace
{

// One row of the table in the next test: a chunk that has to fail and the message it has to fail
// with. Each chunk stays on one line, because the expected text is completed with the position
// "t:1: ".
struct ArgumentCase
{
    const char* code;
    const char* error; ///< after the chunk position "t:1: "
};

} // namespace

TEST_F(LuaApiTest, BindsOncePerStateAndTheFlagIsTrue)
{
    // Both halves matter: the type shows a real boolean, and the value shows that it is set. An
    // unset global would answer "nil nil".
    EXPECT_EQ(
        Eval("type(__voltarium_lua_bindings_initialized) .. ' ' .. tostring(__voltarium_lua_bindings_initialized)"),
        "boolean true");

    // A second engine handing over the same state binds nothing: the functions keep the first engine.
    Voltarium::Synth other;
    // GoogleTest allows one stderr capture at a time, so each capture has to be fetched before the
    // next one starts.
    testing::internal::CaptureStderr();
    other.Initialize(44100.0f);
    // The request answers 1 here too, although the state is already bound. The return value
    // therefore cannot tell a fresh binding from a skipped one; the pointers compared below do.
    EXPECT_EQ(other.SpecialRequest(10, L, nullptr), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Run("return voltariumSynth.undoRedoManager, voltariumSynth.getRunningDocument()"), "");
    // Run empties the stack first, so the two results sit at 1 and 2. The engine is cast to its
    // base class because a base pointer may differ in address from the object's own pointer.
    EXPECT_EQ(LuaIntf::get<Voltarium::UndoRedoManager*>(L, 1), static_cast<Voltarium::UndoRedoManager*>(&synth));
    EXPECT_EQ(LuaIntf::get<Voltarium::Document*>(L, 2), synth.GetRunningDocument());
    other.Terminate();
}

// Each chunk runs through Run, which hands back the error text instead of throwing, so one pass
// over the table can compare whole messages.
TEST_F(LuaApiTest, WrongArgumentsRaiseTheBindingTexts)
{
    // Calls with a dot pass no self, so "d.Serialize()" fails on self before any argument is
    // looked at. With a colon, self is not counted: in d:CreateNewModule('LFO', 'left') the type
    // is argument 1 and 'left' is argument 2. The two setGlobalMidiSettings rows expect a text of
    // another form, without an argument number.
    const ArgumentCase cases[] = {
        {"voltariumSynth.setRackContainerComponent()",
         "bad argument #1 to 'setRackContainerComponent' (expect userdata, got no value)"},
        {"voltariumSynth.setRackContainerComponent(nil)",
         "bad argument #1 to 'setRackContainerComponent' (expect userdata, got nil)"},
        {"voltariumSynth.setRackContainerComponent(voltariumSynth.undoRedoManager)",
         "bad argument #1 to 'setRackContainerComponent' (expect Component, got UndoRedoManager)"},
        {"voltariumSynth.getSpecialModuleGUI()",
         "bad argument #1 to 'getSpecialModuleGUI' (string expected, got no value)"},
        {"voltariumSynth.getSpecialModuleGUI({})",
         "bad argument #1 to 'getSpecialModuleGUI' (string expected, got table)"},
        {"voltariumSynth.setGlobalMidiSettings()", "LoadGlobalMidiSettings: expected table"},
        {"voltariumSynth.setGlobalMidiSettings(3)", "LoadGlobalMidiSettings: expected table"},
        {"voltariumSynth.undoRedoManager = 1", "property 'undoRedoManager' is read-only"},
        {"voltariumSynth.moduleFactory.getTypeNamesForCategory()",
         "bad argument #1 to 'getTypeNamesForCategory' (string expected, got no value)"},
        {"voltariumSynth.moduleFactory.getTypeNamesForCollection(false)",
         "bad argument #1 to 'getTypeNamesForCollection' (string expected, got boolean)"},
        {"voltariumSynth.moduleFactory.getNiceNameForTypeName(nil)",
         "bad argument #1 to 'getNiceNameForTypeName' (string expected, got nil)"},
        {"voltariumSynth.moduleFactory.getImageForTypeName({})",
         "bad argument #1 to 'getImageForTypeName' (string expected, got table)"},
        {"local d = voltariumSynth.getRunningDocument(); d.Serialize()",
         "calling 'Serialize' on bad self (expect userdata, got no value)"},
        {"local d = voltariumSynth.getRunningDocument(); d.CheckIfControlChanged(voltariumSynth.undoRedoManager)",
         "calling 'CheckIfControlChanged' on bad self (expect VoltariumDocument, got UndoRedoManager)"},
        {"local d = voltariumSynth.getRunningDocument(); d:CreateNewModule()",
         "bad argument #1 to 'CreateNewModule' (string expected, got no value)"},
        {"local d = voltariumSynth.getRunningDocument(); d:CreateNewModule('LFO', 'left')",
         "bad argument #2 to 'CreateNewModule' (number expected, got string)"},
        {"local m = voltariumSynth.undoRedoManager; m.Undo()",
         "calling 'Undo' on bad self (expect userdata, got no value)"},
        {"local m = voltariumSynth.undoRedoManager; m.HasRedoItems(voltariumSynth.getRunningDocument())",
         "calling 'HasRedoItems' on bad self (expect UndoRedoManager, got VoltariumDocument)"},
        {"local m = voltariumSynth.undoRedoManager; m:BeginFullPatchCommand({})",
         "bad argument #1 to 'BeginFullPatchCommand' (string expected, got table)"},
        {"local m = voltariumSynth.undoRedoManager; m:FinalizeFullPatchCommand('a', {})",
         "bad argument #2 to 'FinalizeFullPatchCommand' (string expected, got table)"},
        {"local m = voltariumSynth.undoRedoManager; m:SetUndoRedoStackListener(5)",
         "bad argument #1 to 'SetUndoRedoStackListener' (function expected, got number)"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // code tells which row failed.
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(Run(c.code), std::string("t:1: ") + c.error) << c.code;
}

TEST_F(LuaApiTest, TheUndoClassHasNoConstructor)
{
    // Only the fact of an error is checked, not its wording. Calling a missing global would fail
    // as well, so the next line makes sure that the class table is really there.
    EXPECT_NE(Run("UndoRedoManager()"), "");
    EXPECT_EQ(Eval("type(UndoRedoManager)"), "table");
}

TEST_F(LuaApiTest, ListsAreArraysInRegistrationOrder)
{
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    // The factory's own answer serves as the reference, so filters added later do not break the
    // test. The list must not be empty, since front() is called on it below.
    const std::vector<std::string> filters = factory.GetTypeNamesForCategory("Filters");
    ASSERT_FALSE(filters.empty());

    // Four results come back: the length, the entry at 0, the entry at 1 and the joined names. A
    // list filled from 0 instead of 1 would show up in the second and third, and ipairs would miss
    // its first name.
    ASSERT_EQ(Run("local f = voltariumSynth.moduleFactory.getTypeNamesForCategory('Filters')\n"
                  "local out = {}\n"
                  "for i, v in ipairs(f) do out[#out + 1] = v end\n"
                  "return #f, f[0], f[1], table.concat(out, ',')"),
              "");
    EXPECT_EQ(lua_tointeger(L, 1), static_cast<lua_Integer>(filters.size()));
    EXPECT_TRUE(lua_isnil(L, 2));
    EXPECT_EQ(std::string(lua_tostring(L, 3)), filters.front());
    // The separator is left out while the text is still empty: "A" and then "B" give "A,B", the
    // same form that table.concat produces.
    std::string joined;
    for (const std::string& name : filters)
        joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(std::string(lua_tostring(L, 4)), joined);

    // Categories and collections: the listed ones only, never those beginning with "_".
    ASSERT_EQ(Run("local seen = {}\n"
                  "for _, c in ipairs(voltariumSynth.moduleFactory.getCategories()) do seen[c] = true end\n"
                  "for _, c in ipairs(voltariumSynth.moduleFactory.getCollections()) do seen[c] = true end\n"
                  "return seen['_SPECIAL_'] == nil and seen['_INTERNAL_'] == nil, seen['Filters'], seen['Voltarium'],\n"
                  "       #voltariumSynth.moduleFactory.getCategories()"),
              "");
    // A name that was not listed comes back as nil, which lua_toboolean reads as false, so results
    // 2 and 3 fail if their name is missing.
    EXPECT_TRUE(lua_toboolean(L, 1));
    EXPECT_TRUE(lua_toboolean(L, 2));
    EXPECT_TRUE(lua_toboolean(L, 3));
    EXPECT_EQ(lua_tointeger(L, 4), static_cast<lua_Integer>(factory.GetCategories().size()));

    // An unknown name is an empty table, and looking it up lists nothing new.
    testing::internal::CaptureStderr();
    // The length operator raises an error on nil, and Eval would then answer "error: ...". A plain
    // "0" therefore proves that an empty table came back.
    EXPECT_EQ(Eval("#voltariumSynth.moduleFactory.getTypeNamesForCategory('No Such Category')"), "0");
    EXPECT_EQ(Eval("type(voltariumSynth.moduleFactory.getTypeNamesForCollection('No Such Collection'))"), "table");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Eval("#voltariumSynth.moduleFactory.getCategories()"), std::to_string(factory.GetCategories().size()));
}

TEST_F(LuaApiTest, NiceNamesAreTheDisplayNames)
{
    EXPECT_EQ(Eval("voltariumSynth.moduleFactory.getNiceNameForTypeName('StereoUtil')"), "Stereo Util");
    testing::internal::CaptureStderr();
    // An unknown type is no Lua error: the script gets an empty string and the diagnostic goes to
    // stderr. The text is compared whole, including its line end.
    EXPECT_EQ(Eval("voltariumSynth.moduleFactory.getNiceNameForTypeName('NoSuchType')"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GetNiceNameForTypeName: module type NoSuchType does not exist.\n");
}

TEST_F(LuaApiTest, TheEngineFunctionsReachTheEngine)
{
    // The undo manager is the engine itself.
    ASSERT_EQ(Run("return voltariumSynth.undoRedoManager"), "");
    // This is the same pointer comparison as in the binding test, here for the engine that the
    // fixture itself bound.
    EXPECT_EQ(LuaIntf::get<Voltarium::UndoRedoManager*>(L, 1), static_cast<Voltarium::UndoRedoManager*>(&synth));

    // The user-parameter loading switch answers the previous setting.
    EXPECT_EQ(Eval("voltariumSynth.setUserParameterLoadingEnabled(false)"), "true");
    // The first call answered true, the starting setting, and switched loading off. The second
    // therefore answers false, which shows that the answer is the old setting and not the new one.
    EXPECT_EQ(Eval("voltariumSynth.setUserParameterLoadingEnabled(false)"), "false");
    EXPECT_FALSE(synth.IsUserParameterLoadingEnabled());
    // Read as a C++ number, 0 would leave loading off. The answer is still the previous false, but
    // the setting is now true, as the next line checks.
    EXPECT_EQ(Eval("voltariumSynth.setUserParameterLoadingEnabled(0)"), "false"); // Lua truth: 0 is true
    EXPECT_TRUE(synth.IsUserParameterLoadingEnabled());

    // The MIDI settings table goes to the engine as it is.
    ASSERT_EQ(Run("voltariumSynth.setGlobalMidiSettings({pitchBendRange = 2, mod1 = 7, mod2 = 11})"), "");
    // The three values differ from one another, so fields that were mixed up on the way would be
    // noticed.
    EXPECT_FLOAT_EQ(synth.GetGlobalMidiSettings().pitchBendRange, 2.0f);
    EXPECT_EQ(synth.GetGlobalMidiSettings().mod1, 7);
    EXPECT_EQ(synth.GetGlobalMidiSettings().mod2, 11);

    // Special panels: a component for a known path, nil for another.
    EXPECT_EQ(Eval("voltariumSynth.getSpecialModuleGUI('Keyboard/Small') ~= nil"),
              synth.getSpecialModuleGUI("Keyboard/Small") != nullptr ? "true" : "false");
    EXPECT_EQ(Eval("voltariumSynth.getSpecialModuleGUI('No/Such')"), "nil");
    // The width is compared only if the engine has this panel. The call also shows that the
    // returned object can be used as a Component from a script.
    if (juce::Component* reverb = synth.getSpecialModuleGUI("Effect/Reverb"))
    {
        EXPECT_EQ(Eval("voltariumSynth.getSpecialModuleGUI('Effect/Reverb'):getWidth()"),
                  std::to_string(reverb->getWidth()));
    }

    // The rack container: the running rack view goes into it.
    juce::Component container;
    // The component goes to Lua by pointer. The address check below proves that the engine
    // receives this very object and not a copy.
    LuaIntf::push(L, &container);
    lua_setglobal(L, "container");
    ASSERT_EQ(Run("voltariumSynth.setRackContainerComponent(container)"), "");
    EXPECT_EQ(synth.GetRackContainerComponent(), &container);
    EXPECT_EQ(Running().GetRackSystem().getParentComponent(), &container);
    // The container is a local that dies at the end of this body, while the engine lives on until
    // TearDown. Taking it back here keeps the engine from holding a pointer to a destroyed
    // component.
    synth.setRackContainerComponent(nullptr);
}

TEST_F(LuaApiTest, WithoutRunningDocumentTheDocumentIsNil)
{
    testing::internal::CaptureStderr();
    // TearDown calls Terminate again, so a second call has to be accepted. The Lua functions stay
    // bound and must still answer once the engine has stopped.
    synth.Terminate();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Eval("voltariumSynth.getRunningDocument()"), "nil");
}

TEST_F(LuaApiTest, DocumentSerializesAndReportsControlChanges)
{
    ASSERT_EQ(Run("return voltariumSynth.getRunningDocument():Serialize()"), "");
    // The script's text has to equal what the engine hands out through its own patch request, so
    // both ways must serialize alike.
    EXPECT_EQ(std::string(lua_tostring(L, 1)), PatchText());

    // This call takes up any change still pending from the setup. Nothing happens between it and
    // the script's call, which must therefore report false.
    Running().CheckIfControlChanged();
    EXPECT_EQ(Eval("voltariumSynth.getRunningDocument():CheckIfControlChanged()"), "false");
}

} // namespace EngineLuaTest
