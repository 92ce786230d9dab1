// The extension's records and the host library's note functions, in process: a fake host behind a plain
// AudioEffectX receives every record, and a Lua state calls the functions as the scripts do.

#include "platform/vst2/audio_effect_x.h"
#include "product_common/vst2_adapter/nks/nks_note_functions.h"
#include "product_common/vst2_adapter/nks/nks_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using namespace orx::nks;

// Checks the bytes that the note functions and the record sender pass to a host, and the answers
// to the host's own queries. A Lua chunk calls a registered function, which fetches the sender
// from the Lua registry; the sender goes through the fake effect to FakeHost, and that appends a
// SentRecord to the list gSent points at. The fixture sets gSent before each test and clears it
// afterwards. The query test needs none of this and calls AnswerHostQuery on a plain buffer.
struct SentRecord
{
    VstInt32 index;
    VstIntPtr value;
    std::vector<unsigned char> bytes; // `value` bytes of the record
};

// The host callback is a plain function with no context of its own, so the current test's list is
// reached through this global. While it is null, records are ignored.
std::vector<SentRecord>* gSent = nullptr;

VstIntPtr FakeHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == audioMasterVendorSpecific && gSent != nullptr)
    {
        EXPECT_EQ(opt, 0.0f);
        const auto* bytes = static_cast<const unsigned char*>(ptr);
        // The bytes are copied during the call, so the list does not depend on how long the sender
        // keeps its buffer.
        gSent->push_back({index, value, std::vector<unsigned char>(bytes, bytes + value)});
    }
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

class FakeEffect final : public AudioEffectX
{
public:
    FakeEffect() : AudioEffectX(&FakeHost, 1, 0) {}
    void processReplacing(float**, float**, VstInt32) noexcept override {}
};

/** A Lua state whose `setNKSNoteInfo` and `setNKSNotePressed` send through one sender (or none: disabled). */
class NoteFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSent = &sent;
        L = luaL_newstate();
        luaL_openlibs(L);
        // A lambda can serve as a lua_CFunction only without captures, so it cannot hold the
        // fixture and asks the registry for the sender on each call.
        Register("setNKSNoteInfo", [](lua_State* L) { return SetNksNoteInfo(L, Sender(L)); });
        Register("setNKSNotePressed", [](lua_State* L) { return SetNksNotePressed(L, Sender(L)); });
        // One valid entry per note: the colours and the key types in turn, the note's number as its name.
        Run(R"(
            COLOURS = { 'Red', 'Orange', 'Light Orange', 'Warm Yellow', 'Yellow', 'Lime', 'Green', 'Mint',
                        'Turquois', 'Cyan', 'Blue', 'Plum', 'Violet', 'Purple', 'Magenta', 'Fuchsia', 'Default',
                        'Inactive' }
            function validList()
              local list = {}
              for i = 0, 127 do list[i + 1] = { COLOURS[i % 18 + 1], i % 2 == 0 and 'Default' or 'Control', i } end
              return list
            end)");
    }

    void TearDown() override
    {
        // The list belongs to the fixture, so the global must not outlive it. The effect is
        // destroyed after this point and finds no list to write to.
        lua_close(L);
        gSent = nullptr;
    }

    static const NksRecordSender* Sender(lua_State* L)
    {
        // With nothing stored, the field is nil and lua_touserdata gives null, so the functions
        // count as disabled until Enable(true). The pop matters: the calling function's arguments
        // lie on the same stack, and a leftover value would look like one more argument.
        lua_getfield(L, LUA_REGISTRYINDEX, "sender");
        const auto* sender = static_cast<const NksRecordSender*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return sender;
    }

    void Register(const char* name, lua_CFunction function)
    {
        lua_pushcfunction(L, function);
        lua_setglobal(L, name);
    }

    void Enable(bool on)
    {
        // Light userdata is a bare pointer that Lua neither owns nor frees. A null one is how the
        // extension is switched off.
        lua_pushlightuserdata(L, on ? const_cast<NksRecordSender*>(&sender) : nullptr);
        lua_setfield(L, LUA_REGISTRYINDEX, "sender");
    }

    /** Runs the chunk; the error message when it raised one, else "". */
    std::string Run(const std::string& chunk)
    {
        if (luaL_dostring(L, chunk.c_str()) == 0)
            return "";
        // The message is copied before the pop, after which Lua may collect the string.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }

    std::vector<SentRecord> sent;
    FakeEffect effect;
    // Members are initialised in the order of declaration, so the effect has to stay above the
    // sender that is built from it.
    NksRecordSender sender{effect};
    lua_State* L = nullptr;
};

