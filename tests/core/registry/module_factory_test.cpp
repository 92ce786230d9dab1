/*
 * Exercises a registry that maps type names to creators, display names, categories, collections
 * and versions, and builds modules from it. The fixture tests work on a private ModuleFactory
 * holding five types. CreateModule looks up a name or alias, runs the stored creator against the
 * SynthState, and the tests then inspect the resulting probe module. Refused calls are judged by
 * their exact stderr text and by tables that stay as they were. The remaining tests cover the
 * process-wide lock, registration into the shared instance, and lookups from several threads while
 * types are being added.
 */
#include "core/module_factory.h"
#include "core/module_registration.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "core/registry/probe_modules.h"

using Voltarium::ModuleFactory;
using Voltarium::SynthState;
using namespace RegistryTest;

namespace
{

using Names = std::vector<std::string>;

// Drops order and duplicates, so a comparison made through it proves neither; callers that care
// also check the size of the raw list.
std::set<std::string> AsSet(const Names& names)
{
    return {names.begin(), names.end()};
}

// Releases the caller's reference of a created module at the end of a test.
struct Created
{
    Voltarium::Module* module;
    // Also runs when a failed ASSERT returns early from the test, which is why the null check is
    // needed. Keep one Created per reference, because a copy would release it again.
    ~Created()
    {
        if (module != nullptr)
            module->Release();
    }
};

// A private registry filled the way module sources fill the process-wide one.
class RegistryFixture : public ::testing::Test
{
protected:
    RegistryFixture()
    {
        using Voltarium::CreateModuleObject;
        // ProbeModule serves several names below, so the name a module reports has to come from
        // its registration and not from its class.
        factory.RegisterModuleType(&CreateModuleObject<ProbeModule>, "LadderFilter2Ch", "Ladder Filter",
                                   "Ladder Filter", "Voltarium", {"Filters"}, 1);
        // The separate class lets a dynamic_cast tell which creator ran, and version 3 differs
        // from the other registrations, so a mixed-up version would show.
        factory.RegisterModuleType(&CreateModuleObject<OtherProbeModule>, "SVF2Ch", "State Variable Filter", "SVF",
                                   "Voltarium", {"Filters", "Shapers"}, 3);
        factory.RegisterModuleType(&CreateModuleObject<ProbeModule>, "InternalStereoAudioOut", "", "", "_INTERNAL_",
                                   {"_SPECIAL_"}, 1);
        // With no category, this type can be found through its collection or by its exact name.
        factory.RegisterModuleType(&CreateModuleObject<ProbeModule>, "MasterClock", "Master Clock", "Master Clock",
                                   "_INTERNAL_", {}, 1);
        // Version 2 matches the version that UpgradeUserValues brings older records up to.
        factory.RegisterModuleType(&CreateModuleObject<UpgradingProbeModule>, "Voltage4", "Voltage Source",
                                   "Voltage Source", "Voltarium", {"CV Generators"}, 2);
    }

    ModuleFactory factory;
    // As a fixture member it outlives the Created locals of a test body, so modules are released
    // while their state still exists.
    SynthState state{44100.0f};
};

} // namespace

