/*
 * Checks ports that are declared in groups: array and matrix members, and plain member arrays
 * filled by helper functions in a constructor. The elements are registered as single ports whose
 * names are the group name plus a number from one, and the group itself is recorded with its first
 * id, count, stride and kind. Group records belong to the class registry, as the ports do, so a
 * conflict is reported while the first object of a class is built.
 */
#include "duredod4/duredod4.h"

#include "duredod4/test_diagnostics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

template <typename T>
nd4::IOId OffsetIn(const nd4::ModuleBase& object, const T& port)
{
    return reinterpret_cast<const char*>(&port) - reinterpret_cast<const char*>(&object);
}

class Arrays final : public nd4::Module<Arrays>
{
public:
    nd4::CVInputArray<3> inLevel{this, "inLevel", 2.0f};
    nd4::CVOutputArray<2> outValue{this, "outValue", 1.0f};
    nd4::LedOutputArray<2> outLed{this, "outLed"};
    // The second argument picks the element type; the hybrid flag checked below tells such an
    // input from a plain one, although both register as audio inputs.
    nd4::AudioInputArray<2, nd4::HybridInputBuffer> inSignal{this, "inSignal"};
    nd4::AudioOutputArray<2> outAudio{this, "outAudio"};
    nd4::MidiInputArray<2> inMidi{this, "inMidi"};
    nd4::AudioInputMatrix<2, 3> inMix{this, "inMix"};
    // Without an owner the elements are not registered and no group is recorded, but they still
    // get their default value of 5.
    nd4::CVInputArray<2> scratch{nullptr, "scratch", 5.0f};

    explicit Arrays(float rate) : Module(rate) {}
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(PortArrays, ElementsAreSinglePortsNamedFromOne)
{
    Arrays a(44100.0f);
    const struct
    {
        const char* name;
        const void* port;
        nd4::IOKind kind;
    } cases[] = {
        {"inLevel1", &a.inLevel[0], nd4::kCVInput},      {"inLevel3", &a.inLevel[2], nd4::kCVInput},
        {"outValue2", &a.outValue[1], nd4::kCVOutput},   {"outLed1", &a.outLed[0], nd4::kCVOutput},
        {"inSignal2", &a.inSignal[1], nd4::kAudioInput}, {"outAudio1", &a.outAudio[0], nd4::kAudioOutput},
        {"inMidi2", &a.inMidi[1], nd4::kMidiInput},      {"inMix1_1", &a.inMix[0][0], nd4::kAudioInput},
        {"inMix1_3", &a.inMix[0][2], nd4::kAudioInput},  {"inMix2_1", &a.inMix[1][0], nd4::kAudioInput},
        {"inMix2_3", &a.inMix[1][2], nd4::kAudioInput},
    };
    for (const auto& c : cases)
    {
        // The distance is taken from the Arrays object itself, not from its ModuleBase part. It
        // equals the id as long as that base lies at the start of the object.
        EXPECT_EQ(a.GetIOIdByName(c.name), reinterpret_cast<const char*>(c.port) - reinterpret_cast<const char*>(&a))
            << c.name;
        EXPECT_EQ(a.GetIOTypeByName(c.name), c.kind) << c.name;
    }
    // Names count from one, so 0 and 4 are the two neighbours just outside a group of three.
    EXPECT_THROW(a.GetIOIdByName("inLevel0"), std::out_of_range);
    EXPECT_THROW(a.GetIOIdByName("inLevel4"), std::out_of_range);
    EXPECT_THROW(a.GetIOIdByName("scratch1"), std::out_of_range);

    EXPECT_EQ(a.inLevel[1].value, 2.0f);
    EXPECT_EQ(a.scratch[1].value, 5.0f);
    // An output publishes its value through a pointer, which must lead to the element's own
    // storage even though the element was built inside an array.
    EXPECT_EQ(a.outValue[0].valuePtr, a.outValue[0].value.Address());
    EXPECT_EQ(a.outLed[1].decay, 0.996f);
    EXPECT_TRUE(a.inSignal[0].hybrid);
    EXPECT_FALSE(a.inMix[1][1].hybrid);
}

TEST(PortArrays, GroupsAreRecordedWithFirstIdCountAndStride)
{
    Arrays a(44100.0f);
    const nd4::IORegistry& registry = a.GetIORegistry();

    const nd4::IORegistry::Array& level = registry.arrays.at("inLevel");
    EXPECT_EQ(level.firstId, OffsetIn(a, a.inLevel[0]));
    EXPECT_EQ(level.count, 3);
    // The stride is the size of one element in bytes, so the id of inLevel3 is firstId + 2 *
    // stride. For LEDs it is the larger or smaller size of OutputLed, although their kind is that
    // of a plain CV output.
    EXPECT_EQ(level.stride, static_cast<int64_t>(sizeof(nd4::InputVar)));
    EXPECT_EQ(level.kind, nd4::kCVInput);
    EXPECT_EQ(registry.arrays.at("outLed").stride, static_cast<int64_t>(sizeof(nd4::OutputLed)));
    EXPECT_EQ(registry.arrays.at("outLed").kind, nd4::kCVOutput);
    EXPECT_EQ(registry.arrays.at("inMidi").kind, nd4::kMidiInput);

    // Matrix rows are arrays of their own, then the whole is recorded.
    EXPECT_EQ(registry.arrays.at("inMix2_").firstId, OffsetIn(a, a.inMix[1][0]));
    // A row is recorded under the prefix of its elements' names: "inMix2_" followed by a column
    // number gives "inMix2_1" to "inMix2_3".
    EXPECT_EQ(registry.arrays.at("inMix2_").count, 3);
    const nd4::IORegistry::Matrix& mix = registry.matrices.at("inMix");
    EXPECT_EQ(mix.firstId, OffsetIn(a, a.inMix[0][0]));
    EXPECT_EQ(mix.rows, 2);
    EXPECT_EQ(mix.columns, 3);
    EXPECT_EQ(mix.stride, static_cast<int64_t>(sizeof(nd4::InputBuffer)));
    EXPECT_EQ(mix.kind, nd4::kAudioInput);
    // Checks the group record; that the element names are absent as well is checked in the test
    // above.
    EXPECT_FALSE(registry.arrays.contains("scratch"));
}

// Records the same array and matrix names twice with other shapes.
class Regrouped final : public nd4::Module<Regrouped>
{
public:
    // Default-constructed, so the elements have no owner and do not register themselves; the
    // constructor body records them as a group.
    nd4::InputVar inA[2];

