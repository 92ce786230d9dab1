// The scripts' parameter controllers, driven from Lua: definitions, values, gestures reaching a recording VST2
// host, listeners calling functions of `callbacks`, duplicates, and registration once per state.

#include "fake_vst2_adapter.h"
#include "core/base_services.h"
#include "lua_host/state/lua_state.h"
#include "parameters/multi_parameter_storage_private.h"
#include "parameters/multi_parameter_storage_vst.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "parameters/orx_multi_parameter_controller_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <thread>

namespace
{

using namespace parameters_test;

// Registration looks up the init function in `callbacks` and passes it a controller. The script
// keeps it in a global so that later chunks can use it, and counts the calls so that a test can
// see how often registration handed one over.
constexpr const char* kInitScript = R"(
    callbacks = { initCalls = 0 }
    function callbacks.initMultiParameterController(controller)
        callbacks.initCalls = callbacks.initCalls + 1
        kernel = controller
    end
)";

/** An instance: four host parameters and two hidden ones, the kernel's controller over both, and a Lua state
    whose scripts keep their copy of that controller in the global `kernel`. */
class ControllerLuaTest : public ::testing::Test
{
protected:
    // The members are initialised in the order of their declaration, so both storages exist before
    // MakeKernelController resizes them and the state is made last. The init script must run
    // before the registration, which calls the function that the script defines.
    ControllerLuaTest() : adapter(&host), hostStorage(adapter), kernelController(MakeKernelController()), L(NewState())
    {
        EXPECT_EQ(Run(kInitScript), "");
        RegisterMultiParameterControllerLibrary(L, kernelController);
        host.requests.clear();
    }
    // The destructor body runs before the members are destroyed. Closing the state here lets Lua
    // finalise its controllers and listeners while the storages they refer to still exist.
    ~ControllerLuaTest() override { lua_close(L); }

    // Called from the initialiser list. The sizes have to be set before the controller is built,
    // since it takes its number of parameters from the storages at that moment. The last argument,
    // false, makes it a controller that does not report to the host.
    OrxMultiParameterController MakeKernelController()
    {
        hostStorage.Resize(4);
        hiddenStorage.Resize(2);
        return OrxMultiParameterController(hostStorage, &hiddenStorage, false);
    }

    static lua_State* NewState()
    {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        return state;
    }

    std::string Run(const std::string& code) { return RunIn(L, code); }

    static std::string RunIn(lua_State* state, const std::string& code)
    {
        // Loading and calling each leave one message on the stack when they fail, and the call is
        // skipped if the load failed. One pop therefore balances both cases. The chunk name
        // "=script" makes messages start with "script:" and the line.
        if (luaL_loadbuffer(state, code.data(), code.size(), "=script") != 0 || lua_pcall(state, 0, 0, 0) != 0)
        {
            std::string message = lua_tostring(state, -1);
            lua_pop(state, 1);
            return message;
        }
        // An empty string means success, so a test that expects "" also shows the Lua message when
        // it fails.
        return "";
    }

    std::vector<std::string> HostHeard()
    {
        // Only these four kinds of request are listed, in the order the host received them, so
        // other traffic does not disturb the comparisons.
        return Requests(host,
                        {audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit, audioMasterUpdateDisplay});
    }

    // The order of these members matters: each is built from those above it, and destruction runs
    // the other way, so the controller goes before the storages and the storages before the
    // adapter and the host.
    Vst2HostState host;
    FakeAdapter adapter;
    MultiParameterStorageVST hostStorage;
    MultiParameterStoragePrivate hiddenStorage;
    OrxMultiParameterController kernelController;
    lua_State* L;
};