TEST_F(NoteFunctions, NoteInfoSendsColourKeyTypeAndNameOfEveryNoteInOrder)
{
    Enable(true);
    // Lua lists count from 1 and notes from 0: entry 128 is note 127, entry 2 is note 1 and entry
    // 3 is note 2.
    ASSERT_EQ(Run("local list = validList(); list[128][3] = string.rep('n', 200); list[2][3] = {}; "
                  "list[3][3] = nil; setNKSNoteInfo(list)"),
              "");
    ASSERT_EQ(sent.size(), 3u * 128u);
    for (std::size_t note = 0; note < 128; ++note)
    {
        // Each note takes three records in a row, so note 5 has its colour at 15, its key type at
        // 16 and its name at 17.
        const SentRecord& colour = sent[3 * note];
        const SentRecord& keyType = sent[3 * note + 1];
        const SentRecord& name = sent[3 * note + 2];
        const auto noteByte = static_cast<unsigned char>(note);
        EXPECT_EQ(colour.index, 0x4B490014);
        EXPECT_EQ(colour.value, 2);
        // The colour byte is the name's position in COLOURS counted from 0: note 20 has 'Light
        // Orange' and sends 2. Key types work alike, 'Default' as 0 and 'Control' as 1.
        EXPECT_EQ(colour.bytes, (std::vector<unsigned char>{noteByte, static_cast<unsigned char>(note % 18)}));
        EXPECT_EQ(keyType.index, 0x4B49001B);
        EXPECT_EQ(keyType.value, 2);
        EXPECT_EQ(keyType.bytes, (std::vector<unsigned char>{noteByte, static_cast<unsigned char>(note % 2)}));
        EXPECT_EQ(name.index, 0x4B490015);
        ASSERT_EQ(name.value, 130);
        EXPECT_EQ(name.bytes[0], noteByte);
        // The record is one note byte, 128 name bytes and a closing zero. nameOf below reads the
        // name as a C string and relies on that zero.
        EXPECT_EQ(name.bytes[129], 0) << "note " << note;
    }
    const auto nameOf = [&](std::size_t note) { return std::string(reinterpret_cast<const char*>(&sent[3 * note + 2].bytes[1])); };
    EXPECT_EQ(nameOf(0), "0");   // a number is named by its text
    EXPECT_EQ(nameOf(1), "");    // a table gives no name
    EXPECT_EQ(nameOf(2), "");    // nor does nil
    EXPECT_EQ(nameOf(8), "8");
    EXPECT_EQ(nameOf(127), std::string(128, 'n')); // 200 bytes: the first 128 and a zero
}

