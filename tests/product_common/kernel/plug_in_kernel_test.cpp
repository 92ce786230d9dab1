// The product kernel over the real engine with the build tree's scripts: set-up, parameters, state round trip
// through the scripts, module type aliases, missing scripts and closing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/build_variant.h"
#include "core/module.h"
#include "core/module_factory.h"
#include "core/synth_state.h"
#include "gui/definitions/gui_definition_folders.h"
#include "kernel_fixture.h"
#include "engine_interface/orx_dsp_interface.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "product_common/synth_controller/orx_synth_controller.h"
#include "support/temp_data_folder.h"

using namespace kernel_test;

namespace
{

// Saves in two calls: a null buffer asks for the size, then a buffer of that size is filled. The
// second call must report the same size, so the state may not change in between. An empty string
// means there was nothing to save.
std::string SaveState(orx::PlugInKernel& kernel)
{
    OrxSynthController& controller = *kernel.GetSynthController();
    const std::uint64_t size = controller.saveState(nullptr, 0);
    std::string state(size, '\0');
    if (size > 0)
    {
        EXPECT_EQ(controller.saveState(state.data(), size), size);
    }
    return state;
}

// Plays slices of 512 frames, each with a note-on at its start and no note-off. An effect build is
// also fed a constant signal, while a synth build is told it has no inputs. The finite check
// covers the left channel, and a failed ASSERT here leaves this helper only, not the test that
// called it.
void Render(orx::PlugInKernel& kernel, int slices)
{
    std::vector<float> left(512), right(512);
    float* outputs[] = {left.data(), right.data()};
    std::vector<float> inLeft(512, 0.25f), inRight(512, -0.25f);
    float* inputs[] = {inLeft.data(), inRight.data()};
    const std::uint64_t inputCount = Voltarium::IsEffectBuild() ? 2 : 0;
    MidiEventList midi;
    for (int slice = 0; slice < slices; ++slice)
    {
        midi.Clear();
        midi.Insert(0, 0x90, 60, 100, 0, 0.0f);
        kernel.GetSynthController()->process(&midi, nullptr, inputs, outputs, 512, true, inputCount, 2, nullptr);
        for (float x : left)
            ASSERT_TRUE(std::isfinite(x));
    }
}

} // namespace

TEST(PlugInKernel, InitialisesOverTheEngineFromTheProductFolder)
{
    // Quotes, brackets and a line break in the host's name must arrive as the very text, never run as code.
    const std::string hostName = "Host's \"Studio\" ]] os.exit(3) --[[\nline";
    // Were the name pasted into a Lua long bracket, its "]]" would end the string and the
    // os.exit(3) after it would end the test process.
    Instance instance(orx::HostText().Set("plugInHostName", hostName).Set("plugInFormat", "VST2"));
    orx::PlugInKernel& kernel = *instance.kernel;

    ASSERT_NE(kernel.GetEngine(), nullptr);
    ASSERT_NE(kernel.GetLuaState(), nullptr);
    // One lock has to serve both objects, or code locking through the kernel would not exclude
    // code locking through the controller.
    EXPECT_EQ(kernel.GetLuaLock(), kernel.GetSynthController()->GetLuaLock());
    EXPECT_EQ(kernel.GetSupportScriptPath(), kSupportScript);
    EXPECT_EQ(kernel.GetLatency(), kernel.GetEngine()->GetLatency());

    EXPECT_EQ(Evaluate(kernel, "plugInHostName"), hostName);
    EXPECT_EQ(Evaluate(kernel, "plugInFormat"), "VST2");
    EXPECT_EQ(Evaluate(kernel, "BUILD_TYPE"), Voltarium::IsEffectBuild() ? "effect" : "synth");
    EXPECT_EQ(Evaluate(kernel, "PRODUCT_DATA_ROOT"), kProductFolder);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(kernel.GetHostText().prelude.rfind("PRODUCT_DIRECTORY=[[voltarium_kx4]] ", 0), 0u);

    // The host library sees the adapter it was registered for.
    {
        // The lock covers both the call and the reading of its result from the stack. The scope
        // ends before the Evaluate calls below, which take the lock themselves.
        lua_State* L = kernel.GetLuaState();
        orx::ScopedMutexLock lock(kernel.GetLuaLock());
        ASSERT_TRUE(luaL_dostring(L, "return host.instance()") == 0);
        EXPECT_EQ(lua_touserdata(L, -1), &instance.hostMarker);
        lua_settop(L, 0);
    }
    EXPECT_EQ(VoltariumGUI::GUIDefinitionFolders::GetDefaultFolder(), kProductFolder + "/Modules");
    EXPECT_EQ(Evaluate(kernel, "type(look.colors)"), "table"); // the editor scripts' look
    EXPECT_EQ(Evaluate(kernel, "tostring(voltariumSynth.undoRedoManager:HasUndoItems())"), "false");
}