TEST_F(RegistryFixture, ListsHideUnderscoreNamesAndKeepRegistrationOrder)
{
    EXPECT_EQ(AsSet(factory.GetCategories()), (std::set<std::string>{"Filters", "Shapers", "CV Generators"}));
    // Two types share "Filters"; the set above would hide a repeated entry, while the count of
    // three shows it is listed once.
    EXPECT_EQ(factory.GetCategories().size(), 3u);
    EXPECT_EQ(AsSet(factory.GetCollections()), (std::set<std::string>{"Voltarium"}));

    EXPECT_EQ(factory.GetTypeNamesForCategory("Filters"), (Names{"LadderFilter2Ch", "SVF2Ch"}));
    // A leading underscore keeps a name out of the lists, but asking for that name directly still
    // finds its types.
    EXPECT_EQ(factory.GetTypeNamesForCategory("_SPECIAL_"), (Names{"InternalStereoAudioOut"}));
    // Voltage4 was registered after two "_INTERNAL_" types, yet follows SVF2Ch directly, because
    // the order is kept within the collection.
    EXPECT_EQ(factory.GetTypeNamesForCollection("Voltarium"), (Names{"LadderFilter2Ch", "SVF2Ch", "Voltage4"}));
    EXPECT_EQ(factory.GetTypeNamesForCollection("_INTERNAL_"), (Names{"InternalStereoAudioOut", "MasterClock"}));

    // Asking for names nobody registered neither fails nor makes them appear in the lists.
    EXPECT_TRUE(factory.GetTypeNamesForCategory("Nonexistent").empty());
    EXPECT_TRUE(factory.GetTypeNamesForCollection("").empty());
    EXPECT_EQ(factory.GetCategories().size(), 3u);
    EXPECT_EQ(factory.GetCollections().size(), 1u);

    // Each list is a copy.
    Names filters = factory.GetTypeNamesForCategory("Filters");
    filters.clear();
    EXPECT_EQ(factory.GetTypeNamesForCategory("Filters").size(), 2u);
}

TEST_F(RegistryFixture, DisplayNamesAndExistence)
{
    // The longer display name is returned here, not the short "SVF" that was registered next to
    // it.
    EXPECT_EQ(factory.GetNiceNameForTypeName("SVF2Ch"), "State Variable Filter");
    EXPECT_EQ(factory.GetNiceNameForTypeName("InternalStereoAudioOut"), "");
    EXPECT_TRUE(factory.TypeExists("MasterClock"));
    EXPECT_FALSE(factory.TypeExists("svf2ch")); // names compare exactly

    testing::internal::CaptureStderr();
    EXPECT_EQ(factory.GetNiceNameForTypeName("Nope"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GetNiceNameForTypeName: module type Nope does not exist.\n");
}

TEST_F(RegistryFixture, SecondRegistrationOfANameChangesNothing)
{
    testing::internal::CaptureStderr();
    // The creator, display names, collection, version and one category differ from the first
    // registration, so even a partial overwrite would show in the checks below.
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<OtherProbeModule>, "LadderFilter2Ch", "Impostor",
                               "Impostor", "Other", {"Filters", "Mixers"}, 7);
    // The comparison is exact: this message ends without a newline, unlike the ones for failed
    // name lookups.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "RegisterModuleTypeImp: trying to register module type with name LadderFilter2Ch, but it already "
              "exists.");

    EXPECT_EQ(factory.GetNiceNameForTypeName("LadderFilter2Ch"), "Ladder Filter");
    // The refused call named "Filters" too. Had the lists been touched before the name was
    // checked, LadderFilter2Ch would appear here twice.
    EXPECT_EQ(factory.GetTypeNamesForCategory("Filters"), (Names{"LadderFilter2Ch", "SVF2Ch"}));
    EXPECT_TRUE(factory.GetTypeNamesForCategory("Mixers").empty());
    EXPECT_TRUE(factory.GetTypeNamesForCollection("Other").empty());

    Created created{factory.CreateModule("LadderFilter2Ch", state)};
    ASSERT_NE(created.module, nullptr);
    // The cast has to target the derived class: OtherProbeModule is itself a ProbeModule, so a
    // cast to the base would succeed for both creators.
    EXPECT_EQ(dynamic_cast<OtherProbeModule*>(created.module), nullptr); // the first creator still builds it
    EXPECT_EQ(created.module->GetStateVersion(), 1u);
}

