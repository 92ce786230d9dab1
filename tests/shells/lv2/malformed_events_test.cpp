// Event inputs no host should send, each in a buffer that ends where its bytes end (so that under
// AddressSanitizer a read past them is a fault): sizes past what holds them, zero sizes, MIDI cut short, types the
// plug-in does not know, objects within objects, a sequence that claims more than its port's buffer. Each run
// returns, every well-formed event before the fault still plays, and the next block plays as before.

#include "lv2_host.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lv2_malformed_events_test
{
namespace
{

using lv2_test::Instance;
using lv2_test::UridMap;
using lv2_test::World;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 256;
constexpr const char* kSynthUri = "urn:orrexa:voltarium-kx4:synth";

/** Writes atoms as raw bytes, sizes as given rather than as counted. */
class Bytes
{
public:
    explicit Bytes(UridMap& urids) : urids_(urids) {}

    std::uint32_t Urid(const char* uri) { return urids_.Map(uri); }

    // Numbers go in with the machine's own byte order, as a plug-in reads atoms in memory. Each
    // writer returns the object, so calls can be chained in the order of the bytes.
    Bytes& U32(std::uint32_t value) { return Raw(&value, sizeof value); }
    Bytes& I64(std::int64_t value) { return Raw(&value, sizeof value); }
    Bytes& F32(float value) { return Raw(&value, sizeof value); }
    Bytes& Raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    // Fills up to the next multiple of 8, where an atom sequence places its next event. One
    // three-byte note makes 16 + 16 + 3 = 35 bytes, padded to 40.
    Bytes& Pad()
    {
        while (bytes_.size() % 8 != 0)
            bytes_.push_back(0);
        return *this;
    }

    /** A sequence header in frames; its size is set by Seal() unless given. */
    Bytes& Sequence() { return U32(0).U32(Urid(LV2_ATOM__Sequence)).U32(0).U32(0); }
    // Writes the 16 bytes before an event's body. The size is not checked against what follows,
    // which is how the cases make it lie.
    Bytes& EventHeader(std::int64_t frame, std::uint32_t size, std::uint32_t type)
    {
        return I64(frame).U32(size).U32(type);
    }
    // Gives the true size, 3 for a note-on; the padding after it is left out of the event's size.
    Bytes& Midi(std::int64_t frame, std::vector<std::uint8_t> midi)
    {
        EventHeader(frame, static_cast<std::uint32_t>(midi.size()), Urid(LV2_MIDI__MidiEvent));
        return Raw(midi.data(), midi.size()).Pad();
    }
    /** The sequence's atom size as the bytes written so far make it. */
    std::vector<std::uint8_t> Seal()
    {
        // An atom's size leaves out its own 8-byte header, so 40 bytes written give 32. It goes
        // over the zero that Sequence() put at the front, so at least a header must have been
        // written.
        const auto size = static_cast<std::uint32_t>(bytes_.size() - sizeof(LV2_Atom));
        std::memcpy(bytes_.data(), &size, sizeof size);
        return bytes_;
    }
    std::vector<std::uint8_t> Unsealed() const { return bytes_; }

private:
    // Has to be the map the plug-in was given, or the numbers written as types would mean nothing
    // to it.
    UridMap& urids_;
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> NoteOn()
{
    return {0x90, 69, 100};
}

struct Case
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* id;
    const char* name;
    // Called in the test body, since the URIDs it writes exist only once there is a world.
    std::function<std::vector<std::uint8_t>(Bytes&)> build;
    bool notePlays;                // a well-formed note-on before the fault sounds in the same block
    std::size_t sequenceBytes = 0; // the port's buffer as the host announces it; 0 for the default
};

const Case kCases[] = {
    {"HugeObject", "a position object that claims 0x7ffffff0 bytes",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn());
         // The claimed size plus the 16-byte event header comes to 0x80000000, which no longer
         // fits a signed 32-bit number.
         b.EventHeader(0, 0x7ffffff0, b.Urid(LV2_ATOM__Object)).U32(0).U32(b.Urid(LV2_TIME__Position));
         b.U32(b.Urid(LV2_TIME__beatsPerMinute)).U32(0).U32(4).U32(b.Urid(LV2_ATOM__Float)).F32(120.0f).Pad();
         return b.Seal();
     },
     true},
    {"MidiPastSequence", "a MIDI event that runs past the sequence",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn()).EventHeader(1, 200, b.Urid(LV2_MIDI__MidiEvent)).Raw("\x90\x40\x40", 3).Pad();
         return b.Seal();
     },
     true},
    {"CutEventHeader", "an event header cut off by the sequence's end",
     [](Bytes& b) {
         // Half a header: 8 bytes of time, with no size or type. The sequence's size does count
         // them.
         b.Sequence().Midi(0, NoteOn()).I64(2);
         return b.Seal();
     },
     true},
    {"ZeroSizeMidi", "a zero-size MIDI event, then a note",
     [](Bytes& b) {
         b.Sequence().EventHeader(0, 0, b.Urid(LV2_MIDI__MidiEvent)).Midi(0, NoteOn());
         return b.Seal();
     },
     true},
    {"ZeroSizeObjectLast", "a zero-size object last",
     [](Bytes& b) {
         // The buffer ends right after the header, so reading even the object's id would go past
         // it.
         b.Sequence().Midi(0, NoteOn()).EventHeader(0, 0, b.Urid(LV2_ATOM__Object));
         return b.Seal();
     },
     true},
    {"ShortMidi", "MIDI cut short: one and two bytes of a note-on, a stray data byte",
     [](Bytes& b) {
         // The last of these is three bytes long, but its key byte has the top bit set and so is
         // no data byte.
         b.Sequence().Midi(0, {0x90}).Midi(0, {0x90, 60}).Midi(0, {0x40}).Midi(0, {0x90, 0x90, 0x40});
         b.Midi(0, NoteOn());
         return b.Seal();
     },
     true},
    {"UnknownType", "an event of a type the plug-in does not know, then a note",
     [](Bytes& b) {
         // The 5 bytes are padded to 8. A reader that steps over the event by its bare size would
         // miss the note behind it.
         b.Sequence().EventHeader(0, 5, b.Urid("urn:voltarium-test:unknown")).Raw("hello", 5).Pad();
         b.Midi(0, NoteOn());
         return b.Seal();
     },
     true},
    {"PropertyPastObject", "a property whose value runs past its object",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn());
         // The object's 24 bytes are 8 for its id and type and 16 for the property's header, so
         // the float already lies outside it.
         b.EventHeader(0, 24, b.Urid(LV2_ATOM__Object)).U32(0).U32(b.Urid(LV2_TIME__Position));
         b.U32(b.Urid(LV2_TIME__speed)).U32(0).U32(4096).U32(b.Urid(LV2_ATOM__Float)).F32(1.0f).Pad();
         return b.Seal();
     },
     true},
    {"ShortNumber", "a property value too short for its number type",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn());
         b.EventHeader(0, 24, b.Urid(LV2_ATOM__Object)).U32(0).U32(b.Urid(LV2_TIME__Position));
         b.U32(b.Urid(LV2_TIME__frame)).U32(0).U32(0).U32(b.Urid(LV2_ATOM__Long)).I64(0);
         return b.Seal();
     },
     true},
    {"NestedObjectPastBoth", "an object within a position whose size runs past both",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn());
         // 8 bytes for the outer object, 16 for the property's header and 16 for the inner object
         // make 40, while the inner one claims 4096.
         b.EventHeader(0, 40, b.Urid(LV2_ATOM__Object)).U32(0).U32(b.Urid(LV2_TIME__Position));
         b.U32(b.Urid(LV2_TIME__bar)).U32(0).U32(0x1000).U32(b.Urid(LV2_ATOM__Object));
         b.U32(0).U32(b.Urid(LV2_TIME__Position)).U32(b.Urid(LV2_TIME__bar)).U32(0);
         return b.Seal();
     },
     true},
    {"CutObjectHeader", "an object header cut short within its event",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn()).EventHeader(0, 4, b.Urid(LV2_ATOM__Object)).U32(0).Pad();
         return b.Seal();
     },
     true},
    {"SequencePastBuffer", "a sequence that claims more than its port's buffer",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn());
         std::vector<std::uint8_t> bytes = b.Unsealed();
         // Claims 1 MiB, though 40 bytes are written and the host announces a buffer of 64.
         const std::uint32_t claimed = 1 << 20;
         std::memcpy(bytes.data(), &claimed, sizeof claimed);
         return bytes;
     },
     true, 64},
    {"SequenceSmallerThanBody", "a sequence smaller than its own body",
     [](Bytes& b) {
         // A sequence's body starts with 8 bytes, its unit and a pad, but this one has 4. It holds
         // no events, so silence is expected.
         b.U32(4).U32(b.Urid(LV2_ATOM__Sequence)).U32(0);
         return b.Unsealed();
     },
     false},
    {"NotASequence", "an atom that is not a sequence",
     [](Bytes& b) {
         b.Sequence().Midi(0, NoteOn());
         std::vector<std::uint8_t> bytes = b.Seal();
         const std::uint32_t chunk = b.Urid(LV2_ATOM__Chunk);
         // Offset 4 is the atom's type, just after its size. The note inside is intact but must
         // not sound.
         std::memcpy(bytes.data() + 4, &chunk, sizeof chunk);
         return bytes;
     },
     false},
    {"FramesOutsideBlock", "negative and far-future frames",
     [](Bytes& b) {
         // The note before the block's start must still be heard, so a negative frame does not
         // cause an event to be dropped.
         b.Sequence().Midi(-1000, NoteOn()).Midi(INT64_MAX, {0xB0, 1, 64});
         return b.Seal();
     },
     true},
};

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float x : samples)
        sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

