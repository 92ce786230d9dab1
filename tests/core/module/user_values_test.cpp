// Taking a module's user values and loading them back, with every outcome code and an upgrade of an old record.
#include <gtest/gtest.h>

#include <functional>

#include "core/llon/llon.h"
#include "core/module.h"
#include "test_module.h"

namespace
{

using namespace VoltariumTest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Voltarium::LoadResult;
using Voltarium::UserValues;

// Keeps a string and a few bytes of its own. Version 2 renamed the CV input "inVolume" to "inLevel" and moved the
// string key "name" to "title".
class StoringModule final : public Voltarium::ModuleWrapper<TestDsp>
{
public:
    using ModuleWrapper::ModuleWrapper;

    void FillIO() override
    {
        DeclareKnob("Level", GetDSP().inLevel, 0.0f, 10.0f);
        DeclareAudioInput("In", GetDSP().inAudio);
        // Covers the attenuator of a renamed audio input without any upgrade. CV names aren't
        // translated this way, which is why "inVolume" is handled in UpgradeUserValues.
        DeclareRenamedIO("inSignal", "inAudio");
    }

    // The key is written even when the title is empty, so a record saved by this class always
    // satisfies LoadStrings.
    void SaveStrings(std::unordered_map<std::string, std::string>& strings) override { strings["title"] = title; }

    void SaveData(std::vector<char>& data) override { data = bytes; }

    // Returning false is what LoadUserValues turns into kLoadStringsError. The title is left as it
    // was in that case.
    bool LoadStrings(const std::unordered_map<std::string, std::string>& strings) override
    {
        const auto found = strings.find("title");
        if (found == strings.end())
        {
            return false;
        }
        title = found->second;
        return true;
    }

    bool LoadData(const std::vector<char>& data) override
    {
        // The bytes are taken over before the answer is given, so a refusal here changes the
        // result code but doesn't undo the copy.
        bytes = data;
        return !refuseData;
    }

    // Empties the record it is given, because the contents are moved out rather than copied. The
    // caller of LoadUserValues must still find its own record intact, which
    // OlderRecordIsUpgradedOnceBeforeLoading checks.
    UserValues UpgradeUserValues(UserValues& saved) override
    {
        ++upgrades;
        UserValues upgraded = std::move(saved);
        // Taking the entry out as a node lets its key be changed without copying the floats. When
        // the old name is absent the node is empty and the record passes through unchanged.
        if (auto old = upgraded.cvValues.extract("inVolume"))
        {
            old.key() = "inLevel";
            // If "inLevel" were already present, insert would keep that entry and the old one
            // would be lost.
            upgraded.cvValues.insert(std::move(old));
        }
        if (auto old = upgraded.strings.extract("name"))
        {
            old.key() = "title";
            upgraded.strings.insert(std::move(old));
        }
        // Needed for the strings and data to load: they are skipped when the record's version
        // still differs from the module's after the upgrade. The number is that of the layout
        // produced here, so it has to rise with any further step added above.
        upgraded.stateVersion = 2;
        return upgraded;
    }

