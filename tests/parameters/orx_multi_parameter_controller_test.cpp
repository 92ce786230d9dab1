// The parameter controller over the host's storage (with a recording VST2 host) and the private one: what reaches
// the host and in which order, what reaches the listener, suppression, and out-of-range indexes.

#include "fake_vst2_adapter.h"
#include "parameters/multi_parameter_storage_private.h"
#include "parameters/multi_parameter_storage_vst.h"
#include "parameters/orx_multi_parameter_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace parameters_test;

// Notes each call as an index and a plain value in a vector that belongs to the test. The vector
// is held by reference, so it must outlive the listener.
class RecordingListener final : public OrxParameterListener
{
public:
    explicit RecordingListener(std::vector<std::pair<std::uint64_t, float>>& heard, bool* deleted = nullptr)
        : heard_(heard), deleted_(deleted)
    {}
    // Sets a flag outside the object, since the object itself cannot be asked once it is deleted.
    // Tests that do not care about deletion pass no flag.
    ~RecordingListener() override
    {
        if (deleted_ != nullptr)
        {
            *deleted_ = true;
        }
    }
    void ParameterChanged(std::uint64_t index, float value) override { heard_.emplace_back(index, value); }

private:
    std::vector<std::pair<std::uint64_t, float>>& heard_;
    bool* deleted_;
};

using Heard = std::vector<std::pair<std::uint64_t, float>>;

/** An instance's two storages: three host parameters (cutoff, a waveform switch, one the host cannot automate)
    and two hidden ones. */
class ControllerTest : public ::testing::Test
{
protected:
    // Resizing comes first because a definition for an index beyond the count is refused. A
    // controller over both storages numbers them through: 0 to 2 are the host's parameters, 3 and
    // 4 the hidden ones. The requests are cleared so that each test sees only its own.
    ControllerTest() : adapter(&host), hostStorage(adapter)
    {
        hostStorage.Resize(3);
        hiddenStorage.Resize(2);
        hostStorage.DefineParameter(0, "Cutoff", 20.0f, 20000.0f, 1000.0f, false, true, "hertz", 1.0f, {});
        // A stepped parameter with the values 0, 1, 2 and 3, one for each name; as normalised
        // values they are 0, 1/3, 2/3 and 1.
        hostStorage.DefineParameter(1, "Wave", 0.0f, 3.0f, 0.0f, true, true, nullptr, 1.0f, {"a", "b", "c", "d"});
        // The middle 8.5 is exactly halfway between 1 and 16, so this range is not skewed. The
        // last of the two flags is false: the host cannot automate it.
        hostStorage.DefineParameter(2, "Voices", 1.0f, 16.0f, 8.5f, false, false, nullptr, 1.0f, {});
        // Only slot 1 is defined. Slot 0, the controller's parameter 3, keeps the plain range from
        // 0 to 1.
        hiddenStorage.DefineParameter(1, "Hidden", 0.0f, 10.0f, 5.0f, false, false, nullptr, 1.0f, {});
        host.requests.clear();
    }

    std::vector<std::string> HostHeard()
    {
        return Requests(host,
                        {audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit, audioMasterUpdateDisplay});
    }

    Vst2HostState host;
    FakeAdapter adapter;
    MultiParameterStorageVST hostStorage;
    MultiParameterStoragePrivate hiddenStorage;
    Heard heard;
};