TEST_F(RegistryFixture, CreateModuleStoresTypeAndVersionBeforePostCreateAndAddsToGraph)
{
    Created created{factory.CreateModule("SVF2Ch", state)};
    auto* probe = dynamic_cast<OtherProbeModule*>(created.module);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetTypeName(), "SVF2Ch");
    EXPECT_EQ(probe->GetStateVersion(), 3u);
    EXPECT_EQ(probe->postCreateCalls, 1);
    // These copies were taken inside PostCreate. If the factory set the name and version
    // afterwards, they would still be the empty string and 0, even though the getters above pass.
    EXPECT_EQ(probe->typeNameAtPostCreate, "SVF2Ch");
    EXPECT_EQ(probe->versionAtPostCreate, 3u);
    EXPECT_EQ(&probe->GetSynthState(), &state);
    // The module joins the graph of the state handed to CreateModule, without a further call from
    // the test.
    EXPECT_EQ(state.GetModuleCount(), 1u);
    // The creator ran FillIO and InitInputPointers: the nd4 input reads the gathered value.
    EXPECT_EQ(probe->GetDSP().inLevel.source, &probe->GetVarInputDesc("inLevel")->output);
}

TEST_F(RegistryFixture, UnknownNamesCreateNothing)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(factory.CreateModule("Missing", state), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateModule: module type Missing does not exist.\n");
    // The name is resolved before anything is built, so a failed lookup leaves the graph empty.
    EXPECT_EQ(state.GetModuleCount(), 0u);
}

