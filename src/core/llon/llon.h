#pragma once

// orx::Llon: the engine's one structured, dynamically typed value, and its text form.
//
// A value is nil, a boolean, a number, a string or a table. A table holds an array part (positional items, index 0
// first) and a key part (named items ordered by unsigned bytewise comparison of the keys) at the same time. Values
// own everything inside them and are copied deeply: they always form trees. Whole documents travel between owners
// as a SharedLlon.
//
// The text form is a Lua table literal. Serialize writes it in a pretty form (one item per line, two-space indent)
// or a compact form (one line, no spaces); Deserialize reads either back.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orx
{

class Llon
{
public:
    enum Kind : std::int32_t
    {
        kNil = 0,
        kBoolean = 1,
        kNumber = 2,
        kString = 3,
        kTable = 4,
    };

    using Array = std::vector<Llon>;
    using Keys = std::map<std::string, Llon, std::less<>>;

    using FloatVector = std::vector<float>;
    using FloatVectorMap = std::unordered_map<std::string, FloatVector>;
    using FloatMap = std::unordered_map<std::string, float>;
    using StringMap = std::unordered_map<std::string, std::string>;

    // Tables nested deeper than this are refused by the reader and by the writer, so that text from outside
    // cannot exhaust the stack and the writer never produces text the reader refuses. Lua 5.1 itself reads at most
    // 198 levels from C (200 syntax levels, less the chunk and the innermost value) and one fewer for each C call
    // around its loader (loadstring from a script: 197); 190 leaves room for a few such calls, so that every text
    // either side accepts also loads in the scripts' Lua.
    static constexpr int kMaxDepth = 190;

    // Only the fields of the current kind carry meaning; the others stay empty, false or 0.
    Array array;
    Keys keys;
    std::string string;
    bool boolean = false;
    double number = 0.0;
    // Asks the writer to write this table, and everything inside it, in the compact form. Constructors and the
    // reader always leave it false; copies carry it over.
    bool compact = false;
    Kind kind = kNil;

    // Construction. Every constructor gives compact false.
    Llon() = default;
    // Exactly bool: pointers and integers must not turn into booleans by accident.
    template <typename T>
    requires std::same_as<T, bool> Llon(T value) : boolean(value), kind(kBoolean) {}
    Llon(double value) : number(value), kind(kNumber) {}
    Llon(std::string value) : string(std::move(value)), kind(kString) {}
    Llon(std::string_view value) : string(value), kind(kString) {}
    Llon(const char* value) : string(value != nullptr ? value : ""), kind(kString) {}
    Llon(std::nullptr_t) = delete;
    // Array part: one number per float, in order.
    explicit Llon(const FloatVector& values);
    // Key part: each key maps to a table built from its list as above.
    explicit Llon(const FloatVectorMap& values);
    // Key part: each key maps to a number.
    explicit Llon(const FloatMap& values);
    // Key part: each key maps to a string.
    explicit Llon(const StringMap& values);

    // A table with both parts empty.
    static Llon MakeTable();

    bool IsNil() const { return kind == kNil; }
    bool IsTable() const { return kind == kTable; }

    // Access. On a value that is not a table each throws std::runtime_error naming the kind, e.g.
    // "Llon: trying to index number.", and leaves the value unchanged.

    // Number of items in the array part; the key part is not counted.
    std::size_t Size() const;
    // Item i of the array part; the array part first grows with nil items up to i + 1 when it is shorter.
    Llon& Index(std::size_t i);
    // The value under key; a nil entry is added first when the key is absent.
    Llon& Index(std::string_view key);
    // Stores value under key unless the key is present already (then the stored value stays and value is
    // dropped); returns the value now under key.
    Llon& Append(std::string_view key, Llon value);
    // Appends value to the array part and returns the stored item.
    Llon& Append(Llon value);

    // Conversions to plain containers. Each throws std::runtime_error ("Conversion expected a table", "... a
    // number", "... a string") on the first value it cannot convert and returns nothing partial. Numbers are
    // narrowed to the nearest float.
    FloatVector ToFloatVector() const;       // the array part only
    FloatVectorMap ToFloatVectorMap() const; // the key part only; each value through ToFloatVector
    FloatMap ToFloatMap() const;             // the key part only
    StringMap ToStringMap() const;           // the key part only

    // Text writer. Switches the stream to the "C" locale with 15 significant digits (both stay in force) and
    // writes this value (finite numbers so that they read back exactly): pretty unless compact is true or a
    // table's own compact flag is set. With lenient false a kind outside 0-4, or tables nested deeper than
    // kMaxDepth, throw std::runtime_error (the part already written stays in the stream); lenient writes nil.
    void Serialize(std::ostream& out, bool lenient = false, bool compact = false) const;
    std::string Serialize(bool lenient = false, bool compact = false) const;

    // Text reader. Switches the stream to the "C" locale with whitespace skipping (both stay in force) and reads
    // one value; text after it is left unread in the stream. Failures throw std::runtime_error with a message
    // such as "Llon::Deserialize: failed to read , or } at character 3." whose position is the byte offset in the
    // stream, or -1 once the input has run out. With noThrow true a failure instead writes
    // "Llon::Deserialize: failed and prevented error to be thrown." to the error stream and gives nil.
    static Llon Deserialize(std::istream& in, bool noThrow = false);
    // The same over a text; positions are offsets into it.
    static Llon Deserialize(std::string_view text, bool noThrow = false);
};

// A whole document, passed between owners without copying it.
using SharedLlon = std::shared_ptr<Llon>;

} // namespace orx
