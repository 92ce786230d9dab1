// The note-information extension inside the synth plug-in, through the dlopen harness. The library runs a
// stand-in controller script (script_root/) whose extension callbacks send records the host below collects, and
// whose state chunk reports supportsNKS() and how often enableNKS ran.

#include "platform/vst2/harness/vst2_plugin_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using kx4::vst2::testing::Vst2HostState;
using kx4::vst2::testing::Vst2Instance;
using kx4::vst2::testing::Vst2Library;

constexpr VstInt32 kNotePressed = 0x4B490013;
constexpr VstInt32 kNoteColour = 0x4B490014;
constexpr VstInt32 kNoteKeyType = 0x4B49001B;
constexpr VstInt32 kNoteName = 0x4B490015;

/** The records an instance sent its host, from whatever thread. */
class RecordLog
{
public:
    struct Record
    {
        VstInt32 index;
        std::vector<unsigned char> bytes;
        std::thread::id thread;
    };

    void add(VstInt32 index, VstIntPtr size, const void* ptr)
    {
        const auto* bytes = static_cast<const unsigned char*>(ptr);
        const std::lock_guard lock(mutex_);
        records_.push_back({index, std::vector<unsigned char>(bytes, bytes + size), std::this_thread::get_id()});
    }

    std::vector<Record> all() const
    {
        const std::lock_guard lock(mutex_);
        return records_;
    }

    std::vector<Record> pressed() const { return select(true); }
    /** The records of note lists (colour, key type, name). */
    std::vector<Record> noteInfo() const { return select(false); }

    /** Waits up to `limit` until `count` pressed records have arrived. */
    bool waitForPressed(std::size_t count, std::chrono::milliseconds limit = 10s) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pressed().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return pressed().size() >= count;
    }

private:
    std::vector<Record> select(bool pressed) const
    {
        std::vector<Record> found;
        for (const Record& record : all())
            if ((record.index == kNotePressed) == pressed)
                found.push_back(record);
        return found;
    }

    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

/** A host that offers the extension or not, and logs the records it gets. The timer calls it from the plug-in's
    message thread, so the harness keeps no request list of its own. */
Vst2HostState HostWith(bool offersExtension, const std::shared_ptr<RecordLog>& log)
{
    Vst2HostState host;
    host.recordRequests = false;
    if (offersExtension)
        host.capabilities.push_back("NIMKPIVendorSpecificCallbacks");
    host.vendorSpecific = [log](VstInt32 index, VstIntPtr value, void* ptr, float) -> VstIntPtr {
        if ((index & 0xFFFF0000) == 0x4B490000 && ptr != nullptr && value > 0)
            log->add(index, value, ptr);
        return 0;
    };
    return host;
}

class NksHarness : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1); }
    static void TearDownTestSuite() { unsetenv("ORX_LOAD_FROM_BUILD_DIRECTORY"); }

    void SetUp() override { ASSERT_TRUE(library.isLoaded()) << library.error(); }

    std::unique_ptr<Vst2Instance> make(bool offersExtension)
    {
        auto instance = std::make_unique<Vst2Instance>(library.entry(), HostWith(offersExtension, log));
        EXPECT_NE(instance->effect(), nullptr) << "VSTPluginMain answered null";
        return instance;
    }

    /** The stand-in script's report: "supportsNKS=<boolean> enableNKS=<calls>". */
    static std::string report(Vst2Instance& instance)
    {
        void* data = nullptr;
        const VstIntPtr size = instance.dispatch(effGetChunk, 0, 0, &data);
        return size > 0 && data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                           : std::string();
    }

    Vst2Library library{VOLTARIUM_KX4_VST_SYNTH_NKS_TEST};
    std::shared_ptr<RecordLog> log = std::make_shared<RecordLog>();
};

/** Checks the 384 records of the script's note list: colour, key type and name of each note in turn. */
void ExpectNoteList(const std::vector<RecordLog::Record>& records, std::size_t from)
{
    ASSERT_GE(records.size(), from + 3 * 128);
    for (unsigned note = 0; note < 128; ++note)
    {
        const auto& colour = records[from + 3 * note];
        const auto& keyType = records[from + 3 * note + 1];
        const auto& name = records[from + 3 * note + 2];
        const auto n = static_cast<unsigned char>(note);
        EXPECT_EQ(colour.index, kNoteColour);
        EXPECT_EQ(colour.bytes, (std::vector<unsigned char>{n, static_cast<unsigned char>(note % 18)}));
        EXPECT_EQ(keyType.index, kNoteKeyType);
        EXPECT_EQ(keyType.bytes, (std::vector<unsigned char>{n, static_cast<unsigned char>(note % 2)}));
        EXPECT_EQ(name.index, kNoteName);
        ASSERT_EQ(name.bytes.size(), 130u);
        EXPECT_EQ(name.bytes[0], n);
        EXPECT_STREQ(reinterpret_cast<const char*>(&name.bytes[1]), ("key " + std::to_string(note)).c_str());
    }
}