TEST_F(NoteFunctions, NoteInfoRefusesBadListsKeepingWhatWasSent)
{
    Enable(true);
    const struct
    {
        const char* chunk;
        const char* error; // the end of the message
        // Entries are checked and sent one after the other, and nothing is taken back on an error.
        // A bad colour in entry 9 (note 8) leaves the 24 records of notes 0 to 7. Wrong list
        // lengths are found before anything is sent.
        std::size_t sentBefore;
    } cases[] = {
        {"setNKSNoteInfo('Red')", "(expected table as first argument of setNKSNoteInfo)", 0},
        {"setNKSNoteInfo()", "(expected table as first argument of setNKSNoteInfo)", 0},
        {"local l = validList(); l[128] = nil; setNKSNoteInfo(l)",
         "(note color list must have 128 entries in setNKSNoteInfo)", 0},
        {"local l = validList(); l[129] = l[1]; setNKSNoteInfo(l)",
         "(note color list must have 128 entries in setNKSNoteInfo)", 0},
        {"local l = validList(); l[9][1] = 'Turquoise'; setNKSNoteInfo(l)",
         "(invalid option 'Turquoise' for the colour of note 8)", 3 * 8},
        {"local l = validList(); l[1][1] = nil; setNKSNoteInfo(l)", "(invalid option 'nil' for the colour of note 0)",
         0},
        {"local l = validList(); l[1][1] = 'red'; setNKSNoteInfo(l)", "(invalid option 'red' for the colour of note 0)",
         0},
        // The colour of the note is sent before its key type is looked at.
        {"local l = validList(); l[4][2] = 'Black'; setNKSNoteInfo(l)",
         "(invalid option 'Black' for the key type of note 3)", 3 * 3 + 1},
        {"local l = validList(); l[6] = 'Red'; setNKSNoteInfo(l)", "(the entry of note 5 is a string, not a table)",
         3 * 5},
    };
    for (const auto& c : cases)
    {
        sent.clear();
        const std::string error = Run(c.chunk);
        EXPECT_NE(error.find("bad argument #1 to 'setNKSNoteInfo'"), std::string::npos) << c.chunk << ": " << error;
        const std::string ending = c.error;
        // Only the end is compared, because Lua puts the position and the argument error in front.
        // The size test comes first, as the unsigned subtraction would wrap for a shorter message.
        EXPECT_TRUE(error.size() >= ending.size() && error.compare(error.size() - ending.size(), ending.size(), ending) == 0)
            << c.chunk << ": " << error;
        EXPECT_EQ(sent.size(), c.sentBefore) << c.chunk;
    }
}

TEST_F(NoteFunctions, NotePressedSendsTheLowByteOfTheNote)
{
    Enable(true);
    // Fractions are cut off and the low byte is kept: 300 = 256 + 44 gives 44, and -1 gives 255.
    // Not-a-number and infinity give 0. A missing second argument counts as released, and a string
    // of digits is converted as Lua does.
    const struct
    {
        const char* chunk;
        unsigned char note;
        unsigned char pressed;
    } cases[] = {
        {"setNKSNotePressed(60, true)", 60, 1},   {"setNKSNotePressed(60, false)", 60, 0},
        {"setNKSNotePressed(61)", 61, 0},         {"setNKSNotePressed(62, 0)", 62, 1}, // 0 is true in Lua
        {"setNKSNotePressed(300, 1)", 44, 1},     {"setNKSNotePressed(-1, true)", 255, 1},
        {"setNKSNotePressed(64.9, true)", 64, 1}, {"setNKSNotePressed('65', true)", 65, 1},
        {"setNKSNotePressed(0/0, true)", 0, 1},   {"setNKSNotePressed(1/0, true)", 0, 1},
    };
    for (const auto& c : cases)
    {
        sent.clear();
        ASSERT_EQ(Run(c.chunk), "") << c.chunk;
        ASSERT_EQ(sent.size(), 1u) << c.chunk;
        EXPECT_EQ(sent[0].index, 0x4B490013);
        EXPECT_EQ(sent[0].value, 2);
        EXPECT_EQ(sent[0].bytes, (std::vector<unsigned char>{c.note, c.pressed})) << c.chunk;
    }
    // Emptied so that the last check proves that the refused calls sent nothing.
    sent.clear();
    EXPECT_NE(Run("setNKSNotePressed('C4', true)").find("bad argument #1 to 'setNKSNotePressed'"), std::string::npos);
    EXPECT_NE(Run("setNKSNotePressed()").find("bad argument #1 to 'setNKSNotePressed'"), std::string::npos);
    EXPECT_TRUE(sent.empty());
}

