// Reading patches: the messages of broken patches, the rows records go to, ids, unknown types, wires, upgrades
// and the repair of row 0.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/build_variant.h"
#include "core/module.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"

using namespace EngineTest;
using Voltarium::Document;
using Voltarium::LoadMessage;
using Voltarium::Module;

namespace
{

// Builds documents from short hand-written patch texts and checks what reading makes of them: load
// messages, lines on the error stream, row contents, ids, values and wires. PatchText,
// PatchWithRow1 and VoltageRecord put the texts together, and Build turns a text into a document.
// The two Messages overloads reduce a document's messages and an expected list to the same code
// and text pairs, so that both compare in order with one EXPECT_EQ. DefaultRowZero lists the
// system modules that row 0 is expected to hold after reading.
std::vector<std::pair<std::int32_t, std::string>> Messages(const Document& document)
{
    std::vector<std::pair<std::int32_t, std::string>> messages;
    for (const LoadMessage& message : document.GetLoadMessages())
        messages.emplace_back(message.code, message.text);
    return messages;
}

std::vector<std::pair<std::int32_t, std::string>> Messages(const std::vector<LoadMessage>& list)
{
    std::vector<std::pair<std::int32_t, std::string>> messages;
    for (const LoadMessage& message : list)
        messages.emplace_back(message.code, message.text);
    return messages;
}

/** The modules of a row, left to right. */
std::vector<Module*> RowModules(Document& document, std::size_t row)
{
    std::vector<Module*> modules;
    for (VoltariumGUI::ModuleGUI* panel : document.GetRackSystem().GetModulesInRack(row))
        modules.push_back(panel->GetModule());
    return modules;
}

// The order counts, because the list is compared with row 0 from left to right. Only the first
// entry depends on the build: an effect has an audio input where the other build has the MIDI
// converter.
std::vector<std::string> DefaultRowZero()
{
    return {Voltarium::IsEffectBuild() ? "StereoAudioIn" : "MasterMidiToCV", "StereoAudioOut", "Macros4Small",
            "MasterClock"};
}

} // namespace

TEST_F(DocumentTest, BrokenPatchesReportTheirMessagesAndLeaveTheRunningPatchAlone)
{
    // A second document stays alive while the broken patches are read. Its extra module makes it
    // differ from a default patch, and its text is compared again after the loop to show that no
    // failed read reached it.
    auto running = Build();
    running->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    const std::string before = running->Serialize();
    for (const BrokenPatch& broken : BrokenPatches())
    {
        SCOPED_TRACE(broken.name);
        auto document = Build(broken.text);
        EXPECT_EQ(Messages(*document), Messages(broken.messages));
        EXPECT_EQ(document->HasErrors(), broken.IsError());
        if (!broken.IsError())
        {
            // Whatever was lost, row 0 holds the build's system modules and the patch can be saved and read back
            // without a message.
            EXPECT_EQ(RowTypes(*document, 0), DefaultRowZero());
            auto reread = Build(document->Serialize());
            EXPECT_TRUE(reread->GetLoadMessages().empty());
        }
    }
    EXPECT_EQ(running->Serialize(), before);
}

