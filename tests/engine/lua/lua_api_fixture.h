#pragma once

// An engine object bound into a plain Lua state the way the kernel binds it (request 10, then the undo class),
// with the framework's GUI side on this thread. The state also gets stand-ins of the GUI classes that the
// scripting host's widgets publish, so that components and images can travel.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "core/base_services.h"
#include "core/module.h"
#include "engine/document.h"
#include "engine/synth.h"

namespace EngineLuaTest
{

class LuaApiTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;

    /** Runs the text as chunk "t" (errors read "t:<line>: ..."). Returns "" when it ran, else the error; its
        results stay on the stack. */
    std::string Run(const std::string& code);
    /** Runs "return <expression>" and answers its one result as a string (tostring of it). */
    std::string Eval(const std::string& expression);

    Voltarium::Document& Running();
    /** The running patch as text, as the engine hands it to the kernel. */
    std::string PatchText();
    /** Lets the audio side take the running graph's queued edits (a few host calls) and frees what it let go. */
    void Settle();
    /** The modules of a type in the running document's rack rows. */
    std::vector<Voltarium::Module*> ModulesOfType(const std::string& type);

    static juce::ScopedJuceInitialiser_GUI* gui;

    orx::MutexHandle lock = nullptr;
    lua_State* L = nullptr;
    Voltarium::Synth synth;
};

} // namespace EngineLuaTest