TEST_F(ControllerLuaTest, ScriptsDefineSkewedAndSteppedParameters)
{
    // Scripts count from 1 and the storages from 0: parameter 3 is slot 2 of the host's storage.
    // Parameter 5 would be slot 0 of the hidden one, as the host has four.
    EXPECT_EQ(Run(R"(
        kernel:SetParameterInfo(3, { name = "Cutoff", min = 20, max = 20000, mid = 1000, formatter = "generic linear" })
        kernel:SetParameterInfo(1, { name = "Wave", index = { "Sine", "Saw", "Square" },
                                     formatterIndex = { "Sine", "Saw", "Square" } })
        kernel:SetParameterInfo(2, { name = "Level", canAutomate = false, formatter = "percent",
                                     formatterFactor = 100 })
        kernel:SetParameterInfo(5, { name = "Hidden" }) -- beyond the host's parameters: ignored
    )"),
              "");
    const ParameterDefinition& cutoff = *hostStorage.GetDefinition(2);
    EXPECT_EQ(cutoff.GetName(), "Cutoff");
    EXPECT_TRUE(cutoff.IsSkewed());
    // The `mid` value sits at the middle of the normalised range. A linear range from 20 to 20000
    // would give 10010 at 0.5, so 1000 shows that the skew is applied.
    EXPECT_NEAR(cutoff.ToPlain(0.5f), 1000.0f, 0.01f);
    EXPECT_TRUE(cutoff.CanAutomate());

    // Three names: the steps 1, 2 and 3.
    const ParameterDefinition& wave = *hostStorage.GetDefinition(0);
    EXPECT_TRUE(wave.IsStepped());
    EXPECT_FLOAT_EQ(wave.GetMinimum(), 1.0f);
    EXPECT_FLOAT_EQ(wave.GetMaximum(), 3.0f);
    // No default is given, so the middle of the range serves: (1 + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(wave.GetDefault(), 2.0f);
    EXPECT_EQ(wave.GetValueNames(), (std::vector<std::string>{"Sine", "Saw", "Square"}));

    const ParameterDefinition& level = *hostStorage.GetDefinition(1);
    // Without `min` and `max` the range is 0 to 1, and the middle rule gives a default of 0.5.
    EXPECT_FLOAT_EQ(level.GetMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(level.GetMaximum(), 1.0f);
    EXPECT_FLOAT_EQ(level.GetDefault(), 0.5f);
    EXPECT_FALSE(level.CanAutomate());
    // Compares addresses, not contents: looking up a formatter by name has to yield the one shared
    // object, and the definition refers to it instead of holding a copy.
    EXPECT_EQ(&level.GetFormatter(), &orx::Formatter::Get("percent"));
    EXPECT_DOUBLE_EQ(level.GetFormatterFactor(), 100.0);

    // The revision is still 0, so the definition of parameter 5 was dropped without an error and
    // without touching the hidden storage.
    EXPECT_EQ(hiddenStorage.GetDefinition(0)->GetRevision(), 0u);
}

TEST_F(ControllerLuaTest, ScriptsDescribeHowAMusicianReadsEachParameter)
{
    // The fields here describe what the host shows. They are kept apart from the range that the
    // engine works with, so a description can change the display without changing what a stored
    // value means to the engine.
    EXPECT_EQ(Run(R"(
        kernel:SetParameterInfo(1, { name = "Tempo", group = "Clock", unit = "BPM", range = { 5, 500 },
                                     taper = "log", default = 120 })
        kernel:SetParameterInfo(2, { name = "Division", values = { "1/4", "1/8", "1/16" }, default = 2 })
        kernel:SetParameterInfo(3, { name = "Limiter", index = { "On", "Off" }, switch = true, reversed = true })
        kernel:SetParameterInfo(4, { name = "Spare 4", canAutomate = false, shown = false })
    )"),
              "");
    const HostFace& tempo = hostStorage.GetDefinition(0)->GetHostFace();
    EXPECT_TRUE(tempo.described);
    EXPECT_EQ(tempo.unit, "BPM");
    EXPECT_EQ(tempo.group, "Clock");
    EXPECT_EQ(tempo.scale.taper, kx4::parameters::Taper::logarithmic);
    EXPECT_EQ(tempo.scale.minimum, 5.0f);
    EXPECT_EQ(tempo.scale.maximum, 500.0f);
    EXPECT_EQ(tempo.defaultValue, 120.0f);
    // The engine's own definition stays what the engine takes: 0 to 1.
    EXPECT_EQ(hostStorage.GetDefinition(0)->GetMaximum(), 1.0f);

    const HostFace& division = hostStorage.GetDefinition(1)->GetHostFace();
    // Three names in `values` make three steps counted from 0, so the scale ends at 2. This
    // differs from `index`, whose steps start at 1.
    EXPECT_EQ(division.scale.steps, 3);
    EXPECT_EQ(division.scale.maximum, 2.0f);
    EXPECT_EQ(division.valueNames, (std::vector<std::string>{"1/4", "1/8", "1/16"}));
    // Several named values do not make a switch by themselves; the script has to ask for it with
    // `switch = true`.
    EXPECT_FALSE(division.isSwitch);

    // A switch without names is off and on.
    const HostFace& limiter = hostStorage.GetDefinition(2)->GetHostFace();
    // The names in `index` belong to the engine's steps and are not taken over for the switch.
    // They read "On", "Off" in the script, but the host face lists "Off" first, with the reversal
    // recorded separately in the scale.
    EXPECT_TRUE(limiter.isSwitch);
    EXPECT_TRUE(limiter.scale.reversed);
    EXPECT_EQ(limiter.valueNames, (std::vector<std::string>{"Off", "On"}));

    const HostFace& spare = hostStorage.GetDefinition(3)->GetHostFace();
    EXPECT_FALSE(spare.shown);
    EXPECT_FALSE(hostStorage.GetDefinition(3)->CanAutomate());
}

// Without any descriptive field the host face is derived from the engine's definition: two `index`
// names give two steps starting at 1, and the formatter's names become the value names.
// `described` stays false so that users of the face can tell the two cases apart.
TEST_F(ControllerLuaTest, AParameterWithoutDescriptionReadsAsTheEngineDefinesIt)
{
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1, { name = "Wave", index = { "Sine", "Saw" },
                                                  formatterIndex = { "Sine", "Saw" } }))"),
              "");
    const HostFace& wave = hostStorage.GetDefinition(0)->GetHostFace();
    EXPECT_FALSE(wave.described);
    EXPECT_TRUE(wave.shown);
    EXPECT_EQ(wave.scale.steps, 2);
    EXPECT_EQ(wave.scale.minimum, 1.0f);
    EXPECT_EQ(wave.valueNames, (std::vector<std::string>{"Sine", "Saw"}));
}

