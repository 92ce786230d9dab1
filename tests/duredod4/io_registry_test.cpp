/*
 * Checks how a module's ports enter the registry of their class and how they are found again.
 * Constructing a module runs its port members' constructors, which register name, kind and id with
 * the owner; the id is the port's byte offset inside the object. The lookups then go from name to
 * id, from id to name or kind, and from id to a typed reference in the object asked. Because a
 * registry outlives the objects that filled it, a test that expects registration output must be
 * the first to construct its class. The last test runs lookups on one thread while two others add
 * classes.
 */
#include "duredod4/duredod4.h"

#include "duredod4/test_diagnostics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// The distance is measured from the ModuleBase part of the object, since the argument converts to
// that base before its address is taken. The result depends on the class layout alone, so it is
// the same for two objects of one class.
template <typename T>
nd4::IOId OffsetIn(const nd4::ModuleBase& object, const T& port)
{
    return reinterpret_cast<const char*>(&port) - reinterpret_cast<const char*>(&object);
}

// One port of every kind. Registries are per class and live for the whole process, so each test that needs a
// fresh registry has its own class.
class Voice final : public nd4::Module<Voice>
{
public:
    nd4::InputVar inPitch{this, "inPitch", 0.0f};
    nd4::OutputVar outGate{this, "outGate", 0.0f};
    nd4::OutputLed outActiveLed{this, "outActiveLed", 0.0f};
    nd4::InputBuffer inAudio{this, "inAudio"};
    nd4::OutputBuffer outAudio{this, "outAudio", 0.0f};
    nd4::InputMidi inMidi{this, "inMidi"};
    nd4::OutputMidi outMidi{this, "outMidi"};
    // A null owner means there is nothing to register with. The port still exists as a member, but
    // its name must stay unknown, which the count of 7 and the failed lookup of "ignored" check.
    nd4::InputVar unregistered{nullptr, "ignored", 0.0f};