TEST_F(ControllerTest, AutomationGesturesAndInfoChangesReachTheHostInOrder)
{
    OrxMultiParameterController controller(hostStorage, true);
    controller.BeginParameterChange(0);
    controller.SetParameter(0, 1000.0f);
    controller.SetParameter(0, 20000.0f);
    controller.EndParameterChange(0);
    controller.BeginParameterChange(1);
    controller.SetParameter(1, 2.0f);
    controller.EndParameterChange(1);
    hostStorage.InfoChanged();

    // The cutoff's middle, 1000, is sent as 0.500 and its maximum as 1.000. Step 2 of 0 to 3 is
    // 0.6667, which the recorded text gives as 0.666, while the storage keeps the full value.
    EXPECT_EQ(HostHeard(), (std::vector<std::string>{"begin 0", "automate 0 0.500", "automate 0 1.000", "end 0",
                                                     "begin 1", "automate 1 0.666", "end 1", "update display 0"}));
    EXPECT_FLOAT_EQ(hostStorage.GetValue(1), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(controller.GetParameter(0), 20000.0f);
}

TEST_F(ControllerTest, GesturesOnlyForAutomatableHostParameters)
{
    // This controller does report, so the silence comes from the parameters: one is not
    // automatable, one is hidden and one does not exist (the count is 5).
    OrxMultiParameterController controller(hostStorage, &hiddenStorage, true);
    controller.BeginParameterChange(2); // not automatable
    controller.EndParameterChange(2);
    controller.BeginParameterChange(4); // hidden
    controller.EndParameterChange(4);
    controller.BeginParameterChange(99);
    EXPECT_TRUE(HostHeard().empty());
}

TEST_F(ControllerTest, ValuesSetByTheHostReachTheListenerAfterSynchronisation)
{
    OrxMultiParameterController controller(hostStorage, &hiddenStorage, false);
    RecordingListener listener(heard);
    controller.SetListener(&listener);

    // Storing alone calls no listener. The host may write from a thread where running a listener
    // would be wrong, so the news waits until the controller looks.
    hostStorage.SetValue(0, 0.5f); // as the host's setParameter does
    hiddenStorage.SetValue(1, 0.25f);
    EXPECT_TRUE(heard.empty());

    controller.SyncParameters();
    // The listener is told plain values under the controller's own indexes: 0.5 is the cutoff's
    // middle, 1000, and slot 1 of the hidden storage is parameter 3 + 1 = 4, where 0.25 of 0 to 10
    // is 2.5.
    EXPECT_EQ(heard, (Heard{{0, 1000.0f}, {4, 2.5f}}));
    EXPECT_FLOAT_EQ(controller.GetParameter(0), 1000.0f);
    EXPECT_FLOAT_EQ(controller.GetParameter(4), 2.5f);

    // Nothing changed since: nothing to tell.
    controller.SyncParameters();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ControllerTest, ReadingNoticesNewValuesAndNewDefinitions)
{
    OrxMultiParameterController controller(hostStorage, true);
    RecordingListener listener(heard);
    controller.SetListener(&listener);

    hostStorage.SetValue(2, 1.0f);
    // A read is enough to notice a new value: it updates what the controller remembers and tells
    // the listener, without a call to SyncParameters.
    EXPECT_FLOAT_EQ(controller.GetParameter(2), 16.0f);
    // The stored value stays at 1.0, but with the new range it now means 32 instead of 16. The
    // controller has to notice the new definition as well as new values, or it would go on
    // returning 16.
    hostStorage.DefineParameter(2, "Voices", 1.0f, 32.0f, 16.5f, false, false, nullptr, 1.0f, {});
    EXPECT_FLOAT_EQ(controller.GetParameter(2), 32.0f);
    EXPECT_FLOAT_EQ(controller.GetParameter(2), 32.0f);
    // Two entries for three reads: the last one found neither a new value nor a new definition.
    EXPECT_EQ(heard, (Heard{{2, 16.0f}, {2, 32.0f}}));
}

TEST_F(ControllerTest, AValueTheStorageStillHoldsIsNotStoredAgain)
{
    OrxMultiParameterController controller(hostStorage, true);
    controller.SetParameter(1, 2.0f);
    host.requests.clear();
    // The storage already holds this value, so neither a write nor an automation message follows.
    // Repeated sets then do not flood the host.
    controller.SetParameter(1, 2.0f);
    EXPECT_TRUE(HostHeard().empty());

    // A host write the controller has not read yet: the same value set again must still reach the storage, or
    // the host's value would win over it (a patch loaded after the write reports its values this way).
    hostStorage.SetValue(1, 0.0f);
    controller.SetParameter(1, 2.0f);
    // The comparison has to be with what the storage holds now. The controller itself still
    // remembers 2, and comparing with that alone would have skipped this write.
    EXPECT_EQ(HostHeard(), (std::vector<std::string>{"automate 1 0.666"}));
    EXPECT_FLOAT_EQ(hostStorage.GetValue(1), 2.0f / 3.0f);
}

TEST_F(ControllerTest, KeepsThePlainValueAsSet)
{
    OrxMultiParameterController controller(hostStorage, true);
    controller.SetParameter(0, 20000.0f);
    controller.SetParameter(0, 30000.0f); // beyond the range: normalised 1 again, so the host hears nothing new
    // The storage holds only the normalised 1, which would read back as 20000. The 30000 therefore
    // comes from the plain value that the controller keeps beside it.
    EXPECT_FLOAT_EQ(controller.GetParameter(0), 30000.0f);
    EXPECT_EQ(HostHeard(), (std::vector<std::string>{"automate 0 1.000"}));
}

TEST_F(ControllerTest, SuppressedNotificationsStoreWithoutTellingTheHost)
{
    OrxMultiParameterController controller(hostStorage, true);
    {
        // Two scopes are nested, as when one suppressing function calls another. Gestures are held
        // back as well as values, so the host does not get a begin without its end.
        OrxParameterControllerInterface::SuppressNotifications outer(controller);
        OrxParameterControllerInterface::SuppressNotifications inner(controller);
        controller.BeginParameterChange(0);
        controller.SetParameter(0, 1000.0f);
        controller.EndParameterChange(0);
    }
    EXPECT_TRUE(HostHeard().empty());
    // Suppression concerns only the messages: the value is in the storage, 1000 being the middle
    // and so 0.5.
    EXPECT_FLOAT_EQ(hostStorage.GetValue(0), 0.5f);

    // Both scopes have ended, so changes are reported again. The minimum of 20 is sent as 0.
    controller.SetParameter(0, 20.0f);
    EXPECT_EQ(HostHeard(), (std::vector<std::string>{"automate 0 0.000"}));
}

TEST_F(ControllerTest, TheKernelsControllerNeverReportsToTheHost)
{
    OrxMultiParameterController controller(hostStorage, &hiddenStorage, false);
    controller.BeginParameterChange(0);
    controller.SetParameter(0, 20000.0f);
    controller.EndParameterChange(0);
    // Parameter 4 is slot 1 of the hidden storage, where 10 is the maximum and is stored as 1.
    controller.SetParameter(4, 10.0f);
    EXPECT_TRUE(HostHeard().empty());
    EXPECT_FLOAT_EQ(hostStorage.GetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(hiddenStorage.GetValue(1), 1.0f);
}

TEST_F(ControllerTest, IgnoresIndexesBeyondItsParameters)
{
    OrxMultiParameterController controller(hostStorage, &hiddenStorage, true);
    EXPECT_EQ(controller.GetNumParameters(), 5u);
    controller.SetParameter(5, 1.0f);
    // The largest 64-bit index. A check that added something to the index first would wrap round
    // to a small number and let it through.
    controller.SetParameter(~std::uint64_t{0}, 1.0f);
    EXPECT_EQ(controller.GetParameter(5), 0.0f);
    EXPECT_EQ(controller.GetParameter(~std::uint64_t{0}), 0.0f);

    // A storage that grows later leaves the new parameters outside the controller.
    hiddenStorage.Resize(3);
    hiddenStorage.SetValue(2, 1.0f);
    // The count was fixed at 5 when the controller was built. Reading slot 2 of the grown storage
    // through index 5 must give 0 and not the 1 just stored.
    EXPECT_EQ(controller.GetParameter(5), 0.0f);
    EXPECT_TRUE(HostHeard().empty());
}

TEST_F(ControllerTest, StartsFromTheStoredValues)
{
    hostStorage.SetValue(0, 1.0f);
    // Halfway along 0 to 3 is 1.5, which is no step; the definition rounds it to 2, as the read
    // below expects.
    hostStorage.SetValue(1, 0.5f);
    OrxMultiParameterController controller(hostStorage, true);
    RecordingListener listener(heard);
    controller.SetListener(&listener);
    EXPECT_FLOAT_EQ(controller.GetParameter(0), 20000.0f);
    EXPECT_FLOAT_EQ(controller.GetParameter(1), 2.0f);
    controller.SyncParameters();
    // The controller took over the stored values when it was built, so the first synchronisation
    // has no news. Otherwise each new controller would report all parameters as changed.
    EXPECT_TRUE(heard.empty());
}

TEST_F(ControllerTest, ListenerAndControllerUnlinkWhicheverGoesFirst)
{
    auto controller = std::make_unique<OrxMultiParameterController>(hostStorage, true);
    {
        // The listener is destroyed at the end of this block and has to clear the controller's
        // pointer to it, or the next change would call a dead object.
        RecordingListener shortLived(heard);
        controller->SetListener(&shortLived);
        EXPECT_EQ(shortLived.GetController(), controller.get());
    }
    EXPECT_EQ(controller->GetListener(), nullptr);

    RecordingListener longLived(heard);
    controller->SetListener(&longLived);
    // The other way round: the controller goes first and has to clear the listener's pointer,
    // which the listener's own destructor would otherwise follow.
    controller.reset();
    EXPECT_EQ(longLived.GetController(), nullptr);
}

TEST_F(ControllerTest, ANewListenerDetachesTheOldOne)
{
    OrxMultiParameterController controller(hostStorage, true);
    Heard first;
    RecordingListener old(first);
    RecordingListener replacement(heard);
    controller.SetListener(&old);
    controller.SetListener(&replacement);
    // Replacing must also clear the old listener's link. With the link left in place, destroying
    // the old one later could detach its replacement.
    EXPECT_EQ(old.GetController(), nullptr);
    hostStorage.SetValue(0, 0.5f);
    controller.SyncParameters();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ControllerTest, DeletesTheListenerItOwns)
{
    bool deleted = false;
    {
        OrxMultiParameterController controller(hostStorage, true);
        // Allocated with new because the controller will delete it. Ownership is switched on
        // separately, after the listener is set; listeners that live on the stack must be left
        // unowned.
        controller.SetListener(new RecordingListener(heard, &deleted));
        controller.SetOwnsListener(true);
    }
    EXPECT_TRUE(deleted);
}

TEST_F(ControllerTest, ACopySharesTheStoragesButNotTheListener)
{
    OrxMultiParameterController original(hostStorage, &hiddenStorage, false);
    RecordingListener listener(heard);
    original.SetListener(&listener);
    original.SetParameter(4, 5.0f);

    // The copy refers to the same two storages and keeps the reporting mode, but starts without a
    // listener, as a listener has a link to just one controller.
    OrxMultiParameterController copy(original);
    EXPECT_EQ(copy.GetListener(), nullptr);
    EXPECT_EQ(listener.GetController(), &original);
    EXPECT_EQ(copy.GetSecondStorage(), &hiddenStorage);
    EXPECT_FALSE(copy.ReportsToHost());
    EXPECT_FLOAT_EQ(copy.GetParameter(4), 5.0f);

    copy.SetParameter(0, 20000.0f);
    EXPECT_FLOAT_EQ(original.GetParameter(0), 20000.0f); // the original notices the stored value
    // Only the copy's change was heard, and only when the original read the parameter. The
    // original's own SetParameter on parameter 4 is not in the list, so a controller does not tell
    // its listener about values set through itself.
    EXPECT_EQ(heard, (Heard{{0, 20000.0f}}));
}

} // namespace

// The kernel's controller is set from the audio thread (MIDI links) and from the scripts while the host writes its
// storage: every read gives a value of the range, and once the writers stop every read agrees with the storage (in
// normalised terms: a plain value beyond the range is kept as set) and a new host value is read at once.
TEST_F(ControllerTest, ThreadsSettingAndReadingAtOnceEndInAgreementWithTheStorage)
{
    OrxMultiParameterController controller(hostStorage, &hiddenStorage, false);
    // Shared by all the threads below without a lock, so both must be atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> outOfRange{0};
    const auto writer = [&](float low, float high) {
        // The range ends are captured by value, since they are parameters of the outer lambda and
        // are gone when the thread runs. The rest is captured by reference and outlives the
        // threads, which are joined before the test ends.
        return [&, low, high] {
            for (int i = 0; !stop.load(); ++i)
            {
                // Five parameters and two alternating values: as 5 is odd, each parameter gets
                // both in turn, for example parameter 0 the low one at i = 0 and the high one at i
                // = 5.
                const std::uint64_t index = static_cast<std::uint64_t>(i) % controller.GetNumParameters();
                controller.SetParameter(index, i % 2 == 0 ? low : high);
                const float value = controller.GetParameter(1);
                // Parameter 1 has the steps 0 to 3 and both writers set only whole numbers in that
                // range, so any other value would be a torn or half-converted one. Writing the
                // test as a negation counts a NaN too.
                if (!(value == 0.0f || value == 1.0f || value == 2.0f || value == 3.0f))
                    outOfRange.fetch_add(1);
            }
        };
    };
    std::thread audio(writer(1.0f, 2.0f));
    std::thread scripts(writer(0.0f, 3.0f));
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            // Goes past the controller, as the host does, with quarters from 0 to 1. Values
            // between the steps of parameter 1, such as 0.25, must still be read as a whole step.
            hostStorage.SetValue(static_cast<std::uint64_t>(i) % 3, static_cast<float>(i % 5) / 4.0f);
            hiddenStorage.SetValue(1, static_cast<float>(i % 3) / 2.0f);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.store(true);
    // All three threads must have ended before the comparison, or a late write could change the
    // storage between the two reads.
    audio.join();
    scripts.join();
    host.join();

    EXPECT_EQ(outOfRange.load(), 0);
    for (std::uint64_t i = 0; i < controller.GetNumParameters(); ++i)
    {
        // The cast gives both branches the common base type; the two storage classes could not be
        // mixed in one conditional expression without it.
        MultiParameterStorage& storage = i < 3 ? static_cast<MultiParameterStorage&>(hostStorage) : hiddenStorage;
        const std::uint64_t at = i < 3 ? i : i - 3;
        const ParameterDefinition& definition = *storage.GetDefinition(at);
        // The storage's value goes through ToPlain and back so that it is rounded to a step like
        // the controller's. Comparing normalised values also copes with kept plain ones: a cutoff
        // set to 3 is stored as 0 and would read from the storage as 20, yet both normalise to 0.
        EXPECT_NEAR(definition.ToNormalised(controller.GetParameter(i)),
                    definition.ToNormalised(definition.ToPlain(storage.GetValue(at))), 1e-5f)
            << i;
        storage.SetValue(at, 0.75f);
        // Compared exactly, because the controller must now give the plain value converted from
        // the storage and not one that a writer had set before.
        EXPECT_EQ(controller.GetParameter(i), definition.ToPlain(0.75f)) << i;
    }
    EXPECT_TRUE(HostHeard().empty());
}
