/*
 * Builds patch texts by nesting small string helpers: module records go into row 1, an optional
 * connection joins two such modules, and an outer frame adds the version, racks, connections and
 * effects. The case list spoils one spot in a text made this way, or writes the frame out by hand
 * where the frame itself is the damaged part. Each case pairs its text with the messages it must
 * cause, and whether the load has to be refused follows from those messages, so a test can loop
 * over the list without knowing single cases.
 */
#pragma once

// Patch texts that are broken in one way each, with the load messages a document built from them must report.
// Those whose messages hold an error (codes 0 to 2) must never replace a running patch; the others load what they
// can and warn. The texts are the same for both builds.

#include <string>
#include <vector>

#include "engine/load_message.h"

namespace EngineTest
{

/** A patch of format 1 around rack records, connection records and effect records (the text inside the braces). */
inline std::string PatchText(const std::string& racks, const std::string& connections = "",
                             const std::string& effects = "")
{
    // The arguments are pasted in as they stand, so the caller supplies the braces of each record
    // and the commas between them. An empty argument gives an empty table, such as effects={}.
    return "{version={1,\"Voltarium KX-4\",\"2.0.2\"},racks={" + racks + "},connections={" + connections +
           "},effects={" + effects + "}}";
}

/** An empty row 0 and one full-height row holding the records given. */
inline std::string PatchWithRow1(const std::string& records, const std::string& connections = "")
{
    // The records sit in the second rack, of size 1. The connections pass through untouched, so
    // each one must already have its own braces.
    return PatchText("{size=0,contents={}},{size=1,contents={" + records + "}}", connections);
}

/** A module record of a "Voltage4" (full-height, four CV outputs "outValueUni1".., four inputs "inValue1"..). */
inline std::string VoltageRecord(const std::string& id, const std::string& cvValues = "{}")
{
    // The nine items are the tag, type, state version, id, title, CV values, attenuators, strings
    // and a last text. The id goes in without quotes, so a case can pass a quoted text, 0/0 or
    // -1/0 to spoil its kind or value. The CV values must bring their own braces.
    return "{\"Module\",\"Voltage4\",1," + id + ",\"Voltage Source\"," + cvValues + ",{},{},\"\"}";
}

/** Two voltage sources, 200000001 and 200000002, and a connection record between them given inside its braces. */
inline std::string PatchWithWire(const std::string& connection)
{
    // The five items of the connection are source id, output, target id, input and modulation
    // slot. Both modules are valid, so a message points to the connection.
    return PatchWithRow1(VoltageRecord("200000001") + "," + VoltageRecord("200000002"), "{" + connection + "}");
}

struct BrokenPatch
{
    const char* name;
    std::string text;
    // Holds at least one entry in each case, which the engine test relies on when it takes
    // front().
    std::vector<Voltarium::LoadMessage> messages;