    explicit Voice(float rate) : Module(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(IORegistry, PortsRegisterUnderTheirOffsetAndKind)
{
    Voice voice(44100.0f);
    // The LED is expected as a plain CV output: the registry has no kind of its own for it, so it
    // is also fetched through GetOutputVar below.
    const std::pair<const char*, std::pair<nd4::IOId, nd4::IOKind>> expected[] = {
        {"inPitch", {OffsetIn(voice, voice.inPitch), nd4::kCVInput}},
        {"outGate", {OffsetIn(voice, voice.outGate), nd4::kCVOutput}},
        {"outActiveLed", {OffsetIn(voice, voice.outActiveLed), nd4::kCVOutput}},
        {"inAudio", {OffsetIn(voice, voice.inAudio), nd4::kAudioInput}},
        {"outAudio", {OffsetIn(voice, voice.outAudio), nd4::kAudioOutput}},
        {"inMidi", {OffsetIn(voice, voice.inMidi), nd4::kMidiInput}},
        {"outMidi", {OffsetIn(voice, voice.outMidi), nd4::kMidiOutput}},
    };
    for (const auto& [name, idAndKind] : expected)
    {
        EXPECT_EQ(voice.GetIOIdByName(name), idAndKind.first) << name;
        EXPECT_EQ(voice.GetIOTypeByName(name), idAndKind.second) << name;
        EXPECT_EQ(voice.GetIONameById(idAndKind.first), name);
    }
    // Eight ports are declared and seven have an owner.
    EXPECT_EQ(voice.GetIORegistry().ioByName.size(), 7u);
    // Addresses are compared, not values, to show that the id leads back to the very member and
    // not to a copy.
    EXPECT_EQ(&voice.GetInputVar(voice.GetIOIdByName("inPitch")), &voice.inPitch);
    EXPECT_EQ(&voice.GetOutputVar(voice.GetIOIdByName("outActiveLed")), &voice.outActiveLed);
    EXPECT_EQ(&voice.GetInputBuffer(voice.GetIOIdByName("inAudio")), &voice.inAudio);
    EXPECT_EQ(&voice.GetOutputBuffer(voice.GetIOIdByName("outAudio")), &voice.outAudio);
    EXPECT_EQ(&voice.GetInputMidi(voice.GetIOIdByName("inMidi")), &voice.inMidi);
    EXPECT_EQ(&nd4::GetOutputMidi(voice, voice.GetIOIdByName("outMidi")), &voice.outMidi);
}

TEST(IORegistry, TwoObjectsOfOneClassShareTheRegistry)
{
    Voice first(44100.0f);
    Voice second(48000.0f);
    EXPECT_EQ(&first.GetIORegistry(), &second.GetIORegistry());
    EXPECT_TRUE(second.IsIORegistryComplete());
    EXPECT_EQ(second.GetIORegistry().ioByName.size(), 7u);
    // The id is looked up through one object and used on the other. That works because it is an
    // offset: added to the second object's address it gives the second object's port.
    const nd4::IOId id = first.GetIOIdByName("inAudio");
    EXPECT_EQ(&second.GetInputBuffer(id), &second.inAudio);
}

TEST(IORegistry, UnknownNamesAndIdsThrowOutOfRange)
{
    Voice voice(44100.0f);
    // An id must match the start of a port exactly. One byte further still lies inside inPitch,
    // yet it is no key of the registry.
    const nd4::IOId oneByteIntoAPort = voice.GetIOIdByName("inPitch") + 1;
    // Compares the whole text, including the two blanks after the colon. An exception of another
    // type is not caught here and fails the test by itself.
    const auto expectKeyNotFound = [](const auto& lookup) {
        try
        {
            lookup();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "map::at:  key not found");
        }
    };
    expectKeyNotFound([&] { voice.GetIOIdByName("inNothing"); });
    expectKeyNotFound([&] { voice.GetIOTypeByName("ignored"); });
    expectKeyNotFound([&] { voice.GetIONameById(oneByteIntoAPort); });
    expectKeyNotFound([&] { voice.GetInputVar(oneByteIntoAPort); });
    // A negative offset lies before the object and must be refused by the lookup, not turned into
    // an address.
    expectKeyNotFound([&] { voice.GetOutputBuffer(-8); });
}

TEST(IORegistry, TypedAccessOfTheWrongKindNamesBothKindsAndTheId)
{
    Voice voice(44100.0f);
    // The kinds are written as plain numbers because they appear as such in the message. Asking
    // for outGate as an input var, for example, must read "asked for io type 2 but found io type
    // 3", followed by the id.
    const struct
    {
        const char* port;
        std::function<void(nd4::IOId)> access;
        int asked;
        int found;
    } cases[] = {
        {"outGate", [&](nd4::IOId id) { voice.GetInputVar(id); }, 2, 3},
        {"inPitch", [&](nd4::IOId id) { voice.GetOutputBuffer(id); }, 1, 2},
        {"outMidi", [&](nd4::IOId id) { voice.GetInputMidi(id); }, 4, 5},
        {"inAudio", [&](nd4::IOId id) { voice.GetOutputMidi(id); }, 5, 0},
    };
    for (const auto& c : cases)
    {
        const nd4::IOId id = voice.GetIOIdByName(c.port);
        try
        {
            c.access(id);
            ADD_FAILURE() << "no exception for " << c.port;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), "asked for io type " + std::to_string(c.asked) + " but found io type " +
                                                 std::to_string(c.found) + " for io with id " + std::to_string(id));
        }
    }
}

// The order comes from the names and not from the declarations: outGate is declared first, but
// "outActiveLed" sorts before it because 'A' precedes 'G'.
TEST(IORegistry, PortsOfAKindComeInNameOrder)
{
    Voice voice(44100.0f);
    const nd4::PortList<nd4::OutputVar> outputs = nd4::GetOutputVars(voice);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].first, "outActiveLed");
    EXPECT_EQ(outputs[0].second, &voice.outActiveLed);
    EXPECT_EQ(outputs[1].first, "outGate");
    EXPECT_EQ(nd4::GetInputVars(voice).size(), 1u);
    EXPECT_EQ(nd4::GetInputBuffers(voice).at(0).second, &voice.inAudio);
    EXPECT_EQ(nd4::GetOutputBuffers(voice).at(0).second, &voice.outAudio);
    EXPECT_EQ(nd4::GetInputMidis(voice).at(0).second, &voice.inMidi);
    EXPECT_EQ(nd4::GetOutputMidis(voice).at(0).second, &voice.outMidi);
}

