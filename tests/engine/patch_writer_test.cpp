// Writing documents as patches: the layout of the text, the module records and which wires are saved.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/module.h"
#include "core/module_factory.h"
#include "engine/patch_limits.h"
#include "engine/support/broken_patches.h"
#include "engine/support/document_fixture.h"
#include "gui/rack/rack_system.h"
#include "modules/patch_info.h"

using namespace EngineTest;
using Voltarium::Document;
using Voltarium::Module;

// Saves documents and checks the result in two ways: as exact text where the layout matters, and
// as a table parsed back with orx::Llon::Deserialize where only the content does. Most tests start
// from Build, add modules and wires, and call Document::Serialize; one calls WriteModuleRecord
// directly on modules that sit in no rack. The last test pushes documents past the patch limits,
// reads the refusal through SaveError, and then checks that the same document can be saved again
// once the extra module is gone.
TEST(PatchWriter, ProgramVersionTextJoinsTheThreeBytes)
{
    struct Case
    {
        std::uint32_t packed;
        const char* text;
    };
    // Each of the lower three bytes becomes one decimal number, the highest first: 0x0A0B0C gives
    // 10, 11 and 12. The top byte is ignored, so 0xFF010203 reads as 1.2.3.
    for (const Case& c : {Case{0x20002, "2.0.2"}, Case{0x0A0B0C, "10.11.12"}, Case{0xFF010203u, "1.2.3"},
                          Case{0, "0.0.0"}, Case{0xFFFFFF, "255.255.255"}})
    {
        EXPECT_EQ(Document::ProgramVersionText(c.packed), c.text) << std::hex << c.packed;
    }
}

TEST_F(DocumentTest, APatchListsItsEntriesInKeyOrderWithTheVersionAsText)
{
    auto document = Build();
    const std::string text = document->Serialize();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(text.rfind("{\n  connections = {},\n  effects = {\n", 0), 0u) << text.substr(0, 80);
    // The version is a table written out as text and stored in a string, which is why its quotes
    // and line breaks appear escaped here.
    const std::string version = "  version = \"{\\n  1,\\n  \\\"Voltarium KX-4\\\",\\n  \\\"2.0.2\\\",\\n}\",\n}";
    // Guards the subtraction below, which would wrap around if the text were shorter than the
    // expected ending.
    ASSERT_GE(text.size(), version.size());
    EXPECT_EQ(text.substr(text.size() - version.size()), version);

    const orx::Llon patch = orx::Llon::Deserialize(text);
    EXPECT_EQ(patch.keys.size(), 4u);
    EXPECT_TRUE(patch.array.empty());
    const orx::Llon& racks = patch.keys.at("racks");
    ASSERT_EQ(racks.Size(), 4u);
    for (std::size_t row = 0; row < 4; ++row)
    {
        // Row 0 is saved with size 0 and holds the four system modules; the other rows have size 1
        // and are empty in a new document.
        EXPECT_EQ(racks.array[row].keys.at("size").number, row == 0 ? 0.0 : 1.0);
        EXPECT_EQ(racks.array[row].keys.at("contents").Size(), row == 0 ? 4u : 0u);
    }
    const orx::Llon& effects = patch.keys.at("effects");
    ASSERT_EQ(effects.Size(), 2u);
    // The effects use the item order of module records: type at 1, id at 3, display name at 4.
    EXPECT_EQ(effects.array[0].array[1].string, "OutputEffectDelay");
    EXPECT_EQ(effects.array[0].array[3].number, 90000000.0);
    EXPECT_EQ(effects.array[0].array[4].string, "Delay");
    EXPECT_EQ(effects.array[1].array[1].string, "OutputEffectReverb");
    EXPECT_EQ(effects.array[1].array[3].number, 90000001.0);
    EXPECT_EQ(effects.array[1].array[4].string, "Reverb");
    // The fixed path's wires are the document's own, never the patch's.
    EXPECT_EQ(patch.keys.at("connections").Size(), 0u);
}

TEST_F(DocumentTest, ModuleRecordsHoldTheSavedValuesInTheirFixedForms)
{
    auto document = Build();
    Module* source = document->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    Module* target = document->CreateModuleInRack("Voltage4", 1, Document::kAppend);
    ASSERT_NE(target, nullptr);
    source->SetInputValue("inValue1", 0.1f);
    Module& out = RowZero(*document, "StereoAudioOut");
    // Three kinds of wire: between two modules of a row, into the output of row 0, and from that
    // output back into a module. All three have to be saved, each with its slot as the last item.
    ASSERT_TRUE(document->GetSynthState().Connect(source, "outValueUni1", target, "inValue2", 3));
    ASSERT_TRUE(document->GetSynthState().Connect(target, "outValueBi4", &out, "inAudio2", 0));
    ASSERT_TRUE(document->GetSynthState().Connect(&out, "outAudioLeft", target, "inValue1", 0));
    const std::string text = document->Serialize();
    const std::string sourceId = std::to_string(document->GetIdForModule(source));
    const std::string targetId = std::to_string(document->GetIdForModule(target));
    const std::string outId = std::to_string(document->GetIdForModule(&out));

    // The float 0.1f is written with the digits of its double value, 0.10000000149011612, so
    // reading it gives the same float back. The other four items of the list are 1.
    const std::string record = "        {\n"
                               "          \"Module\",\n"
                               "          \"Voltage4\",\n"
                               "          1,\n"
                               "          " +
                               sourceId +
                               ",\n"
                               "          \"Voltage Source\",\n"
                               "          {\n"
                               "            inValue1 = {0.10000000149011612,1,1,1,1,},\n";
    EXPECT_NE(text.find(record), std::string::npos) << text;
    EXPECT_NE(text.find("    {" + sourceId + ",\"outValueUni1\"," + targetId + ",\"inValue2\",3,},\n"),
              std::string::npos);
    EXPECT_NE(text.find("    {" + targetId + ",\"outValueBi4\"," + outId + ",\"inAudio2\",0,},\n"), std::string::npos);
    EXPECT_NE(text.find("    {" + outId + ",\"outAudioLeft\"," + targetId + ",\"inValue1\",0,},\n"), std::string::npos);
    EXPECT_EQ(orx::Llon::Deserialize(text).keys.at("connections").Size(), 3u) << "and no wire of the fixed path";
}