    std::string title;
    std::vector<char> bytes;
    // Makes LoadData fail on demand, to reach the data error code.
    bool refuseData = false;
    // Counts the calls, so tests can tell that an upgrade ran once or not at all.
    int upgrades = 0;
};

template <typename T>
ModulePtr<T> MakeVersioned(Voltarium::SynthState& state, std::uint32_t version, const char* typeName)
{
    auto module = Make<T>(state);
    // LoadUserValues compares this version with the record's stateVersion, and puts the type name
    // into its messages.
    module->SetTypeAndVersion(typeName, version);
    return module;
}

TEST(ModuleUserValues, RoundTripIntoAFreshModule)
{
    auto state = NewState();
    auto source = MakeVersioned<StoringModule>(*state, 2, "Storing");
    source->SetInputValue("inLevel", 7.5f);
    *source->GetModulationAmountPointer("inLevel", 2) = -0.5f;
    source->SetInputValue("inAudio", 2.5f);
    source->title = "lead";
    source->bytes = {1, 0, 2};
    // Stands in for a connected cable: the value is now read from elsewhere, while the knob's own
    // 7.5 stays in place and is what must be saved.
    source->GetVarInputDesc("inLevel")->valueSource = &source->GetVarInputDesc("inLevel")->output;
    source->GetVarInputDesc("inLevel")->output = 99.0f; // a cable's value is not saved

    const UserValues saved = source->GetUserValues();
    EXPECT_EQ(saved.stateVersion, 2u);
    // The knob's value comes first, followed by the four slot amounts. Slot 2 is therefore at
    // index 3, and the untouched amounts keep their initial 1.
    EXPECT_EQ(saved.cvValues.at("inLevel"), (std::vector<float>{7.5f, 1.0f, 1.0f, -0.5f, 1.0f}));
    EXPECT_EQ(saved.attenuators.at("inAudio"), 2.5f);
    EXPECT_EQ(saved.strings.at("title"), "lead");
    EXPECT_EQ(saved.data, (std::vector<char>{1, 0, 2}));

    auto copy = MakeVersioned<StoringModule>(*state, 2, "Storing");
    CaptureStderr();
    EXPECT_EQ(copy->LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(GetCapturedStderr(), "");
    // Taking the values again and comparing whole records covers every part at once, including any
    // that the single checks above leave out.
    EXPECT_EQ(copy->GetUserValues(), saved);
    // Equal versions need no upgrade.
    EXPECT_EQ(copy->upgrades, 0);
}

TEST(ModuleUserValues, EachOutcomeCodeAndWhatStillGetsApplied)
{
    struct Case
    {
        const char* label;
        // The record is always version 1, so 1 here means the same version and 0 makes the record
        // newer than the module.
        std::uint32_t moduleVersion;
        // Runs on a record that already holds a title and an attenuator, so an edit can either add
        // to them or replace them.
        std::function<void(UserValues&)> edit;
        bool refuseData;
        LoadResult expected;
        std::string errors;
    };
    // Every case must set "inLevel" to 3 and its last amount to 0.4, since the checks after the
    // load are shared. They show that the values are applied whatever the outcome code says.
    const Case cases[] = {
        {"six floats: five applied", 1, [](UserValues& v) { v.cvValues["inLevel"] = {3, 0.1f, 0.2f, 0.3f, 0.4f, 9}; },
         false, Voltarium::kLoadTooManyModulationValues, ""},
        {"unknown names outrank too many", 1,
         [](UserValues& v) {
             // One value and four amounts make five; the 9 is surplus and is dropped without a
             // message.
             v.cvValues["inLevel"] = {3, 0.1f, 0.2f, 0.3f, 0.4f, 9};
             v.cvValues["inGone"] = {1};
             // Unknown names are each reported on stderr, and loading goes on after them. Both
             // this and the surplus float occur here, and the unknown names decide the result.
             v.attenuators["inMissing"] = 1;
         },
         false, Voltarium::kLoadUnknownValues,
         "Module::LoadUserValues: unknown CV input inGone in module Storing\n"
         "Module::LoadUserValues: unknown audio input inMissing in module Storing\n"},
        {"strings refused, data refused too", 1,
         [](UserValues& v) {
             v.cvValues["inLevel"] = {3, 0.1f, 0.2f, 0.3f, 0.4f};
             // Replaces the whole map, so "title" is gone and LoadStrings returns false. With the
             // data refused as well, the strings error is the one returned, although its code is
             // the lower of the two.
             v.strings = {{"other", "x"}};
         },
         true, Voltarium::kLoadStringsError, ""},
        {"data refused", 1,
         [](UserValues& v) {
             // The title from the base record is still there, so the strings load and only the
             // data fails.
             v.cvValues["inLevel"] = {3, 0.1f, 0.2f, 0.3f, 0.4f};
         },
         true, Voltarium::kLoadDataError, ""},
        {"newer record: values applied, strings and data skipped", 0,
         [](UserValues& v) {
             v.cvValues["inLevel"] = {3, 0.1f, 0.2f, 0.3f, 0.4f};
             // The unknown name is still reported, but the newer version takes precedence in the
             // result.
             v.cvValues["inGone"] = {1};
         },
         true, Voltarium::kLoadNewerVersion,
         "Module::LoadUserValues: unknown CV input inGone in module Storing\n"
         "Module::LoadUserValues: not loading data because of mismatched version number\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh module for each case, so values applied by an earlier one can't satisfy the
        // checks.
        auto state = NewState();
        auto module = MakeVersioned<StoringModule>(*state, c.moduleVersion, "Storing");
        module->refuseData = c.refuseData;
        UserValues saved;
        saved.stateVersion = 1;
        saved.strings = {{"title", "kept"}};
        saved.attenuators["inSignal"] = 0.5f; // an old name, translated
        // Has to come after the base entries are filled in, or the edits that replace them would
        // be overwritten.
        c.edit(saved);

        CaptureStderr();
        const LoadResult result = module->LoadUserValues(saved);
        const std::string errors = GetCapturedStderr();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(module->GetInputValue("inLevel"), 3.0f);
        EXPECT_EQ(*module->GetModulationAmountPointer("inLevel", 3), 0.4f);
        // "inSignal" was declared as the old name of "inAudio", so the 0.5 lands there in every
        // case, the newer record included.
        EXPECT_EQ(*module->GetAudioInputAttenuatorPointer("inAudio"), 0.5f);
        EXPECT_EQ(module->upgrades, 0) << "only older records are upgraded";
    }
}

TEST(ModuleUserValues, ShortOrEmptyCVEntriesChangeOnlyWhatTheyHold)
{
    auto state = NewState();
    auto module = MakeVersioned<TestModule>(*state, 0, "Test");
    *module->GetModulationAmountPointer("inLevel", 0) = 0.25f;

    UserValues saved;
    // Holds the value but no amounts. Slot 0 was set to 0.25 beforehand, so a loader that reset
    // missing amounts to 1 would be caught.
    saved.cvValues["inLevel"] = {6.0f};
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(module->GetInputValue("inLevel"), 6.0f);
    EXPECT_EQ(*module->GetModulationAmountPointer("inLevel", 0), 0.25f);

    // An entry with no floats at all is valid too: the name is known, nothing is applied and the 6
    // from the previous load remains.
    saved.cvValues["inLevel"] = {};
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadGood);
    EXPECT_EQ(module->GetInputValue("inLevel"), 6.0f);
}

TEST(ModuleUserValues, OlderRecordIsUpgradedOnceBeforeLoading)
{
    auto state = NewState();
    auto module = MakeVersioned<StoringModule>(*state, 2, "Storing");
    UserValues saved;
    saved.stateVersion = 1;
    saved.cvValues["inVolume"] = {4.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    saved.strings["name"] = "bass";

    CaptureStderr();
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadGood);
    // Silence shows that the renaming came before the lookup; "inVolume" would otherwise be
    // reported as an unknown CV input.
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(module->upgrades, 1);
    EXPECT_EQ(module->GetInputValue("inLevel"), 4.0f);
    EXPECT_EQ(module->title, "bass") << "strings load once the upgrade brings the record to the module's version";
    EXPECT_EQ(saved.cvValues.count("inVolume"), 1u) << "the caller's record is not touched";
}

TEST(ModuleUserValues, DefaultUpgradeKeepsTheOldVersionAndSkipsStringsAndData)
{
    auto state = NewState();
    // TestModule doesn't override UpgradeUserValues, so the record stays at version 2 against the
    // module's 3.
    auto module = MakeVersioned<TestModule>(*state, 3, "Test");
    UserValues saved;
    saved.stateVersion = 2;
    saved.cvValues["inMode"] = {1.0f};
    saved.cvValues["inGain"] = {1.0f}; // an old CV name is not translated
    saved.attenuators["inSignal"] = 2.0f;
    saved.strings["x"] = "y";

    CaptureStderr();
    // The leftover version difference only prints a message here. It doesn't set the result,
    // unlike a record newer than the module, so the unknown "inGain" decides it.
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadUnknownValues);
    // The string "x" brings no complaint from the default LoadStrings, because that loader is
    // never called when the versions differ.
    EXPECT_EQ(GetCapturedStderr(), "Module::LoadUserValues: unknown CV input inGain in module Test\n"
                                   "Module::LoadUserValues: not loading data because of mismatched version number\n");
    EXPECT_EQ(module->GetInputValue("inMode"), 1.0f);
    EXPECT_EQ(*module->GetAudioInputAttenuatorPointer("inAudio"), 2.0f);
}

TEST(ModuleUserValues, DefaultStringAndDataLoadersAcceptOnlyNothing)
{
    auto state = NewState();
    // Version 0 matches that of a default record, so the loaders for strings and data are really
    // reached.
    auto module = MakeVersioned<TestModule>(*state, 0, "Test");
    UserValues saved;
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadGood);

