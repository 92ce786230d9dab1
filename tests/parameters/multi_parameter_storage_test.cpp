// The host's and the private parameter storage: values, definitions, text limits and what reaches the host.

#include "fake_vst2_adapter.h"
#include "parameters/multi_parameter_storage_private.h"
#include "parameters/multi_parameter_storage_vst.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using namespace parameters_test;

// Growing from 2 to 4 keeps slot 1 as it was, while shrinking to 1 drops it together with its
// definition.
TEST(MultiParameterStorage, ResizingKeepsValuesAndDefinitions)
{
    MultiParameterStoragePrivate storage;
    storage.Resize(2);
    storage.SetValue(1, 0.25f);
    ASSERT_TRUE(storage.DefineParameter(1, "Drive", 0.0f, 10.0f, 5.0f, false, true, "decibels", 1.0f, {}));
    storage.Resize(4);
    EXPECT_EQ(storage.GetNumParameters(), 4u);
    EXPECT_FLOAT_EQ(storage.GetValue(1), 0.25f);
    EXPECT_EQ(storage.GetDefinition(1)->GetName(), "Drive");
    EXPECT_FLOAT_EQ(storage.GetValue(3), 0.0f);
    // Slot 3 was added by the second Resize and has not been defined. Its definition exists all
    // the same and maps 0.3 to 0.3, so callers get a usable pointer for each index below the
    // count.
    EXPECT_FLOAT_EQ(storage.GetDefinition(3)->ToPlain(0.3f), 0.3f);
    storage.Resize(1);
    // After shrinking, index 1 lies beyond the count: the definition is a null pointer and the
    // value reads as 0, so callers must test the pointer before they use it.
    EXPECT_EQ(storage.GetDefinition(1), nullptr);
    EXPECT_FLOAT_EQ(storage.GetValue(1), 0.0f);
}

TEST(MultiParameterStorage, IgnoresIndexesBeyondTheCountAndRangesThatAreNotFinite)
{
    MultiParameterStoragePrivate storage;
    storage.Resize(1);
    storage.SetValue(5, 0.5f);
    EXPECT_FLOAT_EQ(storage.GetValue(5), 0.0f);
    // With one parameter the only valid index is 0, so 1 is the first refused one. Defining does
    // not grow the storage; Resize has to come first.
    EXPECT_FALSE(storage.DefineParameter(1, "Beyond", 0.0f, 1.0f, 0.5f, false, true, nullptr, 1.0f, {}));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(storage.DefineParameter(0, "Endless", 0.0f, inf, 1.0f, false, true, nullptr, 1.0f, {}));
    EXPECT_FALSE(storage.DefineParameter(0, "Unknown", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f, false, true,
                                         nullptr, 1.0f, {}));
    // Revision 0 is that of a slot without an accepted definition, so a refused call leaves no
    // partial change behind.
    EXPECT_EQ(storage.GetDefinition(0)->GetRevision(), 0u);
}

TEST(MultiParameterStorage, TextLimitsFollowTheStorageAndTheHost)
{
    // The storage without a host has limits of its own, 64 and 32 characters. The host's storage
    // below allows only 8 for a value.
    MultiParameterStoragePrivate hidden;
    EXPECT_EQ(hidden.GetMaxNameLength(), 64u);
    EXPECT_EQ(hidden.GetMaxValueLength(), 32u);

    Vst2HostState host;
    FakeAdapter adapter(&host);
    MultiParameterStorageVST plain(adapter);
    EXPECT_EQ(plain.GetMaxNameLength(), 64u);
    EXPECT_EQ(plain.GetMaxValueLength(), 8u);

    host.vendorString = "MAGIX";
    // A new storage is built after the vendor string has changed, so that its limits are those for
    // this host.
    MultiParameterStorageVST magix(adapter);
    EXPECT_EQ(magix.GetMaxNameLength(), 8u);
    EXPECT_EQ(magix.GetMaxValueLength(), 8u);

    host.vendorString = "MAGIX Software";
    // A longer vendor string that merely starts with the same word gets the ordinary 64, so the
    // match is on the whole string and not on its beginning.
    EXPECT_EQ(MultiParameterStorageVST(adapter).GetMaxNameLength(), 64u);
}

TEST(MultiParameterStorageVST, SendsAutomationGesturesAndDisplayUpdatesToTheHost)
{
    Vst2HostState host;
    FakeAdapter adapter(&host);
    MultiParameterStorageVST storage(adapter);
    storage.Resize(3);
    // Drops whatever the setup sent, so that the list below holds only what the following calls
    // cause.
    host.requests.clear();

    storage.BeginEdit(2);
    storage.SetValueAutomated(2, 0.75f);
    storage.EndEdit(2);
    storage.InfoChanged();
    // The plain setter stores without telling the host, which is why no "automate 1" appears in
    // the expected list.
    storage.SetValue(1, 0.5f);
    storage.SetValueAutomated(7, 0.5f); // beyond the count: neither stored nor sent

    EXPECT_EQ(Requests(host, {audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit, audioMasterUpdateDisplay}),
              (std::vector<std::string>{"begin 2", "automate 2 0.750", "end 2", "update display 0"}));
    EXPECT_FLOAT_EQ(storage.GetValue(2), 0.75f);
    EXPECT_FLOAT_EQ(storage.GetValue(1), 0.5f);
}

TEST(MultiParameterStorageVST, StoresAutomationWithoutAHostCallback)
{
    // An adapter without host state stands for a plug-in that has no callback to call. Values must
    // still be stored, and gestures and display updates must return quietly.
    FakeAdapter adapter(nullptr);
    MultiParameterStorageVST storage(adapter);
    storage.Resize(1);
    storage.SetValueAutomated(0, 0.3f);
    storage.BeginEdit(0);
    storage.InfoChanged();
    EXPECT_FLOAT_EQ(storage.GetValue(0), 0.3f);
    EXPECT_EQ(storage.GetMaxNameLength(), 64u);
}

// The gesture and automation calls exist here too, so a controller can treat both storages alike;
// the only effect left is the stored value.
TEST(MultiParameterStoragePrivate, TellsNoOne)
{
    MultiParameterStoragePrivate storage;
    storage.Resize(1);
    storage.SetValueAutomated(0, 0.6f);
    storage.BeginEdit(0);
    storage.EndEdit(0);
    storage.InfoChanged();
    EXPECT_FLOAT_EQ(storage.GetValue(0), 0.6f);
}

} // namespace