TEST_F(ControllerLuaTest, ADescriptionThatCannotBeReadNamesWhatIsWrong)
{
    // Each case pairs an info table with the message it must raise. The limits tried include a
    // range of one number, a descending and an endless range, a logarithmic range starting at 0, a
    // default of 20 above a maximum of 12, and a range of 0 to 5, which has six whole numbers for
    // two names.
    const struct
    {
        const char* info;
        const char* message;
    } cases[] = {
        {R"({ name = "x", range = { 1 } })", "field 'range': two numbers expected of 'x'"},
        {R"({ name = "x", range = { 1, "a" } })", "field 'range': number expected, got string at index 2"},
        {R"({ name = "x", range = { 5, 1 } })", "field 'range': finite numbers from low to high expected of 'x'"},
        {R"({ name = "x", range = { 0, math.huge } })",
         "field 'range': finite numbers from low to high expected of 'x'"},
        {R"({ name = "x", taper = "exp" })", "field 'taper' of 'x': 'linear', 'log' or 'fader' expected, got 'exp'"},
        {R"({ name = "x", taper = "log", range = { 0, 10 } })",
         "field 'range': a logarithmic range above 0 expected of 'x'"},
        {R"({ name = "x", switch = true, values = { "a", "b", "c" } })",
         "field 'switch': a switch has two values of 'x'"},
        {R"({ name = "x", unit = "dB", range = { -80, 12 }, default = 20 })",
         "field 'default': a value within the range expected of 'x'"},
        {R"({ name = "x", values = { "a", "b" }, range = { 0, 5 } })",
         "field 'range': one whole number per value name expected of 'x'"},
    };
    // The call is a single line, so each message starts at "script:1:". The info table is argument
    // 2 because the method call's own object is not counted.
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("kernel:SetParameterInfo(1, ") + c.info + ")"),
                  std::string("script:1: bad argument #2 to 'SetParameterInfo' (") + c.message + ")")
            << c.info;
    // Nothing of a refused description is taken.
    EXPECT_EQ(hostStorage.GetDefinition(0)->GetName(), "");
}

// `bipolar` mirrors the maximum to the negative side: 0 to 12 becomes -12 to 12. A quarter of the
// way is -12 + 0.25 * 24 = -6, and 0 lies in the middle.
TEST_F(ControllerLuaTest, ScriptsMayMirrorARangeAroundTheMiddle)
{
    EXPECT_EQ(Run(R"(
        kernel:SetParameterInfo(1, { name = "Offset", min = 0, max = 12, bipolar = true })
        kernel:SetParameterInfo(2, { name = "Level", max = 12 })
    )"),
              "");
    const ParameterDefinition& offset = *hostStorage.GetDefinition(0);
    EXPECT_TRUE(offset.IsBipolar());
    EXPECT_FLOAT_EQ(offset.ToPlain(0.25f), -6.0f);
    EXPECT_FALSE(hostStorage.GetDefinition(1)->IsBipolar());
}