// Two different ports under one name inside one object.
class Clash final : public nd4::Module<Clash>
{
public:
    nd4::InputVar inA{this, "inA", 0.0f};
    // Registers the name "inA" again with a different offset, which is the clash. The port after
    // it shows whether registration goes on.
    nd4::InputVar inB{this, "inA", 0.0f};
    nd4::InputVar inC{this, "inC", 0.0f};

    explicit Clash(float rate) : Module(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(IORegistry, ClashingNameEndsRegistrationForTheClass)
{
    std::unique_ptr<Clash> clash;
    // This has to be the first Clash built in the process, since the message appears while the
    // class registry is still open. Exactly one line is expected, so the attempt of inC after the
    // clash is silent.
    const std::string log = CapturedStderrOf([&] { clash = std::make_unique<Clash>(44100.0f); });
    EXPECT_EQ(log, "Assert failed ../duredod4/duredod4:36\n");
    EXPECT_TRUE(clash->IsIORegistryComplete());
    EXPECT_EQ(clash->GetIOIdByName("inA"), OffsetIn(*clash, clash->inA)); // the first registration holds
    // The clash closed the registry before inC was constructed, so the port exists in the object
    // but cannot be found by name.
    EXPECT_THROW(clash->GetIOIdByName("inC"), std::out_of_range);

    // A second object of the class is silent: its registrations cost one flag test.
    EXPECT_EQ(CapturedStderrOf([] { Clash again(44100.0f); }), "");
}

// Classes with distinct types, to add many classes to the directory at once.
template <int N>
class Numbered final : public nd4::Module<Numbered<N>>
{
public:
    nd4::InputVar inValue{this, "inValue", float(N)};
    nd4::OutputVar outValue{this, "outValue", 0.0f};

    explicit Numbered(float rate) : nd4::Module<Numbered<N>>(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

// Builds and at once destroys one object per class: First = 41 with N = 0 to 39 gives Numbered<41>
// to Numbered<80>. The objects are temporaries, but the registry entries they cause remain.
template <int First, int... N>
void ConstructEach(std::integer_sequence<int, N...>)
{
    (Numbered<First + N>(44100.0f), ...);
}

TEST(IORegistry, LookupsRunWhileOtherClassesAreAdded)
{
    Numbered<0> reader(44100.0f);
    const nd4::IOId id = reader.GetIOIdByName("inValue");
    std::atomic<bool> done{false};
    std::thread lookups([&] {
        while (!done.load())
        {
            // A failed ASSERT returns from this lambda, which ends the thread; the join below
            // still succeeds and the test is marked as failed.
            ASSERT_EQ(&reader.GetInputVar(id), &reader.inValue);
            ASSERT_EQ(reader.GetIONameById(id), "inValue");
        }
    });
    // Each class is built on one thread only, as module creation does under the factory lock; the directory
    // itself is shared by both builders and the reader.
    std::thread builders[2] = {std::thread([] { ConstructEach<1>(std::make_integer_sequence<int, 40>()); }),
                               std::thread([] { ConstructEach<41>(std::make_integer_sequence<int, 40>()); })};
    for (std::thread& t : builders)
    {
        t.join();
    }
    // Set after both builders have been joined, so the reader is not told to stop while classes
    // are still being added.
    done = true;
    lookups.join();

    // Class 80 was first built by the second builder. This object finds the finished registry made
    // on that thread, and its own two ports must not be added a second time.
    Numbered<80> last(44100.0f);
    EXPECT_TRUE(last.IsIORegistryComplete());
    EXPECT_EQ(last.GetIORegistry().ioByName.size(), 2u);
}

} // namespace