TEST_F(NksHarness, HostOfferingTheExtensionGetsNoteRecordsAndOneCallbackPerTick)
{
    auto instance = make(true);
    ASSERT_NE(instance->effect(), nullptr);
    EXPECT_EQ(report(*instance), "supportsNKS=false enableNKS=0"); // its request is ignored: not enabled yet
    EXPECT_TRUE(log->all().empty());

    EXPECT_EQ(instance->dispatch(effOpen), 0);
    const auto afterOpen = log->all();
    ASSERT_EQ(afterOpen.size(), 3u * 128u) << "enableNKS sends its list during effOpen";
    ExpectNoteList(afterOpen, 0);
    for (const auto& record : afterOpen)
        EXPECT_EQ(record.thread, std::this_thread::get_id());

    // enableNKS asked three times: the first tick runs the callback once, from the plug-in's message thread.
    ASSERT_TRUE(log->waitForPressed(1));
    std::this_thread::sleep_for(1100ms); // two more ticks
    auto pressed = log->pressed();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].bytes, (std::vector<unsigned char>{1, 1}));
    EXPECT_NE(pressed[0].thread, std::this_thread::get_id());

    // A repeated effOpen enables nothing twice.
    EXPECT_EQ(instance->dispatch(effOpen), 0);
    EXPECT_EQ(report(*instance), "supportsNKS=true enableNKS=1");
    EXPECT_EQ(log->all().size(), 3u * 128u + 1u);

    // The report's request is served by a later tick.
    ASSERT_TRUE(log->waitForPressed(2));
    EXPECT_EQ(log->pressed()[1].bytes, (std::vector<unsigned char>{2, 1}));

    // Closed, the instance gets no tick: nothing more reaches the host (which stays alive to see it).
    EXPECT_EQ(report(*instance), "supportsNKS=true enableNKS=1");
    const std::size_t sent = log->all().size();
    instance->close();
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(log->all().size(), sent);
}

TEST_F(NksHarness, HostWithoutTheExtensionGetsNothingAndNoTimerRuns)
{
    auto instance = make(false);
    ASSERT_NE(instance->effect(), nullptr);
    EXPECT_EQ(instance->dispatch(effOpen), 0);
    EXPECT_EQ(report(*instance), "supportsNKS=false enableNKS=0");
    EXPECT_EQ(report(*instance), "supportsNKS=false enableNKS=0");
    std::this_thread::sleep_for(1100ms);
    EXPECT_TRUE(log->all().empty());
}

TEST_F(NksHarness, HostQueriesAreAnsweredWithTheirRecords)
{
    auto instance = make(true);
    ASSERT_NE(instance->effect(), nullptr);
    instance->dispatch(effOpen);

    unsigned char record[16];
    std::memset(record, 0xAA, sizeof record);
    EXPECT_EQ(instance->dispatch(effVendorSpecific, 0x4E690020, 0, record), 1);
    std::int64_t number = 0;
    std::memcpy(&number, record, sizeof number);
    EXPECT_EQ(number, 8);
    EXPECT_EQ(record[8], 1);
    EXPECT_EQ(record[9], 0xAA);

    std::memset(record, 0xAA, sizeof record);
    EXPECT_EQ(instance->dispatch(effVendorSpecific, 0x4E49001C, 0, record), 1);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 0xAA);

    // A null record is not answered; the query that writes nothing needs none.
    EXPECT_EQ(instance->dispatch(effVendorSpecific, 0x4E690020, 0, nullptr), 0);
    EXPECT_EQ(instance->dispatch(effVendorSpecific, 0x4E49001C, 0, nullptr), 0);
    EXPECT_EQ(instance->dispatch(effVendorSpecific, 0x6E690020, 0, nullptr), 1);
    EXPECT_EQ(instance->canDo("NKSCallbacks"), 1);
}

// Instances opened and closed with the extension on, two alive at a time so that the process-wide timer table
// holds several. VOLTARIUM_NKS_INSTANCES sets how many (run by hand under a sanitizer with 100).
TEST_F(NksHarness, InstancesOpenAndCloseWithTheExtensionOn)
{
    const char* wanted = std::getenv("VOLTARIUM_NKS_INSTANCES");
    const int count = wanted != nullptr ? std::max(2, std::atoi(wanted)) : 4;
    std::unique_ptr<Vst2Instance> previous;
    for (int i = 0; i < count; ++i)
    {
        auto instance = make(true);
        ASSERT_NE(instance->effect(), nullptr) << "instance " << i;
        // Ticks of the instance still open may press keys meanwhile; only the note lists are counted.
        const std::size_t before = log->noteInfo().size();
        EXPECT_EQ(instance->dispatch(effOpen), 0);
        EXPECT_EQ(log->noteInfo().size(), before + 3u * 128u) << "instance " << i;
        if (previous != nullptr)
            previous->close();
        previous = std::move(instance);
    }
    // The last one stays open until a tick has run its callback.
    ASSERT_TRUE(log->waitForPressed(1));
    previous->close();
}

} // namespace
