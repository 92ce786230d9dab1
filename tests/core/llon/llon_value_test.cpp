/*
 * Checks the Llon value type in memory: its constructors, access by position and by key, copying,
 * and conversion to and from the plain float and string containers. Tables hold a positional part,
 * array, and a named part, keys, and many checks look at both directly as well as through the
 * methods. Serialize serves here as a short way to see the whole content, and MessageOf turns a
 * thrown error into text that can be compared.
 */
#include "llon_test_support.h"

#include <functional>
#include <stdexcept>

using orx::Llon;
using orx::llon_test::MakeTable;
using orx::llon_test::SameValue;

namespace
{

// Takes the operation as a callable so that it runs inside the try block. The marker text returned
// without an exception makes a missing failure visible as a mismatch.
std::string MessageOf(const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(LlonValue, ConstructorsGiveTheirKindAndNoCompactFlag)
{
    EXPECT_EQ(Llon().kind, Llon::kNil);
    EXPECT_EQ(Llon(true).kind, Llon::kBoolean);
    EXPECT_EQ(Llon(2.5).number, 2.5);
    // An int converts to bool as readily as to double, so this pins down that integers become
    // numbers.
    EXPECT_EQ(Llon(3).number, 3.0);
    // A string literal would convert to bool by a built-in conversion before it became a
    // std::string, so this also guards against the text ending up as a boolean.
    EXPECT_EQ(Llon("text").string, "text");
    // The length is given because a plain literal would end at the zero byte. All three bytes have
    // to survive.
    EXPECT_EQ(Llon(std::string("a\0b", 3)).string.size(), 3u);
    const Llon table = Llon::MakeTable();
    EXPECT_EQ(table.kind, Llon::kTable);
    EXPECT_TRUE(table.array.empty() && table.keys.empty() && !table.compact);
    EXPECT_EQ(table.Serialize(), "{}");
}

TEST(LlonValue, AccessOnNonTablesFailsNamingTheKindAndChangesNothing)
{
    Llon invalid;
    // A kind outside the enumeration, to show that errors on such a value say "invalid" in place
    // of a kind name.
    invalid.kind = static_cast<Llon::Kind>(7);
    const struct
    {
        Llon value;
        const char* name;
    } kinds[] = {
        {Llon(), "nil"}, {Llon(false), "boolean"}, {Llon(1.0), "number"}, {Llon("s"), "string"}, {invalid, "invalid"}};
    for (const auto& kind : kinds)
    {
        // Works on a copy, so that the row stays untouched and can serve as the reference for the
        // last check, which proves that the failed calls left the value alone.
        Llon value = kind.value;
        const std::string name = kind.name;
        EXPECT_EQ(MessageOf([&] { value.Size(); }), "Llon: trying to get table size on " + name + ".");
        EXPECT_EQ(MessageOf([&] { value.Index(0); }), "Llon: trying to index " + name + ".");
        EXPECT_EQ(MessageOf([&] { value.Index("k"); }), "Llon: trying to index " + name + ".");
        EXPECT_EQ(MessageOf([&] { value.Append(Llon(1.0)); }), "Llon: trying to insert in " + name + ".");
        EXPECT_EQ(MessageOf([&] { value.Append("k", Llon(1.0)); }), "Llon: trying to insert in " + name + ".");
        EXPECT_TRUE(SameValue(value, kind.value)) << name;
    }
}

TEST(LlonValue, IndexByPositionGrowsWithNils)
{
    Llon table = Llon::MakeTable();
    // Position 5 in an empty table makes six entries, 0 to 5, and the reference returned is the
    // stored last one, not a copy.
    Llon& last = table.Index(5);
    EXPECT_EQ(table.Size(), 6u);
    EXPECT_EQ(&last, &table.array[5]);
    for (const Llon& item : table.array)
        EXPECT_TRUE(item.IsNil());

    table.Index(2) = Llon(7.0);
    EXPECT_EQ(table.Size(), 6u);
    EXPECT_EQ(table.Index(2).number, 7.0);
    // The cast gives the largest size_t, for which position plus one wraps round to 0. Resizing to
    // that would empty the table silently, so the call must throw and the size must still be 6.
    EXPECT_THROW(table.Index(static_cast<std::size_t>(-1)), std::length_error);
    EXPECT_EQ(table.Size(), 6u);
}

TEST(LlonValue, IndexByKeyAddsANilEntryThatTheWriterLeavesOut)
{
    Llon table = MakeTable({Llon(1.0)}, {{"a", Llon(2.0)}});
    const std::string before = table.Serialize();
    // Looking up a missing key inserts it with nil. The output stays the same because the writer
    // leaves nil entries out.
    EXPECT_TRUE(table.Index("absent").IsNil());
    EXPECT_EQ(table.keys.count("absent"), 1u);
    EXPECT_EQ(table.Serialize(), before);

    Llon empty = Llon::MakeTable();
    empty.Index("absent");
    // The nil entry is not written, yet the table no longer counts as empty: it gets a line break
    // between the braces, where a fresh table gives "{}". Size counts positions, so it stays 0.
    EXPECT_EQ(empty.Serialize(), "{\n}");
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(LlonValue, AppendUnderAPresentKeyKeepsTheFirstValue)
{
    Llon table = Llon::MakeTable();
    table.Append("k", Llon(1.0));
    // Append does not overwrite: it returns the entry already stored, here still 1. To replace a
    // value, assign through Index.
    Llon& stored = table.Append("k", Llon(2.0));
    EXPECT_EQ(stored.number, 1.0);
    EXPECT_EQ(&stored, &table.keys.at("k"));
    EXPECT_EQ(table.Append(Llon("x")).string, "x");
    EXPECT_EQ(table.Size(), 1u);
}

TEST(LlonValue, KeysAreOrderedByUnsignedBytes)
{
    Llon table = Llon::MakeTable();
    // The keys go in out of order. With signed characters "\xC3" would be negative and sort before
    // the letters; as an unsigned byte it comes last. A shorter key precedes its extensions, so
    // "a" comes before "a\x01".
    for (const char* key : {"\xC3\xA9", "b", "ab", "a", "_", "B", "", "a\x01"})
        table.Index(key) = Llon(true);
    std::vector<std::string> order;
    for (const auto& entry : table.keys)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::string>{"", "B", "_", "a", "a\x01", "ab", "b", "\xC3\xA9"}));
}

TEST(LlonValue, CopiesAreDeep)
{
    Llon source = MakeTable({MakeTable({Llon(1.0)}, {{"inner", MakeTable({Llon("deep")})}})}, {{"k", Llon(2.0)}});
    source.compact = true;
    Llon copy = source;
    EXPECT_TRUE(copy.compact);
    // Changes the copy at three places: a string two tables down, the length of a nested table,
    // and a top-level entry. Sharing at any of these depths would show in the source below.
    copy.array[0].keys.at("inner").array[0].string = "changed";
    copy.array[0].Index(4) = Llon(true);
    copy.Index("k") = Llon();
    Llon assigned;
    assigned = source;
    assigned.array[0].array[0].number = 9.0;

    EXPECT_EQ(source.array[0].keys.at("inner").array[0].string, "deep");
    EXPECT_EQ(source.array[0].Size(), 1u);
    EXPECT_EQ(source.keys.at("k").number, 2.0);
    EXPECT_EQ(source.array[0].array[0].number, 1.0);
}

TEST(LlonValue, ContainerConstructorsAndConversionsRoundTrip)
{
    const Llon::FloatVector list{0.1f, -2.0f, 1e30f};
    const Llon fromList(list);
    ASSERT_EQ(fromList.Size(), 3u);
    // The double holds the float's exact value, which differs from the double 0.1, hence the cast
    // in the expected value.
    EXPECT_EQ(fromList.array[0].number, static_cast<double>(0.1f)); // widened exactly
    EXPECT_EQ(fromList.ToFloatVector(), list);

    // The names are given unsorted and one list is empty: the output is sorted by key, and the
    // empty list survives as {} both ways.
    const Llon::FloatVectorMap lists{{"zeta", {1.0f}}, {"alpha", {}}, {"mid", {2.0f, 3.0f}}};
    const Llon fromLists(lists);
    EXPECT_EQ(fromLists.Serialize(false, true), "{alpha={},mid={2,3,},zeta={1,},}");
    EXPECT_EQ(fromLists.ToFloatVectorMap(), lists);

    const Llon::FloatMap floats{{"b", 0.5f}, {"a", 0.25f}};
    EXPECT_EQ(Llon(floats).Serialize(false, true), "{a=0.25,b=0.5,}");
    EXPECT_EQ(Llon(floats).ToFloatMap(), floats);

    const Llon::StringMap strings{{"y", "two"}, {"x", ""}};
    EXPECT_EQ(Llon(strings).Serialize(false, true), "{x=\"\",y=\"two\",}");
    EXPECT_EQ(Llon(strings).ToStringMap(), strings);

    // Conversions read only their own part.
    Llon mixed = MakeTable({Llon(4.0)}, {{"k", Llon(5.0)}});
    EXPECT_EQ(mixed.ToFloatVector(), Llon::FloatVector{4.0f});
    EXPECT_EQ(mixed.ToFloatMap(), (Llon::FloatMap{{"k", 5.0f}}));
    EXPECT_EQ(Llon(1.0 / 3.0).number, 1.0 / 3.0);
    EXPECT_EQ(MakeTable({Llon(1.0 / 3.0)}).ToFloatVector()[0], 1.0f / 3.0f); // narrowed to the nearest float
}

TEST(LlonValue, ConversionFailures)
{
    // Index leaves a nil under "k". The writer would skip that entry, but ToFloatMap does not and
    // fails on it.
    Llon nilEntry = Llon::MakeTable();
    nilEntry.Index("k");
    const struct
    {
        // The conversions are wrapped in callables so that they throw inside MessageOf, not while
        // the table of cases is being built.
        std::function<void()> conversion;
        const char* message;
    } cases[] = {
        {[] { Llon(1.0).ToFloatVector(); }, "Conversion expected a table"},
        {[] {
             MakeTable({Llon(1.0), Llon("s")}).ToFloatVector();
         },
         "Conversion expected a number"},
        {[] { Llon("s").ToFloatVectorMap(); }, "Conversion expected a table"},
        {[] {
             MakeTable({}, {{"k", Llon(1.0)}}).ToFloatVectorMap();
         },
         "Conversion expected a table"},
        {[] {
             MakeTable({}, {{"k", MakeTable({Llon(true)})}}).ToFloatVectorMap();
         },
         "Conversion expected a number"},
        {[] { Llon().ToFloatMap(); }, "Conversion expected a table"},
        {[&] { nilEntry.ToFloatMap(); }, "Conversion expected a number"},
        {[] {
             MakeTable({}, {{"a", Llon(1.0)}, {"b", Llon("s")}}).ToFloatMap();
         },
         "Conversion expected a number"},
        {[] { Llon(true).ToStringMap(); }, "Conversion expected a table"},
        {[] {
             MakeTable({}, {{"k", Llon(1.0)}}).ToStringMap();
         },
         "Conversion expected a string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.conversion), c.message);
}