TEST(PlugInKernel, TheScriptsReachTheCompressionAndCryptographyLibraries)
{
    Instance instance;
    orx::PlugInKernel& kernel = *instance.kernel;
    // The text carries a zero byte to show that it survives the round trip. The comparison is made
    // in Lua because Evaluate copies its result as a C string, which would stop at that byte.
    EXPECT_EQ(Evaluate(kernel, "require('liborx.zlib').decompress(zlib.compress('preset\\0body', true)) == "
                               "'preset\\0body' and liborx.zlib == zlib"),
              "true");
    EXPECT_EQ(Evaluate(kernel, "require('liborx.crypto').sha('abc')"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // The global and the entry in package.loaded must be the same table, so that scripts using
    // either one share a single library.
    EXPECT_EQ(Evaluate(kernel, "liborx.crypto == crypto and package.loaded.crypto == crypto"), "true");
}

TEST(PlugInKernel, ADeveloperBuildRunsTheSourceTreesScriptsWithTheBuildsData)
{
    // Sets the variable for the lifetime of the object, so it is removed even when Initialize
    // throws and later tests in this process do not inherit it.
    struct FromSourceTree
    {
        FromSourceTree() { setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1); }
        ~FromSourceTree() { unsetenv("ORX_LOAD_FROM_BUILD_DIRECTORY"); }
    };
    MultiParameterStoragePrivate storage;
    KernelPtr kernel{CreatePlugInKernel()};
    kernel->SetSupportScriptPath("/nonexistent/support.lua"); // never reached: the source tree's scripts load
    {
        FromSourceTree request;
        kernel->Initialize(kHostLibrary, nullptr, orx::HostText(), &storage);
    }
    EXPECT_NE(Evaluate(*kernel, "DEV_ROOT"), "nil");
    EXPECT_EQ(Evaluate(*kernel, "callbacks.getDataPath('Modules')"), kProductFolder + "/Modules");
}

TEST(PlugInKernel, SetsUpTheHostParametersWithTheScriptsNames)
{
    Instance instance;
    OrxDSPInterface& engine = *instance.kernel->GetEngine();
    const std::uint64_t count = engine.GetNumAutomatedParameters();
    // The host sees just the automated parameters; the kernel's own controller holds all of the
    // engine's. The second storage exists only when the engine has more than the host is shown.
    EXPECT_EQ(count, static_cast<std::uint64_t>(Voltarium::GetNumHostParameters()));
    ASSERT_EQ(instance.hostStorage.GetNumParameters(), count);
    EXPECT_EQ(instance.kernel->GetParameterController()->GetNumParameters(), engine.GetNumParameters());
    EXPECT_EQ(instance.kernel->GetParameterController()->GetSecondStorage() != nullptr,
              engine.GetNumParameters() > count);

    struct Named
    {
        std::uint64_t synthIndex, effectIndex;
        const char* name;
    };
    // The same parameter sits at a different index in each build, and the distance is not
    // constant: "Channel 1 Gain" is at 4 or 6, two apart, while "Tempo" is at 18 or 22, four
    // apart. A parameter added to one build shifts the later rows for that build.
    const Named names[] = {{0, 0, "Macro 1"}, {4, 6, "Channel 1 Gain"}, {12, 14, "Output Gain"},
                           {18, 22, "Tempo"}, {21, 25, "Division"},     {33, 37, "Spare"}};
    for (const Named& named : names)
    {
        const std::uint64_t index = Voltarium::IsEffectBuild() ? named.effectIndex : named.synthIndex;
        const ParameterDefinition* definition = instance.hostStorage.GetDefinition(index);
        ASSERT_NE(definition, nullptr) << index;
        // Only the beginning has to match, so a definition's name may go on after the listed text.
        EXPECT_EQ(std::string(definition->GetName()).rfind(named.name, 0), 0u) << index;
    }
}

TEST(PlugInKernel, StateRoundTripsThroughTheScripts)
{
    Instance first;
    Render(*first.kernel, 8);
    const std::string saved = SaveState(*first.kernel);
    ASSERT_FALSE(saved.empty());

    Instance second;
    ASSERT_TRUE(second.kernel->GetSynthController()->restoreState(saved.data(), saved.size()));
    // Compares the saved states byte for byte, so the scripts must write the same patch in the
    // same order every time.
    EXPECT_EQ(SaveState(*second.kernel), saved);

    // A running instance takes the state too, through the hand-over to the scripts.
    second.kernel->GetSynthController()->samplingRateChanged(48000.0f);
    Render(*second.kernel, 2);
    EXPECT_TRUE(second.kernel->GetSynthController()->restoreState(saved.data(), saved.size()));
    Render(*second.kernel, 2);

    const std::string garbage = "this is not a patch {{{";
    EXPECT_FALSE(second.kernel->GetSynthController()->restoreState(garbage.data(), garbage.size()));
    EXPECT_EQ(SaveState(*second.kernel), saved); // a refused state leaves the running patch alone
}

TEST(PlugInKernel, RegistersTheFormerTypeNamesOnceForAllInstances)
{
    // Created before the capture starts, so that only messages from setting up the second instance
    // are examined. A repeated registration is recognised by the word "Alias" on stderr.
    Instance first;
    testing::internal::CaptureStderr();
    Instance second;
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Alias"), std::string::npos);

    Voltarium::SynthState state(44100.0f);
    // A module asked for by its former name must come out reporting the current type name, as
    // patches saved with the old names depend on.
    for (const auto& [alias, type] : {std::pair{"DualVCA", "VCA2Ch"}, std::pair{"AudioDelay", "Delay2Ch"}})
    {
        Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule(alias, state);
        ASSERT_NE(module, nullptr) << alias;
        EXPECT_EQ(module->GetTypeName(), type);
        module->Release();
    }
}

TEST(PlugInKernel, MissingScriptsFailCleanly)
{
    MultiParameterStoragePrivate storage;
    KernelPtr kernel{CreatePlugInKernel()};
    kernel->SetSupportScriptPath("/nonexistent/Orrexa/support.lua");
    try
    {
        kernel->Initialize(kHostLibrary, nullptr, orx::HostText(), &storage);
        // Reached only when Initialize returns normally; without it a missing exception would let
        // the test pass.
        ADD_FAILURE() << "the initialisation went through";
    }
    catch (const std::runtime_error& e)
    {
        // Says which support script and why, for the adapter to write out.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Orrexa/support.lua"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("synth_controller"), std::string::npos) << e.what();
    }
    kernel.reset(); // a kernel that failed to initialise is still released cleanly

    KernelPtr unset{CreatePlugInKernel()};
    // Calling SetUpParameters before Initialize is an error in the order of calls, reported as a
    // logic_error and so distinct from the runtime_error for scripts that fail to load.
    EXPECT_THROW(unset->SetUpParameters(), std::logic_error);
}

TEST(PlugInKernel, ScriptsThatCannotNameTheirDataFoldersFailTheInitialisation)
{
    kx4::testing::TempDataFolder folder;
    // Puts the temporary folder first in the search path, so that synth_controller is loaded from
    // there. Its getDataPath then raises an error with the folder's name in it.
    folder.WriteText("support.lua", "package.path = '" + folder.Path() + "/?.lua;' .. package.path");
    folder.WriteText("synth_controller.lua", "callbacks = { getDataPath = function(name) error('no ' .. name) end }");
    MultiParameterStoragePrivate storage;
    KernelPtr kernel{CreatePlugInKernel()};
    kernel->SetSupportScriptPath((folder.Path() + "/support.lua").toStdString());
    try
    {
        kernel->Initialize(kHostLibrary, nullptr, orx::HostText(), &storage);
        ADD_FAILURE() << "the initialisation went through";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("no "), std::string::npos) << e.what(); // the script's own message
    }
    // The Lua lock was released on the way out: another thread can take it.
    bool free = false;
    // The attempt is made on a second thread because a lock that admits its owner again would look
    // free from this one. The join comes before the result is read, so the plain bool needs no
    // synchronisation.
    std::thread([&] {
        free = orx::MutexTryLock(kernel->GetLuaLock());
        if (free)
            orx::MutexUnlock(kernel->GetLuaLock());
    }).join();
    EXPECT_TRUE(free);
}

TEST(PlugInKernel, DrivesTheEngineThroughTheController)
{
    Instance instance;
    OrxDSPInterface& engine = *instance.kernel->GetEngine();
    instance.kernel->GetSynthController()->samplingRateChanged(48000.0f);
    // The value is only stored here; it reaches the engine while the slices below are processed,
    // hence the rendering before the check.
    instance.hostStorage.SetValue(0, 0.75f); // the host moves "Macro 1"
    Render(*instance.kernel, 4);
    EXPECT_FLOAT_EQ(engine.GetParameter(0), 0.75f);
}

TEST(PlugInKernel, ClosesWhileTheWorkerRuns)
{
    for (int round = 0; round < 3; ++round)
    {
        Instance instance;
        instance.kernel->GetSynthController()->samplingRateChanged(44100.0f);
        Render(*instance.kernel, 4);
        // These rounds suspend the controller before the instance is destroyed. The last instance
        // below skips that step, so its destructor has to cope with a controller still resumed.
        instance.kernel->GetSynthController()->suspend();
    }
    Instance stillRunning;
    stillRunning.kernel->GetSynthController()->samplingRateChanged(44100.0f);
    Render(*stillRunning.kernel, 4);
}