    explicit Regrouped(float rate) : Module(rate)
    {
        RegisterInputVarArray(inA, 2, sizeof(nd4::InputVar), "inA");
        // The same name with one element where two are on record: this is the conflict. The first
        // record must win.
        RegisterInputVarArray(inA, 1, sizeof(nd4::InputVar), "inA");
    }
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(PortArrays, ConflictingGroupRecordsAreReportedAndCompleteTheRegistry)
{
    std::unique_ptr<Regrouped> first;
    // The message is expected from the first object of the class alone, so no other test may
    // construct Regrouped before this one.
    EXPECT_EQ(CapturedStderrOf([&] { first = std::make_unique<Regrouped>(44100.0f); }),
              "Assert failed ../duredod4/duredod4:68\n");
    EXPECT_TRUE(first->IsIORegistryComplete());
    EXPECT_EQ(first->GetIORegistry().arrays.at("inA").count, 2);
}

class RegroupedMatrix final : public nd4::Module<RegroupedMatrix>
{
public:
    nd4::InputBuffer inB[4];

    explicit RegroupedMatrix(float rate) : Module(rate)
    {
        RegisterInputBufferMatrix(inB, 2, 2, sizeof(nd4::InputBuffer), "inB");
        // Both shapes hold four elements, so comparing the totals would miss the difference; rows
        // and columns have to be compared.
        RegisterInputBufferMatrix(inB, 1, 4, sizeof(nd4::InputBuffer), "inB");
    }
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(PortArrays, ConflictingMatrixRecordIsReportedWithItsOwnLine)
{
    std::unique_ptr<RegroupedMatrix> m;
    EXPECT_EQ(CapturedStderrOf([&] { m = std::make_unique<RegroupedMatrix>(44100.0f); }),
              "Assert failed ../duredod4/duredod4:98\n");
    // As with arrays, a conflict closes the registry of the class.
    EXPECT_TRUE(m->IsIORegistryComplete());
}

// Port groups held in plain member arrays, built in the constructor body.
class Groups final : public nd4::Module<Groups>
{
public:
    nd4::InputVar inVolume[8];
    nd4::InputVar inPan[4];
    nd4::OutputLed outClipLed[2];
    nd4::OutputLed outCurveLed[3];
    nd4::OutputLed outLevelLed[6];
    nd4::OutputLed unnamedLed[6];
    nd4::InputBuffer inAudio[2];
    nd4::InputBuffer inRow[4];
    nd4::HybridInputBuffer inSignal[2];
    nd4::OutputBuffer outAudio[2];
    nd4::OutputBuffer outSignal[3];