    // Derived from the codes instead of stored: a newer version with code 1 is an error, a bad
    // rack size with code 4 is not.
    bool IsError() const { return Voltarium::HasErrors(messages); }
};

// Texts shared by several cases. Here kWrongVersion and kNotInteger go with code 0, kUnexpected
// with 2, kDataError with 4, and both kModulesError and kWireError with 7, so for code 7 the text
// alone tells a bad module from a bad wire.
inline const std::string kUnexpected = "Unexpected error";
inline const std::string kWrongVersion = "Wrong version format";
inline const std::string kNotInteger = "Version[0] is not an integer";
inline const std::string kDataError = "Error(s) in patch data.";
inline const std::string kModulesError = "Some modules may not have been loaded properly.";
inline const std::string kWireError = "At least one wire could not be connected.";

// The list is built anew on each call and one text exceeds 18 MiB, so call it once and loop over
// the result. The texts write NaN as 0/0 and an infinity as 1/0.
inline std::vector<BrokenPatch> BrokenPatches()
{
    // A sound patch with one wire; its first half ends with braces still open, which gives the
    // truncated case.
    const std::string good = PatchWithWire("200000001,\"outValueUni1\",200000002,\"inValue1\",0");
    // 300 characters pass the 256-byte limit on names, for both the type name and the port name.
    const std::string longName(300, 'x');
    std::string manyRacks;
    // 17 records are one more than the 16 racks allowed. The comma after the last one is fine, as
    // saved patches end their lists the same way.
    for (int i = 0; i < 17; ++i)
        manyRacks += "{size=1,contents={}},";
    // Row 0 is empty, so the reader would add its four system modules to these 253.
    std::string manyModules;
    // 253 + 4 = 257, one over the limit of 256. The ids run from 300000000 to 300000252, all
    // different, so the rule on duplicates does not step in first.
    for (int i = 0; i < 253; ++i)
        manyModules += VoltageRecord(std::to_string(300000000 + i)) + ",";
    // 9 << 20 is 9437184 bytes. One such text stays under the limit of 16777216, two make 18874368
    // and exceed it.
    const std::string longText(9 << 20, 't');
    // The two texts sit in different modules and under different keys, so the limit is passed only
    // if the loader adds up the strings of the whole patch.
    const std::string textRecords =
        "{\"Module\",\"PatchInfo\",1,200000001,\"\",{},{},{Description=\"" + longText + "\"},\"\"}," +
        "{\"Module\",\"PatchInfo\",1,200000002,\"\",{},{},{SoundDesigner=\"" + longText + "\"},\"\"}";

    // Several values lie right at a rule's edge. The format number 4294967297 is 2^32 + 1 and
    // would pass as 1 if cut to 32 bits. The id 4394967296 less 2^32 is 100000000, the lowest id
    // in range, while 99999999 misses the range by one, so ids must be checked before they are
    // narrowed. 1e300 is finite as a double but beyond a float, so a CV value needs a check
    // against the float range too.
    return {
        // Not a patch at all: nothing is read.
        {"truncated text", good.substr(0, good.size() / 2), {{0, "Corrupted patch data"}}},
        {"empty table text", "{", {{0, "Corrupted patch data"}}},
        {"a number instead of a table", "17", {{0, "Missing patch root"}}},
        {"a string instead of a table", "\"patch\"", {{0, "Missing patch root"}}},
        {"no version", "{racks={},connections={}}", {{0, kWrongVersion}}},
        {"version of two items", "{version={1,\"Voltarium KX-4\"},racks={},connections={}}", {{0, kWrongVersion}}},
        {"version text that does not parse", "{version=\"{1,\",racks={},connections={}}", {{0, kWrongVersion}}},
        {"version that is a number", "{version=1,racks={},connections={}}", {{0, kWrongVersion}}},
        {"version with keys only", "{version={a=1,b=2,c=3},racks={},connections={}}", {{0, kWrongVersion}}},
        {"format number 1.5", "{version={1.5,\"a\",\"b\"},racks={},connections={}}", {{0, kNotInteger}}},
        {"format number -1", "{version={-1,\"a\",\"b\"},racks={},connections={}}", {{0, kNotInteger}}},
        {"format number NaN", "{version={0/0,\"a\",\"b\"},racks={},connections={}}", {{0, kNotInteger}}},
        {"format number infinite", "{version={1/0,\"a\",\"b\"},racks={},connections={}}", {{0, kNotInteger}}},
        {"format number 2^32 + 1", "{version={4294967297,\"a\",\"b\"},racks={},connections={}}", {{0, kNotInteger}}},
        {"format number as text", "{version={\"1\",\"a\",\"b\"},racks={},connections={}}", {{0, kNotInteger}}},
        {"newer version",
         "{version={2,\"Voltarium KX-4\",\"3.0.0\"},racks={},connections={}}",
         {{1, "Preset was created with a more recent version: Voltarium KX-4 v3.0.0."}}},
        {"newer version without names",
         "{version={2,3,4},racks={},connections={}}",
         {{1, "Internal patch version not recognized."}}},
        {"racks not a table", "{version={1,\"a\",\"b\"},racks=1,connections={}}", {{2, kUnexpected}}},
        {"connections missing", "{version={1,\"a\",\"b\"},racks={}}", {{2, kUnexpected}}},
        {"a rack record that is not a table", PatchText("{size=0,contents={}},7"), {{2, kUnexpected}}},
        {"contents that are not a table", PatchText("{size=0,contents=\"x\"}"), {{2, kUnexpected}}},
        {"too many racks", PatchText(manyRacks), {{0, "Patch too large: more than 16 racks."}}},
        {"too many modules", PatchWithRow1(manyModules), {{0, "Patch too large: more than 256 modules."}}},
        {"too much saved text",
         PatchWithRow1(textRecords),
         {{0, "Patch too large: more than 16777216 bytes of saved text."}}},
        {"a type name that is too long",
         PatchWithRow1("{\"Module\",\"" + longName + "\",1,200000001,\"\",{},{},{},\"\"}"),
         {{0, "Patch too large: a module name longer than 256 bytes."}}},
        {"a port name that is too long",
         PatchWithWire("200000001,\"" + longName + "\",200000002,\"inValue1\",0"),
         {{0, "Patch too large: a port name longer than 256 bytes."}}},

        // Damaged records: the rest of the patch loads, with a warning.
        {"a bad rack size",
         PatchText("{size=0,contents={}},{size=2,contents={" + VoltageRecord("200000001") + "}}"),
         {{4, kDataError}}},
        {"a rack size that is not a number",
         PatchText("{size=0,contents={}},{size=\"1\",contents={}}"),
         {{4, kDataError}}},
        {"a rack size NaN", PatchText("{size=0,contents={}},{size=0/0,contents={}}"), {{4, kDataError}}},
        {"a rack size far beyond any row",
         PatchText("{size=0,contents={}},{size=1e300,contents={}}"),
         {{4, kDataError}}},
        {"a module record that is not a table", PatchWithRow1("5"), {{4, kDataError}}},
        {"a module record of seven items",
         PatchWithRow1("{\"Module\",\"Voltage4\",1,200000001,\"\",{},{}}"),
         {{4, kDataError}}},
        {"a module record without its tag",
         PatchWithRow1("{\"Modul\",\"Voltage4\",1,200000001,\"\",{},{},{},\"\"}"),
         {{4, kDataError}}},
        {"an unknown module",
         PatchWithRow1("{\"Module\",\"Theremin\",1,200000001,\"Theremin\",{},{},{},\"\"}"),
         {{5, "This patch contains a module that does not exist in this version of the program: Theremin. You "
              "might want to check if an upgrade is available."}}},
        {"a type that is not a string",
         PatchWithRow1("{\"Module\",17,1,200000001,\"Seventeen\",{},{},{},\"\"}"),
         {{5, "This patch contains a module that does not exist in this version of the program: Seventeen. You "
              "might want to check if an upgrade is available."}}},
        {"a hidden system type in a rack",
         PatchWithRow1("{\"Module\",\"OutputEffectDelay\",1,200000001,\"Delay\",{},{},{},\"\"}"),
         {{7, kModulesError}}},
        {"an id that is not a number", PatchWithRow1(VoltageRecord("\"200000001\"")), {{7, kModulesError}}},
        {"an id below the range", PatchWithRow1(VoltageRecord("99999999")), {{7, kModulesError}}},
        {"an id NaN", PatchWithRow1(VoltageRecord("0/0")), {{7, kModulesError}}},
        {"an id infinite", PatchWithRow1(VoltageRecord("-1/0")), {{7, kModulesError}}},
        {"an id that only wraps into the range", PatchWithRow1(VoltageRecord("4394967296")), {{7, kModulesError}}},
        {"duplicated ids",
         PatchWithRow1(VoltageRecord("200000001") + "," + VoltageRecord("200000001")),
         {{7, kModulesError}}},
        {"a state version NaN",
         PatchWithRow1("{\"Module\",\"Voltage4\",0/0,200000001,\"\",{},{},{},\"\"}"),
         {{7, kModulesError}}},
        {"a negative state version",
         PatchWithRow1("{\"Module\",\"Voltage4\",-1,200000001,\"\",{},{},{},\"\"}"),
         {{7, kModulesError}}},
        {"CV values that are not a table",
         PatchWithRow1("{\"Module\",\"Voltage4\",1,200000001,\"\",7,{},{},\"\"}"),
         {{7, kModulesError}}},
        {"a CV value that is not a number",
         PatchWithRow1(VoltageRecord("200000001", "{inValue1={\"5\"}}")),
         {{7, kModulesError}}},
        {"a CV value that is not finite",
         PatchWithRow1(VoltageRecord("200000001", "{inValue1={1,0/0}}")),
         {{7, kModulesError}}},
        {"a CV value beyond any float",
         PatchWithRow1(VoltageRecord("200000001", "{inValue1={1e300}}")),
         {{7, kModulesError}}},
        {"an effect value that is not finite",
         PatchText("", "", "{\"Module\",\"OutputEffectDelay\",1,90000000,\"\",{inWet={1/0}},{},{},\"\"}"),
         {{7, kModulesError}}},
        {"attenuators that are not numbers",
         PatchWithRow1("{\"Module\",\"Voltage4\",1,200000001,\"\",{},{inAudio1=true},{},\"\"}"),
         {{7, kModulesError}}},
        {"strings that are not strings",
         PatchWithRow1("{\"Module\",\"Voltage4\",1,200000001,\"\",{},{},{a=1},\"\"}"),
         {{7, kModulesError}}},
        {"a value for an unknown input",
         PatchWithRow1(VoltageRecord("200000001", "{inNothing={1}}")),
         {{7, kModulesError}}},
        {"a wire from an unknown id",
         PatchWithWire("200000009,\"outValueUni1\",200000002,\"inValue1\",0"),
         {{7, kWireError}}},
        {"a wire from an unknown port",
         PatchWithWire("200000001,\"outNothing\",200000002,\"inValue1\",0"),
         {{7, kWireError}}},
        {"a wire into an unknown port",
         PatchWithWire("200000001,\"outValueUni1\",200000002,\"inNothing\",0"),
         {{7, kWireError}}},
        {"a wire into modulation slot 5",
         PatchWithWire("200000001,\"outValueUni1\",200000002,\"inValue1\",5"),
         {{7, kWireError}}},
        {"a wire into modulation slot NaN",
         PatchWithWire("200000001,\"outValueUni1\",200000002,\"inValue1\",0/0"),
         {{7, kWireError}}},
        {"a wire into modulation slot -1",
         PatchWithWire("200000001,\"outValueUni1\",200000002,\"inValue1\",-1"),
         {{7, kWireError}}},
        {"a wire with ids as text",
         PatchWithWire("\"200000001\",\"outValueUni1\",200000002,\"inValue1\",0"),
         {{7, kWireError}}},
        {"a wire without port names", PatchWithWire("200000001,1,200000002,2,0"), {{7, kWireError}}},
        {"a wire record that is not a table", PatchWithRow1(VoltageRecord("200000001"), "\"wire\""), {{7, kWireError}}},
    };
}

} // namespace EngineTest