    saved.data = {1};
    CaptureStderr();
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadDataError);
    EXPECT_EQ(GetCapturedStderr(), "Module::LoadData: trying to load data from default implementation. This function "
                                   "should have an override for module type Test\n");

    // The byte from the previous step is still in the record, so both loaders now have something
    // to refuse. The two messages below show that a failure in the strings doesn't keep the data
    // from being tried.
    saved.strings["a"] = "b";
    CaptureStderr();
    EXPECT_EQ(module->LoadUserValues(saved), Voltarium::kLoadStringsError);
    EXPECT_EQ(GetCapturedStderr(),
              "Module::LoadStrings: trying to load data from default implementation. This function should have an "
              "override for module type Test\n"
              "Module::LoadData: trying to load data from default implementation. This function should have an "
              "override for module type Test\n");
}

TEST(ModuleUserValues, RecordsCopyAndMoveAsValues)
{
    UserValues values;
    values.stateVersion = 4;
    values.cvValues["inA"] = {1, 2};
    values.attenuators["inB"] = 3;
    values.strings["c"] = "d";
    values.data = {5};

    UserValues copy = values;
    EXPECT_EQ(copy, values);
    UserValues moved = std::move(values);
    EXPECT_EQ(moved, copy);
    // This includes stateVersion. A member-by-member move would leave the number at 4, so the
    // record has to reset it itself.
    EXPECT_EQ(values, UserValues{}) << "a moved-from record is empty";

    UserValues assigned;
    // Move assignment has to empty its source just as move construction does.
    assigned = std::move(moved);
    EXPECT_EQ(assigned, copy);
    EXPECT_EQ(moved, UserValues{});
}