TEST_F(DocumentTest, ErrorsWriteTheirDiagnosticLines)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> lines; ///< each must appear in the error stream, in this order
    };
    // The cases fail at different depths: the text itself, the racks table, a rack's size, a
    // module record, one of its items, a wire. Positions in the lines are row and then record,
    // both from 0, so "at 1, 1" means the second record of row 1. Lines ending in a newline also
    // pin down the end of the message.
    const Case cases[] = {
        {"corrupted", "{", {"Document::Deserialize: runtime error: Llon::Deserialize:"}},
        {"racks",
         "{version={1,\"a\",\"b\"},racks=1,connections={}}",
         {"Document::Deserialize: runtime error Document::LoadPatchFromTable: table[\"racks\"] is not a table.\n"}},
        {"size",
         PatchText("{size=0,contents={}},{size=2,contents={}}"),
         {"Document::LoadPatchFromTable: bad Size for rack 1: 2\n"}},
        {"not a record",
         PatchWithRow1("{},{\"Module\"}"),
         {"rack contents expected to be an array of exactly 8 elements at 1, 0.\n",
          "rack contents expected to be an array of exactly 8 elements at 1, 1.\n"}},
        {"tag", PatchWithRow1("{1,2,3,4,5,6,7,8}"), {"Expected item[0] to be \"Module\" at 1, 0.\n"}},
        {"id",
         PatchWithRow1(VoltageRecord("5.5")),
         {"Module id must be an integer between kModuleIdStart and kModuleIdEnd, got 5.500000 at 1, 0\n"}},
        {"duplicate",
         PatchWithRow1(VoltageRecord("200000001") + "," + VoltageRecord("200000001")),
         {"Two modules have the same id (200000001) at 1, 1\n"}},
        {"unknown",
         PatchWithRow1("{\"Module\",\"Theremin\",1,200000001,\"T\",{},{},{},\"\"}"),
         {"Unknown module type Theremin at 1, 0\n"}},
        {"values",
         PatchWithRow1(VoltageRecord("200000001", "{inNothing={1}}")),
         {"Module::LoadUserValues returned an error 2 at 1, 0\n"}},
        {"wire",
         PatchWithWire("200000001,\"outValueUni1\",200000002,\"inValue1\",5") + "",
         {"Document::LoadPatchFromTable: connection 0 has a bad definition.\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string err;
        // The third argument receives what the build wrote to the error stream.
        Build(c.text, 48000.0, &err);
        std::size_t at = 0;
        for (const std::string& line : c.lines)
        {
            // Each search starts where the previous line was found, so a line that appears only
            // earlier in the stream fails the test. The assertion stops the case before npos could
            // become the next starting point.
            at = err.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\nin:\n" << err;
        }
    }
}

TEST_F(DocumentTest, RackRecordsGoToARowOfTheirSize)
{
    const std::string voltage = VoltageRecord("200000001");
    struct Case
    {
        const char* name;
        std::string racks;
        std::size_t row; ///< where the voltage source ends up
        std::vector<std::int32_t> codes;
    };
    // A record normally goes to the row of its own position, as in the first case, where the third
    // record lands in row 2. A full-size record saved first cannot take row 0 and goes to row 1.
    // With five records for four rows, the last one has no row of its own and its module also ends
    // up in row 1. The codes are compared in the order in which they were reported.
    const Case cases[] = {
        {"saved row", "{size=0,contents={}},{size=1,contents={}},{size=1,contents={" + voltage + "}}", 2, {}},
        {"a full row saved first", "{size=1,contents={" + voltage + "}}", 1, {10}},
        {"a bad size", "{size=0,contents={}},{size=0,contents={}},{size=7,contents={" + voltage + "}}", 2, {10, 4}},
        {"more records than rows",
         "{size=0,contents={}},{contents={}},{contents={}},{contents={}},{size=1,contents={" + voltage + "}}",
         1,
         {10, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto document = Build(PatchText(c.racks));
        std::vector<std::int32_t> codes;
        for (const LoadMessage& message : document->GetLoadMessages())
            codes.push_back(message.code);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(RowTypes(*document, c.row), std::vector<std::string>{"Voltage4"});
        EXPECT_EQ(RowTypes(*document, 0), DefaultRowZero());
    }
}

TEST_F(DocumentTest, ModulesKeepTheirIdsAndARepeatedIdGoesToTheLaterModule)
{
    // The first two records share id 200000001, and the value 7 on the second tells them apart.
    // Both wires name the shared id, once as the source and once as the target, so they show which
    // of the two modules it stands for.
    const std::string text = PatchWithRow1(
        VoltageRecord("200000001") + "," + VoltageRecord("200000001", "{inValue1={7}}") + "," +
            VoltageRecord("300000000"),
        "{200000001,\"outValueUni1\",300000000,\"inValue1\",2},{300000000,\"outValueBi1\",200000001,\"inValue2\",0}");
    auto document = Build(text);
    const std::vector<Module*> row = RowModules(*document, 1);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(document->GetIdForModule(row[0]), 200000001u);
    EXPECT_NE(document->GetIdForModule(row[1]), 200000001u) << "the later one gets a fresh id";
    EXPECT_EQ(document->GetIdForModule(row[2]), 300000000u);
    EXPECT_EQ(row[1]->GetInputValue("inValue1"), 7.0f);
    Voltarium::SynthState& state = document->GetSynthState();
    // Both wires belong to the second module although its id was replaced: it feeds slot 2 of the
    // third module and receives the third module's output. The first module keeps the number but
    // gets no wire.
    EXPECT_EQ(state.GetIncomingConnections({row[2], "inValue1", 2}).producer, row[1]);
    EXPECT_EQ(state.GetIncomingConnections({row[1], "inValue2", 0}).producer, row[2]);
    EXPECT_FALSE(state.IsConnected({row[0], "inValue2", 0}));
    EXPECT_EQ(Messages(*document), (std::vector<std::pair<std::int32_t, std::string>>{{7, kModulesError}}));
}

TEST_F(DocumentTest, UnknownTypesAreNamedOnceEach)
{
    // Type and display name are separate arguments because the user's message shows the name,
    // while the diagnostic line shows the type.
    auto record = [](const char* type, const char* id, const char* name) {
        return std::string("{\"Module\",\"") + type + "\",1," + id + ",\"" + name + "\",{},{},{},\"\"}";
    };
    std::string err;
    auto one = Build(
        PatchWithRow1(record("Theremin", "200000001", "Theremin") + "," + record("Theremin", "200000002", "Theremin")),
        48000.0, &err);
    EXPECT_EQ(Messages(*one), (std::vector<std::pair<std::int32_t, std::string>>{
                                  {5, "This patch contains a module that does not exist in this version of the "
                                      "program: Theremin. You might want to check if an upgrade is available."}}));
    // The message names the module once, but the error stream has a line for each of the two
    // records.
    EXPECT_NE(err.find("Unknown module type Theremin at 1, 0\n"), std::string::npos);
    EXPECT_NE(err.find("Unknown module type Theremin at 1, 1\n"), std::string::npos);

    // Three unknown records give two names. Theremin2 carries the display name Theremin, so it
    // adds nothing to the list, and Mellotron appears as Tape Keys. The known module after them is
    // still created.
    auto several = Build(PatchWithRow1(
        record("Theremin", "200000001", "Theremin") + "," + record("Mellotron", "200000002", "Tape Keys") + "," +
        record("Theremin2", "200000003", "Theremin") + "," + VoltageRecord("200000004")));
    EXPECT_EQ(Messages(*several),
              (std::vector<std::pair<std::int32_t, std::string>>{
                  {5, "This patch contains modules that don't exist in this version of the program: Theremin, Tape "
                      "Keys. You might want to check if an upgrade is available."}}));
    EXPECT_EQ(RowTypes(*several, 1), std::vector<std::string>{"Voltage4"});
}

TEST_F(DocumentTest, AMalformedValueTableCostsOnlyThatModulesValues)
{
    // In the second record inValue1 is well formed and inValue2 is a string instead of a list. One
    // bad entry is enough to drop the whole table, including the good 4.
    const std::string text =
        PatchWithRow1(VoltageRecord("200000001", "{inValue1={3}}") + "," +
                          "{\"Module\",\"Voltage4\",1,200000002,\"\",{inValue1={4},inValue2=\"x\"},{},{},\"\"}",
                      "{200000001,\"outValueUni1\",200000002,\"inValue3\",0}");
    auto document = Build(text);
    const std::vector<Module*> row = RowModules(*document, 1);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0]->GetInputValue("inValue1"), 3.0f);
    EXPECT_EQ(row[1]->GetInputValue("inValue1"), 0.0f) << "none of the broken record's values apply";
    // Only the values are lost: the module stays in the row under its saved id, and the wire to it
    // is made.
    EXPECT_EQ(document->GetIdForModule(row[1]), 200000002u);
    EXPECT_TRUE(document->GetSynthState().IsConnected({row[1], "inValue3", 0}));
    EXPECT_EQ(Messages(*document), (std::vector<std::pair<std::int32_t, std::string>>{{7, kModulesError}}));
}

TEST_F(DocumentTest, OlderRecordsAreUpgradedAfterTheirWiresExist)
{
    // A version-1 output fed on both inputs from two different sources is panned hard left and right; the old
    // port names still find their inputs.
    const std::string output = "{\"Module\",\"StereoAudioOut\",1,200000010,\"Output\",{},{},{},\"\"}";
    // The output's value tables are empty, so the pans checked below can only come from the
    // upgrade, which has to see the wires to tell the two sources apart.
    const std::string text = PatchText("{size=0,contents={" + output + "}},{size=1,contents={" +
                                           VoltageRecord("200000001") + "," + VoltageRecord("200000002") + "}}",
                                       "{200000001,\"outValueUni1\",200000010,\"inAudioLeft\",0},"
                                       "{200000002,\"outValueUni1\",200000010,\"inAudioRight\",0}");
    auto document = Build(text);
    EXPECT_TRUE(document->GetLoadMessages().empty());
    Module& out = RowZero(*document, "StereoAudioOut");
    EXPECT_EQ(out.GetInputValue("inChannelPan1"), -5.0f);
    EXPECT_EQ(out.GetInputValue("inChannelPan2"), 5.0f);
    // The saved record itself became the output of row 0; a module added by the repair would not
    // have this id.
    EXPECT_EQ(document->GetIdForModule(&out), 200000010u);

    // The same record at the current version is left as saved.
    std::string current = text;
    // The 18 characters are the quoted type name (16), the comma and the version digit, so only
    // the version changes from 1 to 2. The wires still use the old port names, yet the pan stays
    // at 0.
    current.replace(current.find("\"StereoAudioOut\",1"), 18, "\"StereoAudioOut\",2");
    auto recent = Build(current);
    EXPECT_EQ(RowZero(*recent, "StereoAudioOut").GetInputValue("inChannelPan1"), 0.0f);
}

TEST_F(DocumentTest, RowZeroEndsWithTheSystemModulesOfTheBuild)
{
    const bool effect = Voltarium::IsEffectBuild();
    auto record = [](const char* type, int id) {
        return std::string("{\"Module\",\"") + type + "\",1," + std::to_string(id) + ",\"\",{},{},{},\"\"}";
    };
    struct Case
    {
        const char* name;
        std::string row0;
        std::vector<std::string> expected;
    };
    // Missing system modules are added, shuffled ones are put in order, and the input module of
    // the other build is dropped, all without a message. A second clock is not dropped but follows
    // the four system modules.
    const Case cases[] = {
        {"empty", "", DefaultRowZero()},
        {"the other build's input and shuffled",
         record("MasterClock", 200000001) + "," + record(effect ? "MasterMidiToCV" : "StereoAudioIn", 200000002) + "," +
             record("StereoAudioOut", 200000003),
         DefaultRowZero()},
        {"an extra clock stays behind",
         record("MasterClock", 200000001) + "," + record("MasterClock", 200000002),
         {DefaultRowZero()[0], "StereoAudioOut", "Macros4Small", "MasterClock", "MasterClock"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto document = Build(PatchText("{size=0,contents={" + c.row0 + "}}"));
        EXPECT_EQ(RowTypes(*document, 0), c.expected);
        EXPECT_TRUE(document->GetLoadMessages().empty());
    }
    // The clock that was saved first keeps its id and its place in front of the later one.
    auto document = Build(PatchText("{size=0,contents={" + record("MasterClock", 200000001) + "," +
                                    record("MasterClock", 200000002) + "}}"));
    // Index 3 is the clock's place after input, output and macros.
    EXPECT_EQ(document->GetIdForModule(RowModules(*document, 0)[3]), 200000001u);
}

TEST_F(DocumentTest, AVersionRecordAsATableReadsLikeItsText)
{
    auto document = Build();
    document->CreateModuleInRack("Voltage4", 2, Document::kAppend);
    std::string text = document->Serialize();
    // The version is the last entry of the text, so cutting here keeps everything else. The
    // replacement holds the same three items as a plain table and closes the patch again.
    const std::size_t at = text.find("  version = \"");
    // If the entry were not found, substr would keep the whole text and the new entry would land
    // behind the closing brace.
    ASSERT_NE(at, std::string::npos);
    const std::string table = text.substr(0, at) + "  version = {1,\"Voltarium KX-4\",\"2.0.2\"},\n}\n";
    auto reread = Build(table);
    EXPECT_TRUE(reread->GetLoadMessages().empty());
    // Writing does not keep the table form: the version comes out as a string again, equal to the
    // first text.
    EXPECT_EQ(reread->Serialize(), text);
}

TEST_F(DocumentTest, UnreadableTextBuildsNoRackModules)
{
    // Neither brace is closed, so there is no table to read. Unlike a patch that loses only some
    // records, this one gets no row 0 repair and the row stays empty.
    auto document = Build("{racks={");
    EXPECT_EQ(Messages(*document), (std::vector<std::pair<std::int32_t, std::string>>{{0, "Corrupted patch data"}}));
    EXPECT_TRUE(RowTypes(*document, 0).empty());
}

TEST_F(DocumentTest, ADocumentReadAtTheBoundsSavesAPatchThatReadsAgain)
{
    // 252 records and the four system modules row 0 gets make the most a patch may hold.
    std::string records;
    // 252 + 4 = 256 modules. The ids run from 300000000 to 300000251, so none repeats, and the
    // comma after the last record is accepted.
    for (int i = 0; i < 252; ++i)
        records += VoltageRecord(std::to_string(300000000 + i)) + ",";
    auto document = Build(PatchWithRow1(records));
    EXPECT_TRUE(document->GetLoadMessages().empty());
    auto reread = Build(document->Serialize());
    EXPECT_TRUE(reread->GetLoadMessages().empty());
    EXPECT_EQ(RowTypes(*reread, 1).size(), 252u);
}