TEST_F(NoteFunctions, WithoutTheExtensionNothingIsCheckedOrSent)
{
    Enable(false);
    // The first, second and fourth chunks raise errors while a sender is set. Without one, the
    // functions return before looking at their arguments.
    for (const char* chunk : {"setNKSNoteInfo('Red')", "local l = validList(); l[128] = nil; setNKSNoteInfo(l)",
                              "setNKSNoteInfo(validList())", "setNKSNotePressed('C4')", "setNKSNotePressed(60, true)"})
    {
        EXPECT_EQ(Run(chunk), "") << chunk;
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(NoteFunctions, NoteNameRecordHoldsTheNoteAndAtMost128BytesThenZeros)
{
    // Both strings must outlive the table below, whose views point into them.
    const std::string exact(kMaxNoteNameBytes, 'x');
    const std::string longer = exact + "yz";
    const struct
    {
        std::string_view name; // an empty view without data among them: nothing is read from it
        std::string expected;
    } cases[] = {
        {std::string_view{}, ""}, {"", ""}, {"C#4", "C#4"}, {exact, exact}, {longer, exact},
    };
    for (const auto& c : cases)
    {
        sent.clear();
        sender.SendNoteName(61, c.name);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, 0x4B490015);
        ASSERT_EQ(sent[0].value, kNoteNameRecordSize);
        // Starting from zeros and comparing the whole record also checks the padding. The longest
        // name fills bytes 1 to 128, which leaves byte 129 as the closing zero.
        std::vector<unsigned char> expected(kNoteNameRecordSize, 0);
        expected[0] = 61;
        std::copy(c.expected.begin(), c.expected.end(), expected.begin() + 1);
        EXPECT_EQ(sent[0].bytes, expected) << c.name.size() << " bytes";
    }
}

TEST(HostQueries, WriteTheirFixedAnswerAndNothingBeyond)
{
    // The number is copied in the machine's own byte order, the same way a host would read it
    // back.
    const auto int64 = [](std::int64_t v) {
        std::vector<unsigned char> bytes(8);
        std::memcpy(bytes.data(), &v, 8);
        return bytes;
    };
    const auto join = [](std::vector<unsigned char> a, unsigned char b) {
        a.push_back(b);
        return a;
    };
    const struct
    {
        VstInt32 index;
        std::vector<unsigned char> answer;
    } cases[] = {
        {0x4E49001C, {1}},
        {0x4E490020, int64(1)},
        {0x4E69001C, join(int64(1), 0)},
        {0x4E690020, join(int64(8), 1)},
        {0x6E690020, {}},
    };
    for (const auto& c : cases)
    {
        // One byte in, so the 64-bit answers land unaligned.
        unsigned char buffer[24];
        // The fill makes stray writes visible. The longest answer, 9 bytes, covers positions 1 to
        // 9, so position 0 and those from 10 on must still hold 0xAA.
        std::memset(buffer, 0xAA, sizeof buffer);
        EXPECT_EQ(AnswerHostQuery(c.index, buffer + 1), 1) << std::hex << c.index;
        std::vector<unsigned char> expected(sizeof buffer, 0xAA);
        std::copy(c.answer.begin(), c.answer.end(), expected.begin() + 1);
        EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + sizeof buffer), expected) << std::hex << c.index;

        // A null record cannot take an answer: not answered, unless there is nothing to write.
        EXPECT_EQ(AnswerHostQuery(c.index, nullptr), c.answer.empty() ? 1 : 0) << std::hex << c.index;
    }
    // An unknown index gives an empty result, which is different from the 0 of a known query that
    // had no record to fill. 0x4B490013 is among them because it is a record the plug-in sends,
    // not a query it answers.
    unsigned char untouched = 0xAA;
    for (VstInt32 other : {0, 0x4E49001D, 0x4B490013, 0x6000, 0x69999})
    {
        EXPECT_FALSE(AnswerHostQuery(other, &untouched).has_value()) << std::hex << other;
    }
    EXPECT_EQ(untouched, 0xAA);
}

} // namespace
