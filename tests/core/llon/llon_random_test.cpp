// Randomized checks: generated trees survive both text forms, and damaged text never does harm.

#include "llon_test_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

using orx::Llon;
using orx::llon_test::SameValue;

namespace
{

class TreeGenerator
{
public:
    explicit TreeGenerator(unsigned seed) : _random(seed) {}

    Llon Value(int depth)
    {
        switch (Pick(depth < 6 ? 6 : 5))
        {
        case 0:
            return Llon();
        case 1:
            return Llon(Pick(2) == 0);
        case 2:
        case 3:
            return Llon(Number());
        case 4:
            return Llon(Bytes(Pick(12)));
        default:
            return Table(depth);
        }
    }

    Llon Table(int depth)
    {
        Llon table = Llon::MakeTable();
        table.compact = Pick(4) == 0;
        for (int i = Pick(5); i > 0; --i)
            table.Append(Value(depth + 1));
        for (int i = Pick(5); i > 0; --i)
            table.Append(Key(), Value(depth + 1));
        return table;
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(_random); }

    double Number()
    {
        switch (Pick(8))
        {
        case 0:
            return Pick(2001) - 1000;
        case 1:
            return static_cast<double>(std::uniform_real_distribution<float>(-10.0f, 10.0f)(_random));
        case 2: {
            const double special[] = {0.0,
                                      -0.0,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::max(),
                                      1e15,
                                      1e-5};
            return special[Pick(std::size(special))];
        }
        default: {
            // Any finite bit pattern.
            std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>()(_random);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return std::isfinite(value) ? value : 1.5;
        }
        }
    }

    std::string Bytes(int length)
    {
        static constexpr char kInteresting[] = "\"'\\\n\r\t{}[]=,0 /e-";
        std::string text;
        for (int i = 0; i < length; ++i)
            text += Pick(3) == 0 ? kInteresting[Pick(sizeof kInteresting)] : static_cast<char>(Pick(256));
        return text;
    }

    std::string Key()
    {
        static const char* const kKeys[] = {"a", "_x1", "nil", "true", "false", "", "x y", "1a", "inAudio1"};
        return Pick(2) == 0 ? kKeys[Pick(std::size(kKeys))] : Bytes(1 + Pick(6));
    }

    std::mt19937 _random;
};

// What the text keeps of a value: nil-valued keys are left out; numbers come back bit for bit.
Llon AsWritten(const Llon& value)
{
    Llon result = value;
    result.compact = false;
    if (value.kind == Llon::kTable)
    {
        result.keys.clear();
        for (std::size_t i = 0; i < value.array.size(); ++i)
            result.array[i] = AsWritten(value.array[i]);
        for (const auto& [key, item] : value.keys)
            if (item.kind != Llon::kNil)
                result.keys.emplace(key, AsWritten(item));
    }
    return result;
}

} // namespace

TEST(LlonRandom, GeneratedTreesRoundTripInBothForms)
{
    TreeGenerator generator(20240611);
    Llon all = Llon::MakeTable();
    for (int round = 0; round < 500; ++round)
    {
        const Llon tree = all.Append(generator.Table(0));
        const Llon expected = AsWritten(tree);
        for (bool compact : {false, true})
        {
            const std::string text = tree.Serialize(false, compact);
            std::istringstream in(text);
            const Llon read = Llon::Deserialize(in);
            ASSERT_TRUE(SameValue(read, expected)) << "round " << round << " compact " << compact << "\n" << text;
            ASSERT_EQ(read.Serialize(false, compact), expected.Serialize(false, compact));
        }
    }

    // Long enough for the stream writer to pass on several buffers; it must write what the string writer writes.
    const Llon many(Llon::FloatVector(20000, 1.0f / 3.0f));
    all.Append(many);
    for (bool compact : {false, true})
    {
        std::ostringstream out;
        all.Serialize(out, false, compact);
        ASSERT_EQ(out.str(), all.Serialize(false, compact));
        ASSERT_GT(out.str().size(), 300000u);
    }
}

// Truncated and mutated text must fail cleanly or read a value that is written and read back unchanged; under
// the address sanitizer this also shows that no input makes the reader look outside the text.
TEST(LlonRandom, DamagedTextFailsCleanly)
{
    TreeGenerator generator(7);
    std::mt19937 random(99);
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    static constexpr char kAlphabet[] = "{}[]=,\"'\\0123456789-+.eE/ \n_anilstrue";

    int accepted = 0;
    for (int round = 0; round < 20000; ++round)
    {
        std::string text = generator.Table(0).Serialize(false, round % 2 == 0);
        switch (round % 4)
        {
        case 0:
            text.resize(pick(text.size() + 1));
            break;
        case 1:
            for (int i = 0; i < 3; ++i)
                text[pick(text.size())] = kAlphabet[pick(sizeof kAlphabet - 1)];
            break;
        case 2:
            text.insert(pick(text.size() + 1), 1, kAlphabet[pick(sizeof kAlphabet - 1)]);
            break;
        default:
            text.erase(pick(text.size()), 1 + pick(4));
            break;
        }

        // Reading from an exact-size heap copy lets the sanitizer catch any read past the end.
        const std::unique_ptr<char[]> exact(new char[text.size()]);
        std::memcpy(exact.get(), text.data(), text.size());
        try
        {
            const Llon value = Llon::Deserialize(std::string_view(exact.get(), text.size()));
            // What is read writes text that reads back as the same value (keys read as nil are not written).
            const std::string written = value.Serialize();
            ASSERT_TRUE(SameValue(Llon::Deserialize(written), AsWritten(value))) << text;
            ++accepted;
        }
        catch (const std::runtime_error& error)
        {
            ASSERT_EQ(std::string(error.what()).rfind("Llon::Deserialize: ", 0), 0u) << error.what();
        }
    }
    EXPECT_GT(accepted, 0);
}