TEST(ModuleUserValues, LoadResultNames)
{
    // The codes are written as plain numbers to pin the numbering as well as the names. Values on
    // either side of the known range, here 7 and -1, fall back to "kUnknownError".
    const std::pair<int, const char*> names[] = {{0, "kLoadGood"},          {1, "kLoadTooManyModulationValues"},
                                                 {2, "kLoadUnknownValues"}, {3, "kLoadStringsError"},
                                                 {4, "kLoadDataError"},     {5, "kLoadNewerVersion"},
                                                 {6, "kNoSpaceLeft"},       {7, "kUnknownError"},
                                                 {-1, "kUnknownError"}};
    for (const auto& [code, name] : names)
    {
        EXPECT_STREQ(Voltarium::GetLoadResultName(code), name) << code;
    }
}

// Saved values leave the process as Llon text (patches, undo snapshots); nothing may be lost on the way.
UserValues ThroughLlonText(const UserValues& values, bool compact)
{
    // The data bytes are not carried over, so a record compared after this trip must have none.
    orx::Llon record = orx::Llon::MakeTable();
    // A double holds every 32-bit unsigned number exactly, so the version comes back unchanged
    // from the cast below.
    record.Append("version", static_cast<double>(values.stateVersion));
    record.Append("cv", orx::Llon(values.cvValues));
    record.Append("attenuators", orx::Llon(values.attenuators));
    record.Append("strings", orx::Llon(values.strings));

    orx::Llon read = orx::Llon::Deserialize(record.Serialize(false, compact));
    UserValues back;
    back.stateVersion = static_cast<std::uint32_t>(read.Index("version").number);
    back.cvValues = read.Index("cv").ToFloatVectorMap();
    back.attenuators = read.Index("attenuators").ToFloatMap();
    back.strings = read.Index("strings").ToStringMap();
    return back;
}

TEST(ModuleUserValues, SurviveLlonTextInBothForms)
{
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "pretty");
        auto state = NewState();
        auto source = MakeVersioned<StoringModule>(*state, 2, "Storing");
        // One third has no finite decimal form, so it survives only if the text carries enough
        // digits to give back the same float.
        source->SetInputValue("inLevel", 1.0f / 3.0f);
        *source->GetModulationAmountPointer("inLevel", 1) = -0.125f;
        source->SetInputValue("inAudio", 4.75f);
        // Both the quotation mark and the line break have to be escaped in the text and restored
        // on reading.
        source->title = "quote \" and\nnewline";
        const UserValues saved = source->GetUserValues();

        const UserValues read = ThroughLlonText(saved, compact);
        auto copy = MakeVersioned<StoringModule>(*state, 2, "Storing");
        EXPECT_EQ(copy->LoadUserValues(read), Voltarium::kLoadGood);
        // Compared with the record from before the text, so a loss in either writing or reading
        // shows up. The source has no bytes set, which keeps the data equal.
        EXPECT_EQ(copy->GetUserValues(), saved);

        // A record written by an older version is upgraded after the text round trip as well.
        UserValues old = saved;
        old.stateVersion = 1;
        old.cvValues = {{"inVolume", {2.0f, 1.0f, 1.0f, 1.0f, 1.0f}}};
        old.strings = {{"name", "pad"}};
        // A new module, so the level and title checked below can only come from the upgraded
        // record.
        auto upgraded = MakeVersioned<StoringModule>(*state, 2, "Storing");
        // The upgrade depends on the version surviving the text: if it came back as 2, "inVolume"
        // would be unknown and the title missing.
        EXPECT_EQ(upgraded->LoadUserValues(ThroughLlonText(old, compact)), Voltarium::kLoadGood);
        EXPECT_EQ(upgraded->GetInputValue("inLevel"), 2.0f);
        EXPECT_EQ(upgraded->title, "pad");
    }
}

} // namespace