TEST_F(DocumentTest, AModuleRecordHasNineItemsWithItsStringsAndCompactTables)
{
    auto document = Build();
    Voltarium::ModuleFactory& factory = document->GetModuleFactory();
    // Modules made by the factory directly are in no rack, so the test has to release them itself
    // at the end.
    Module* info = factory.CreateModule("PatchInfo", document->GetSynthState());
    ASSERT_NE(info, nullptr);
    // The line break and quotes must stand unchanged in the record, since escaping belongs to
    // writing the text and not to building the table.
    dynamic_cast<VoltariumModules::PatchInfo&>(*info).SetDescription("two\nlines \"quoted\"");
    Module* out = factory.CreateModule("StereoAudioOut", document->GetSynthState());

    const orx::Llon record = Document::WriteModuleRecord(*info, 123456789, "Patch Information");
    ASSERT_EQ(record.Size(), 9u);
    EXPECT_TRUE(record.keys.empty());
    EXPECT_FALSE(record.compact);
    EXPECT_EQ(record.array[0].string, "Module");
    EXPECT_EQ(record.array[1].string, "PatchInfo");
    // Compared with the module's own number, so a later state version does not break this test.
    EXPECT_EQ(record.array[2].number, static_cast<double>(info->GetStateVersion()));
    EXPECT_EQ(record.array[3].number, 123456789.0);
    EXPECT_EQ(record.array[4].string, "Patch Information");
    EXPECT_EQ(record.array[7].keys.at("Description").string, "two\nlines \"quoted\"");
    EXPECT_EQ(record.array[8].kind, orx::Llon::kString);
    EXPECT_EQ(record.array[8].string, "");

    const orx::Llon outRecord = Document::WriteModuleRecord(*out, 987654321, "Output");
    EXPECT_TRUE(outRecord.array[5].IsTable());
    EXPECT_FALSE(outRecord.array[5].compact) << "the CV table is pretty, each of its lists compact";
    // Each input's list holds five numbers, the same shape as inValue1 in the text of the previous
    // test.
    for (const auto& [port, values] : outRecord.array[5].keys)
    {
        EXPECT_TRUE(values.compact) << port;
        EXPECT_EQ(values.Size(), 5u) << port;
    }
    EXPECT_TRUE(outRecord.array[6].compact);
    EXPECT_EQ(outRecord.array[6].keys.size(), 4u);
    info->Release();
    out->Release();
}

namespace
{

/** The error Document::Serialize refuses with, or "" when it writes the patch. */
std::string SaveError(Document& document)
{
    // Only runtime_error is turned into text; an exception of another type leaves the function and
    // fails the test.
    try
    {
        document.Serialize();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

} // namespace

TEST_F(DocumentTest, APatchPastTheReadersBoundsIsNotWritten)
{
    // The most modules a patch may hold, read from a patch: the user adds one more.
    std::string records;
    // 252 records and the four modules of row 0 make exactly 256, which is still accepted; the
    // module added below is number 257.
    for (int i = 0; i < 252; ++i)
        records += VoltageRecord(std::to_string(300000000 + i)) + ",";
    auto full = Build(PatchWithRow1(records));
    ASSERT_TRUE(full->GetLoadMessages().empty());
    // Taken before the extra module exists, to compare with the text after its removal.
    const std::string saved = full->Serialize();
    ASSERT_NE(full->CreateModuleInRack("Voltage4", 2, Document::kAppend), nullptr);
    EXPECT_EQ(SaveError(*full), "Patch cannot be saved. Patch too large: more than 256 modules.");

    // Texts typed into two patch information panels, together past what the reader takes.
    auto typed = Build();
    // 9 << 20 is 9,437,184 characters, so the two descriptions come to 18,874,368 together.
    const std::string longText(9 << 20, 't');
    for (int i = 0; i < 2; ++i)
    {
        Module* info = typed->CreateModuleInRack("PatchInfo", 1, Document::kAppend);
        ASSERT_NE(info, nullptr);
        dynamic_cast<VoltariumModules::PatchInfo&>(*info).SetDescription(longText);
    }
    EXPECT_EQ(SaveError(*typed), "Patch cannot be saved. Patch too large: more than " +
                                     std::to_string(Voltarium::PatchLimits::kMaxSavedStringBytes) +
                                     " bytes of saved text.");

    // The module removed again, the patch is written as before.
    VoltariumGUI::RackSystem& rack = full->GetRackSystem();
    // Row 2 was empty before, so its last panel belongs to the module added above.
    rack.RemoveModule(rack.GetModulesInRack(2).back());
    EXPECT_EQ(SaveError(*full), "");
    // Equal text also shows that the refused save changed nothing in the document.
    EXPECT_EQ(full->Serialize(), saved);
}