class Lv2MalformedEvents : public ::testing::TestWithParam<Case>
{
protected:
    // The world is made in the test body, so the variable is set before the bundle is opened.
    Lv2MalformedEvents() { setenv("ORX_LOAD_FROM_BUILD_DIRECTORY", "1", 1); }
};

TEST_P(Lv2MalformedEvents, AreReadOnlyWithinWhatHoldsThemAndTheSynthPlaysOn)
{
    const Case& test = GetParam();
    SCOPED_TRACE(test.name);
    World world({VOLTARIUM_KX4_LV2_SYNTH});
    // The instance needs a real size, so the table's 0 is replaced by the default here.
    const std::size_t bufferBytes = test.sequenceBytes != 0 ? test.sequenceBytes : Instance::kEventBufferBytes;
    Instance synth(world, kSynthUri, kRate, kBlock, static_cast<std::uint32_t>(bufferBytes));
    ASSERT_TRUE(synth.Valid()) << synth.Log();
    synth.Activate();
    Bytes bytes(world.Urids());
    // The buffer holds the case's bytes and no more, but for the case that claims more than its buffer.
    synth.RunRaw(kBlock, test.build(bytes), test.sequenceBytes);
    double sound = 0.0;
    for (int block = 0; block < 4; ++block)
    {
        synth.Run(kBlock);
        sound += Rms(synth.Output(0));
    }
    // Works both ways: a case that expects no note must leave all four blocks, 1024 frames, at
    // exactly zero.
    EXPECT_EQ(sound > 0.0, test.notePlays);

    // An ordinary event sequence on the same instance, which must still take events after the
    // malformed one.
    synth.Run(kBlock, {{0, {0x90, 72, 100}}});
    for (int block = 0; block < 4; ++block)
        synth.Run(kBlock);
    EXPECT_GT(Rms(synth.Output(0)), 0.0) << "no sound from a well-formed note after the case";
}

INSTANTIATE_TEST_SUITE_P(Table, Lv2MalformedEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

} // namespace
} // namespace lv2_malformed_events_test