TEST_F(ControllerLuaTest, BadInfoTablesRaiseErrorsThatNameTheField)
{
    // `name` is the one field that must be present: leaving it out is an error even though the
    // rest of the table is valid, while the other tests leave out fields such as `min` freely.
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1, { min = 0 }))"),
              "script:1: bad argument #2 to 'SetParameterInfo' (field 'name': string expected, got nil)");
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1, { name = "x", min = "low" }))"),
              "script:1: bad argument #2 to 'SetParameterInfo' (field 'min': number expected, got string)");
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1, { name = "x", formatterIndex = 3 }))"),
              "script:1: bad argument #2 to 'SetParameterInfo' (field 'formatterIndex': table expected, got number)");
    // For a list the message also gives the position of the entry, counted from 1 as in Lua: the
    // table stands second.
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1, { name = "x", formatterIndex = { "a", {} } }))"),
              "script:1: bad argument #2 to 'SetParameterInfo' (field 'formatterIndex': string expected, got table "
              "at index 2)");
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1, { name = "x", max = math.huge }))"),
              "script:1: bad argument #2 to 'SetParameterInfo' (min, max and mid of 'x' must be finite numbers)");
    // A missing argument is reported as "no value", which differs from the "got nil" of a field
    // that is absent from a table.
    EXPECT_EQ(Run(R"(kernel:SetParameterInfo(1))"),
              "script:1: bad argument #2 to 'SetParameterInfo' (table expected, got no value)");
    // All of the bad tables above were refused before anything was stored, so the slot keeps the
    // revision of one that was not defined.
    EXPECT_EQ(hostStorage.GetDefinition(0)->GetRevision(), 0u);
}

TEST_F(ControllerLuaTest, ScriptsReadAndWritePlainValues)
{
    // Parameter 6 is slot 1 of the hidden storage (6 - 1 - 4). It has no definition, so plain and
    // normalised values are the same there. Parameters 0 and 7 lie just outside the range: reading
    // gives 0 and writing is ignored, without a Lua error. The value limit of 8 is that of the
    // host's storage, not the 32 of the hidden one.
    EXPECT_EQ(Run(R"(
        kernel:SetParameterInfo(1, { name = "Cutoff", min = 20, max = 20000, mid = 1000 })
        kernel:SetParameter(1, 1000)
        assert(math.abs(kernel:GetParameter(1) - 1000) < 1e-3)
        kernel:SetParameter(6, 0.25)
        assert(kernel:GetParameter(6) == 0.25)
        assert(kernel:GetParameter(0) == 0)  -- no parameter 0
        assert(kernel:GetParameter(7) == 0)
        kernel:SetParameter(0, 1)
        assert(kernel:MaxNameLength() == 64 and kernel:MaxValueLength() == 8)
    )"),
              "");
    // The storage holds normalised values: 1000 is the `mid` of the range and so is stored as 0.5.
    EXPECT_FLOAT_EQ(hostStorage.GetValue(0), 0.5f);
    EXPECT_FLOAT_EQ(hiddenStorage.GetValue(1), 0.25f);
    // The kernel's copy never reports to the host.
    EXPECT_TRUE(HostHeard().empty());
}

TEST_F(ControllerLuaTest, DuplicatesReportGesturesAndAutomationToTheHostInOrder)
{
    // A duplicate reports to the host although the controller it was made from does not. The
    // kernel's call in the middle of the script must leave no trace in the list.
    EXPECT_EQ(Run(R"(
        kernel:SetParameterInfo(2, { name = "Drive", min = 0, max = 10 })
        local editor = kernel:Duplicate("driveChanged")
        editor:BeginParameterChange(2)
        editor:SetParameter(2, 5)
        editor:SetParameter(2, 10)
        editor:EndParameterChange(2)
        kernel:BeginParameterChange(2)      -- the kernel's copy makes no gestures
        editor:NotifyParameterInfoChanged()
    )"),
              "");
    // Lua's parameter 2 is the host's parameter 1. In the range 0 to 10 the plain values 5 and 10
    // are sent as 0.500 and 1.000, between the begin and the end of the gesture.
    EXPECT_EQ(HostHeard(), (std::vector<std::string>{"begin 1", "automate 1 0.500", "automate 1 1.000", "end 1",
                                                     "update display 0"}));
}