    explicit Groups(float rate) : Module(rate)
    {
        // The members are already default-constructed when the body runs. These helpers give them
        // owner, name and default value afterwards, and registration follows the order of the
        // calls.
        nd4::InitInputVarArray8(inVolume, this, "inVolume", 5.0f);
        nd4::InitInputVarArray4(inPan, this, "inPan", -1.0f);
        nd4::InitLedVarPair(outClipLed, this, "outClipLed");
        nd4::InitLedVarTriple(outCurveLed, this, "outCurveLed");
        // The registered name differs from the member's name. Lookups go by the string given here,
        // so the table below asks for "outLevelLeftLed6".
        nd4::InitLedVarArray6(outLevelLed, this, "outLevelLeftLed");
        // A null name keeps the LEDs out of the registry, but the helper still has to set them up,
        // which their decay value shows.
        nd4::InitLedVarArray6(unnamedLed, this, nullptr);
        nd4::InitInputBufferPair(inAudio, this, "inAudio");
        nd4::InitInputBufferArray4(inRow, this, "inRow");
        nd4::InitInputBufferPair(inSignal, this, "inSignal");
        nd4::InitOutputBufferPair(outAudio, this, "outAudio");
        nd4::InitOutputBufferTriple(outSignal, this, "outSignal");
    }
    void ProcessBlock(std::size_t) noexcept {}
    void ProcessAlternateBlock(std::size_t) noexcept {}
};

TEST(PortGroups, BuildNamedRegisteredRuns)
{
    Groups g(44100.0f);
    // Looks up the last element of each run: if its name and offset are right, the numbering
    // starts at one and the run has the expected length.
    const struct
    {
        const char* last;
        const void* port;
        const char* array;
        int64_t count;
    } cases[] = {
        {"inVolume8", &g.inVolume[7], "inVolume", 8},
        {"inPan4", &g.inPan[3], "inPan", 4},
        {"outClipLed2", &g.outClipLed[1], "outClipLed", 2},
        {"outCurveLed3", &g.outCurveLed[2], "outCurveLed", 3},
        {"outLevelLeftLed6", &g.outLevelLed[5], "outLevelLeftLed", 6},
        {"inAudio2", &g.inAudio[1], "inAudio", 2},
        {"inRow4", &g.inRow[3], "inRow", 4},
        {"inSignal2", &g.inSignal[1], "inSignal", 2},
        {"outAudio2", &g.outAudio[1], "outAudio", 2},
        {"outSignal3", &g.outSignal[2], "outSignal", 3},
    };
    const nd4::IORegistry& registry = g.GetIORegistry();
    for (const auto& c : cases)
    {
        EXPECT_EQ(g.GetIOIdByName(c.last), reinterpret_cast<const char*>(c.port) - reinterpret_cast<const char*>(&g))
            << c.last;
        EXPECT_EQ(registry.arrays.at(c.array).count, c.count) << c.array;
    }
    // 8 + 4 + 2 + 3 + 6 + 2 + 4 + 2 + 2 + 3: the unnamed LEDs stay out.
    EXPECT_EQ(registry.ioByName.size(), 36u);
    EXPECT_TRUE(g.inSignal[0].hybrid && g.inSignal[1].hybrid);
    EXPECT_FALSE(g.inRow[0].hybrid);

    EXPECT_EQ(g.inVolume[0].value, 5.0f);
    // The default value also fills lastValue, so an input has a valid last value before its first
    // read.
    EXPECT_EQ(g.inPan[3].lastValue, -1.0f);
    for (const nd4::OutputLed& led : g.outLevelLed)
    {
        EXPECT_EQ(led.value, 0.0f);
        EXPECT_EQ(led.decay, 0.996f);
    }
    EXPECT_EQ(g.unnamedLed[5].decay, 0.996f);
    // The two helpers for output buffers differ here: the pair leaves constantCapable off, the
    // triple turns it on.
    EXPECT_FALSE(g.outAudio[0].constantCapable);
    EXPECT_EQ(g.outAudio[1].silentPrefix, 256u);
    for (const nd4::OutputBuffer& out : g.outSignal)
    {
        EXPECT_TRUE(out.constantCapable);
    }
}

} // namespace