TEST_F(RegistryFixture, AliasesCreateTheTargetType)
{
    factory.AddTypeAlias("StereoFilter", "SVF2Ch");
    EXPECT_TRUE(factory.TypeExists("StereoFilter"));

    Created created{factory.CreateModule("StereoFilter", state)};
    ASSERT_NE(created.module, nullptr);
    EXPECT_NE(dynamic_cast<OtherProbeModule*>(created.module), nullptr);
    // The module carries the name and version of the target type; the alias it was asked for
    // leaves no trace in it.
    EXPECT_EQ(created.module->GetTypeName(), "SVF2Ch");
    EXPECT_EQ(created.module->GetStateVersion(), 3u);

    // Display names and panels are not looked up through aliases.
    testing::internal::CaptureStderr();
    EXPECT_EQ(factory.GetNiceNameForTypeName("StereoFilter"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GetNiceNameForTypeName: module type StereoFilter does not exist.\n");
    EXPECT_FALSE(factory.HasModuleGUI("StereoFilter"));
}

TEST_F(RegistryFixture, RefusedAliasesLeaveTheTableAsItWas)
{
    // One valid alias is set up first so that the later cases have something to collide with.
    factory.AddTypeAlias("StereoFilter", "SVF2Ch");
    struct Case
    {
        const char* alias;
        const char* type;
        const char* message;
    };
    // The rows also fix the order of the checks. StereoFilter to Missing breaks two rules, a
    // missing target and a taken alias, and the report is about the target. The last row shows
    // that a target must be a real type, so aliases do not chain.
    const Case cases[] = {
        {"OldThing", "Missing",
         "Error in ModuleFactory::AddTypeAlias(\"OldThing\", \"Missing\"): Missing does not name an existing type.\n"},
        {"StereoFilter", "Missing",
         "Error in ModuleFactory::AddTypeAlias(\"StereoFilter\", \"Missing\"): Missing does not name an existing "
         "type.\n"},
        {"MasterClock", "SVF2Ch",
         "Error in ModuleFactory::AddTypeAlias(\"MasterClock\", \"SVF2Ch\"): MasterClock already names a type.\n"},
        {"StereoFilter", "LadderFilter2Ch",
         "Error in ModuleFactory::AddTypeAlias(\"StereoFilter\", \"LadderFilter2Ch\"): StereoFilter alias already "
         "defined.\n"},
        {"Chained", "StereoFilter",
         "Error in ModuleFactory::AddTypeAlias(\"Chained\", \"StereoFilter\"): StereoFilter does not name an "
         "existing type.\n"},
    };
    for (const Case& c : cases)
    {
        // Capturing anew for each row ties a message to the call that caused it.
        testing::internal::CaptureStderr();
        factory.AddTypeAlias(c.alias, c.type);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    EXPECT_FALSE(factory.TypeExists("OldThing"));
    EXPECT_FALSE(factory.TypeExists("Chained"));
    Created created{factory.CreateModule("StereoFilter", state)};
    ASSERT_NE(created.module, nullptr);
    EXPECT_EQ(created.module->GetTypeName(), "SVF2Ch"); // the first alias still holds
    // An alias from MasterClock to SVF2Ch was refused above, so this name must still build its own
    // type.
    Created clock{factory.CreateModule("MasterClock", state)};
    ASSERT_NE(clock.module, nullptr);
    EXPECT_EQ(clock.module->GetTypeName(), "MasterClock");
}

TEST_F(RegistryFixture, PanelCreatorsAreKeptApartFromTypes)
{
    // No type has a panel until one is registered for it.
    EXPECT_FALSE(factory.HasModuleGUI("SVF2Ch"));
    testing::internal::CaptureStderr();
    // The null arguments do no harm here because no creator is registered that could receive them.
    EXPECT_EQ(factory.CreateModuleGUI("SVF2Ch", nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateModuleGUI: module type SVF2Ch does not exist.");

    // The creators stored in the factory hold references to these locals, so they must not be
    // called once the test body has ended.
    int firstCalls = 0;
    int secondCalls = 0;
    Voltarium::Module* shownModule = nullptr;
    // Returning null avoids building a real panel; the counter and the recorded module pointer are
    // the evidence that the right creator ran.
    factory.RegisterModuleGUIImp(
        [&](VoltariumGUI::ModuleServiceProvider*, Voltarium::Module* module) -> VoltariumGUI::ModuleGUI* {
            ++firstCalls;
            shownModule = module;
            return nullptr;
        },
        "SVF2Ch");
    testing::internal::CaptureStderr();
    factory.RegisterModuleGUIImp(
        [&](VoltariumGUI::ModuleServiceProvider*, Voltarium::Module*) -> VoltariumGUI::ModuleGUI* {
            ++secondCalls;
            return nullptr;
        },
        "SVF2Ch");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "RegisterModuleGUIImp: trying to register module type with name SVF2Ch, but it already exists.");
    EXPECT_TRUE(factory.HasModuleGUI("SVF2Ch"));

    // A former name reaches the panel of its type.
    factory.AddTypeAlias("StereoFilter", "SVF2Ch");
    Created created{factory.CreateModule("SVF2Ch", state)};
    factory.CreateModuleGUI("StereoFilter", nullptr, created.module);
    // One call, since the earlier attempt came before registration and found no creator to run.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(shownModule, created.module);
}

TEST_F(RegistryFixture, OlderSavedValuesAreUpgradedOnLoad)
{
    Created created{factory.CreateModule("Voltage4", state)};
    auto* module = dynamic_cast<UpgradingProbeModule*>(created.module);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->GetStateVersion(), 2u);

    Voltarium::UserValues saved;
    saved.stateVersion = 1;
    // The upgrade moves this list to "inLevel" and doubles its first element, so 3.0 becomes 6.0,
    // within the knob's range of 0 to 10. The third element, 0.25, moves unchanged and is read
    // back below as modulation amount 1.
    saved.cvValues["inOld"] = {3.0f, 0.5f, 0.25f, 1.0f, 1.0f};
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(module->upgradeCalls, 1);
    EXPECT_FLOAT_EQ(module->GetInputValue("inLevel"), 6.0f);
    EXPECT_FLOAT_EQ(*module->GetModulationAmountPointer("inLevel", 1), 0.25f);

    // A record of the current version is not upgraded, and saving writes the current version.
    Voltarium::UserValues current = module->GetUserValues();
    EXPECT_EQ(current.stateVersion, 2u);
    EXPECT_EQ(module->LoadUserValues(current), Voltarium::kLoadGood);
    // The count stays at one because the record already has version 2, the version the module was
    // registered with.
    EXPECT_EQ(module->upgradeCalls, 1);
}

TEST(ModuleFactory, OneProcessWideLock)
{
    const orx::MutexHandle lock = ModuleFactory::GetLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(ModuleFactory::GetLock(), lock);
}

TEST(ModuleFactory, StaticRegistrationRunsUnderTheFactoryLock)
{
    // Static, so that the callback can reach both variables without capturing them.
    static bool lockedDuringRegistration = false;
    static ModuleFactory* registry = nullptr;
    Voltarium::ModuleRegistration registration([](ModuleFactory& factory) {
        registry = &factory;
        bool taken = true;
        // The attempt is made from a second thread because the thread that holds a recursive mutex
        // could take it again. Joining at once keeps the reference to taken valid and makes its
        // value visible here.
        std::thread([&] {
            taken = orx::MutexTryLock(ModuleFactory::GetLock());
            if (taken)
                orx::MutexUnlock(ModuleFactory::GetLock());
        }).join();
        lockedDuringRegistration = !taken;
        // This goes into the process-wide registry and stays there after the test. The leading
        // underscores keep it out of the category and collection lists.
        factory.RegisterModuleType(&Voltarium::CreateModuleObject<ProbeModule>, "RegistryTestProbe", "Probe", "Probe",
                                   "_TEST_", {"_TEST_"}, 1);
    });
    EXPECT_EQ(registry, &ModuleFactory::GetInstance());
    EXPECT_TRUE(lockedDuringRegistration);
    EXPECT_TRUE(ModuleFactory::GetInstance().TypeExists("RegistryTestProbe"));
}

// The module browser reads from the interface thread while registrations may still arrive. Lookups of unknown
// names used to insert into the shared tables without the lock; with growing tables readers then walked freed
// buckets.
TEST(ModuleFactory, BrowserReadsWhileTypesRegister)
{
    ModuleFactory factory;
    constexpr int kTypes = 2000;
    // Readers loop until this turns false, so their lookups overlap the registrations instead of
    // finishing early.
    std::atomic<bool> writing{true};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
    {
        // r is captured by value because the loop changes it. The factory and the flag are
        // captured by reference, so the threads must be joined before those go out of scope.
        readers.emplace_back([&factory, &writing, r] {
            int probe = 0;
            while (writing.load())
            {
                // Reader number and counter make a fresh name on each pass, such as "Unknown2_17",
                // so the lookup misses each time. A lookup that inserted what it missed would keep
                // growing the table.
                const std::string unknown = "Unknown" + std::to_string(r) + "_" + std::to_string(probe++);
                factory.GetTypeNamesForCategory(unknown);
                factory.GetTypeNamesForCollection(unknown);
                // The loop walks its own copy of the list, so categories arriving meanwhile do not
                // disturb it.
                for (const std::string& category : factory.GetCategories())
                    factory.GetTypeNamesForCategory(category);
                factory.TypeExists(unknown);
                factory.HasModuleGUI(unknown);
            }
        });
    }
    for (int i = 0; i < kTypes; ++i)
    {
        const std::string name = "Type" + std::to_string(i);
        // Held for one registration at a time, so readers get their turn between types. The
        // fixture tests do without it because they use a single thread.
        orx::ScopedMutexLock lock(ModuleFactory::GetLock());
        factory.RegisterModuleType(&Voltarium::CreateModuleObject<ProbeModule>, name, name, name, "Voltarium",
                                   {"Category" + std::to_string(i % 50)}, 1);
    }
    // Must come before the joins, or the readers would loop forever.
    writing.store(false);
    for (std::thread& reader : readers)
        reader.join();

    // i % 50 spreads the 2000 types over 50 categories of 40 each. Category7 gets Type7, Type57
    // and so on, with Type7 first. A higher count would mean that unknown names had been added.
    EXPECT_EQ(factory.GetCategories().size(), 50u);
    EXPECT_EQ(factory.GetTypeNamesForCollection("Voltarium").size(), static_cast<std::size_t>(kTypes));
    EXPECT_EQ(factory.GetTypeNamesForCategory("Category7").front(), "Type7");
}