TEST_F(ControllerLuaTest, ListenersHearHostValuesAfterSynchronisation)
{
    // The returned listener is kept in a global, because it works only as long as Lua does not
    // collect it.
    EXPECT_EQ(Run(R"(
        heard = {}
        function callbacks.changed(index, value) heard[#heard + 1] = index .. "=" .. value end
        kernel:SetParameterInfo(1, { name = "Drive", min = 0, max = 10 })
        listener = kernel:SetListener("changed")
    )"),
              "");
    // Written straight into the storages, past the controller, which therefore learns of the
    // values only when it synchronises.
    hostStorage.SetValue(0, 0.25f); // the host's setParameter
    hiddenStorage.SetValue(0, 0.5f);
    // The listener gets Lua's index and the plain value: 0.25 of 0 to 10 is 2.5, and slot 0 of the
    // hidden storage is parameter 5. The second synchronisation finds the same values and calls
    // nothing.
    EXPECT_EQ(Run(R"(
        assert(#heard == 0, "nothing is heard before the controller looks")
        kernel:SyncParameters()
        assert(table.concat(heard, " ") == "1=2.5 5=0.5", table.concat(heard, " "))
        kernel:SyncParameters()
        assert(#heard == 2)
    )"),
              "");
}

TEST_F(ControllerLuaTest, ASecondListenerReplacesTheFirstWithAWarning)
{
    // The warning goes to the standard error stream. It must be captured before the script runs,
    // and the script itself must still succeed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(R"(
        heard = {}
        function callbacks.first(index, value) heard[#heard + 1] = "first" end
        function callbacks.second(index, value) heard[#heard + 1] = "second" end
        first = kernel:SetListener("first")
        second = kernel:SetListener("second")
        kernel:SetParameter(1, 0.5)
        kernel:SetParameter(1, 0.7)
    )"),
              "");
    // The text is compared in full, prefix included, so changing the wording of the warning means
    // changing it here too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "../product_common/orx_multi_parameter_controller_lua:115 - parameter controller already had a "
              "listener.\n");
    // Differs from the 0.7 that the script set last, so the synchronisation finds exactly one
    // change. The single "second" in the list also shows that the script's own two SetParameter
    // calls did not reach a listener.
    hostStorage.SetValue(0, 0.1f);
    EXPECT_EQ(Run(R"(
        kernel:SyncParameters()
        assert(table.concat(heard, " ") == "second", table.concat(heard, " "))
    )"),
              "");
}

TEST_F(ControllerLuaTest, ADroppedListenerIsNotCalledAfterCollection)
{
    // Collecting the unreferenced listener must also detach it from the controller; otherwise the
    // synchronisation below would call through an object that is gone.
    EXPECT_EQ(Run(R"(
        heard = 0
        function callbacks.changed() heard = heard + 1 end
        kernel:SetListener("changed")   -- not kept
        collectgarbage()
    )"),
              "");
    hostStorage.SetValue(0, 0.9f);
    EXPECT_EQ(Run(R"(kernel:SyncParameters(); assert(heard == 0))"), "");
}

TEST_F(ControllerLuaTest, ListenerErrorsAndMissingFunctionsAreIgnored)
{
    // Two ways to fail: a function that raises an error, and a name that `callbacks` does not
    // have. Neither is checked when the listener is made, so both calls here succeed.
    EXPECT_EQ(Run(R"(
        function callbacks.broken() error("oops") end
        broken = kernel:SetListener("broken")
        duplicate = kernel:Duplicate("nowhere")
    )"),
              "");
    hostStorage.SetValue(0, 0.9f);
    // A failed listener call must not disturb the script that caused it. Counting the results of
    // GetParameter shows that it returns its one value and no left-over error message.
    EXPECT_EQ(Run(R"(
        kernel:SyncParameters()
        duplicate:SyncParameters()
        local top = select("#", kernel:GetParameter(1))
        assert(top == 1)
    )"),
              "");
    // The host side leaves nothing on the stack either. A value left by each failed call would
    // make it grow for as long as the instance runs.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ControllerLuaTest, DuplicatesHearTheirOwnListener)
{
    // Duplicate takes the name of the listener's function, so the copy comes with a listener of
    // its own, and the kernel's controller needs none.
    EXPECT_EQ(Run(R"(
        heard = {}
        function callbacks.panel(index, value) heard[#heard + 1] = index end
        panel = kernel:Duplicate("panel")
    )"),
              "");
    // Slot 1 of the hidden storage follows the four host parameters and is parameter 6 for Lua.
    hiddenStorage.SetValue(1, 0.5f);
    // Releasing the duplicate with its listener attached must collect both without an error, in
    // whichever order they are finalised.
    EXPECT_EQ(Run(R"(
        panel:SyncParameters()
        assert(table.concat(heard, " ") == "6", table.concat(heard, " "))
        panel = nil
        collectgarbage()
    )"),
              "");
}

TEST_F(ControllerLuaTest, RegistersOncePerStateAndHandsOverACopyEachTime)
{
    // A mark in the class table: it would vanish if the second registration built the table anew.
    EXPECT_EQ(Run(R"(OrxMultiParameterController.custom = 1)"), "");
    RegisterMultiParameterControllerLibrary(L, kernelController);
    // The init function has now run twice, once in the fixture and once here, while the class
    // table kept its mark. So the classes are set up once per state, but each registration hands
    // over a controller. The formatter library comes along with them.
    EXPECT_EQ(Run(R"(
        assert(callbacks.initCalls == 2)
        assert(OrxMultiParameterController.custom == 1)
        assert(__orx_multi_parameter_controller_initialized == true)
        assert(orxValueFormatters.exists("hertz"))
    )"),
              "");

    // A second instance's state gets the classes too.
    lua_State* other = NewState();
    // Globals belong to one state, so the second state needs the init script as well and counts
    // its own calls from 0.
    EXPECT_EQ(RunIn(other, kInitScript), "");
    RegisterMultiParameterControllerLibrary(other, kernelController);
    EXPECT_EQ(RunIn(other, R"(assert(callbacks.initCalls == 1); assert(kernel:MaxNameLength() == 64))"), "");
    // Closed by hand, since the fixture closes only its own state. This happens while the storages
    // behind the copied controller still exist.
    lua_close(other);
}

TEST_F(ControllerLuaTest, ListenersTakeTheInstancesLuaLock)
{
    // The instance stores its lock in the state; listeners made afterwards take it around each call.
    orx::MutexHandle lock = orx::MutexNew();
    LuaSetLock(L, lock);
    lua_pushlightuserdata(L, lock);
    // The lock travels to the function as its upvalue, so the lambda needs no capture and can be
    // used as a plain C function.
    lua_pushcclosure(
        L,
        [](lua_State* state) -> int {
            auto* mutex = static_cast<orx::MutexHandle>(lua_touserdata(state, lua_upvalueindex(1)));
            bool takenElsewhere = false;
            // Tries the lock from another thread, because a try by the thread that holds it would
            // tell nothing for a recursive lock. The join makes the result ready before it is
            // read.
            std::thread([&] {
                takenElsewhere = orx::MutexTryLock(mutex);
                if (takenElsewhere)
                {
                    // The probe got the lock, so it must give it back on the same thread;
                    // otherwise it would stay locked.
                    orx::MutexUnlock(mutex);
                }
            }).join();
            // The result is turned round: if the other thread could take the lock, nobody was
            // holding it.
            lua_pushboolean(state, takenElsewhere ? 0 : 1);
            return 1;
        },
        1);
    lua_setglobal(L, "lockIsHeld");

    EXPECT_EQ(Run(R"(
        function callbacks.changed() held = lockIsHeld() end
        listener = kernel:SetListener("changed")
    )"),
              "");
    hostStorage.SetValue(0, 0.4f);
    // `held` was written by the listener during the synchronisation, so this tests both that it
    // was called and that the lock was taken around the call.
    EXPECT_EQ(Run(R"(kernel:SyncParameters(); assert(held == true))"), "");
    orx::MutexDelete(lock);
}

// Registration catches an error of the script's init function and writes it to the standard error
// stream, so one broken script does not stop the instance from being set up.
TEST_F(ControllerLuaTest, AnErrorInTheScriptsInitialisationIsReported)
{
    // Replaces only the init function and keeps the rest of the table. Defining it does not call
    // it, so this chunk succeeds.
    EXPECT_EQ(Run(R"(function callbacks.initMultiParameterController() error("no thanks") end)"), "");
    testing::internal::CaptureStderr();
    RegisterMultiParameterControllerLibrary(L, kernelController);
    const std::string message = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The rest is Lua's own message, tested separately below.
    EXPECT_EQ(message.rfind("Caught exception calling Lua from "
                            "OrxMultiParameterControllerLua::RegisterMultiParameterControllerLibrary(): ",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("no thanks"), std::string::npos);

    // Without an init function nothing is called.
    EXPECT_EQ(Run(R"(callbacks = nil)"), "");
    // With `callbacks` gone altogether there is not even a table to look in, and the registration
    // still has to return normally.
    RegisterMultiParameterControllerLibrary(L, kernelController);
}

} // namespace
