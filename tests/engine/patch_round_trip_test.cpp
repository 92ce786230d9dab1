// Patches written, read into a new document and written again give the same text: modules, ids, values, rows,
// order and wires all survive.

#include <gtest/gtest.h>

#include <functional>

#include "core/module.h"
#include "engine/support/document_fixture.h"

using namespace EngineTest;
using Voltarium::Document;
using Voltarium::Module;

namespace
{

/** Writes the document, reads the text into a new one and expects it to write the same text without a message. */
void ExpectRoundTrip(Document& document, const std::function<std::unique_ptr<Document>(const std::string&)>& build)
{
    // The reader is passed in as a function, so the same check serves patches read from text and
    // patches read from a table.
    const std::string text = document.Serialize();
    auto reread = build(text);
    // Each message becomes a failure of its own, so one run shows them all before the texts are
    // compared.
    for (const Voltarium::LoadMessage& message : reread->GetLoadMessages())
        ADD_FAILURE() << message.code << " " << message.text;
    EXPECT_EQ(reread->Serialize(), text);
}

} // namespace

TEST_F(DocumentTest, TheDefaultPatchReadsBackUnchanged)
{
    auto document = Build();
    ExpectRoundTrip(*document, [](const std::string& text) { return Build(text); });
}

TEST_F(DocumentTest, ValuesRowsOrderAndWiresReadBackUnchanged)
{
    auto document = Build();
    std::vector<Module*> sources;
    // The rows are deliberately not in order: sources 0 and 4 share row 3, sources 1 and 2 share
    // row 1, and source 3 is alone in row 2. Creation order therefore differs from the order in
    // the racks.
    for (std::int64_t row : {3, 1, 1, 2, 3})
        sources.push_back(document->CreateModuleInRack("Voltage4", row, Document::kAppend));
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        ASSERT_NE(sources[i], nullptr);
        // Values such as 0.1 and -3.3 have no exact binary form, so they survive only if the text
        // carries enough digits.
        sources[i]->SetInputValue("inValue1", 0.1f * static_cast<float>(i + 1));
        sources[i]->SetInputValue("inValue4", -3.3f);
    }
    Voltarium::SynthState& state = document->GetSynthState();
    // Fills slots 0 to 4 of one input from outputs 1, 2, 3, 4 and 1 again, so one output feeds two
    // slots of the same input.
    for (std::int64_t slot = 0; slot <= 4; ++slot)
        ASSERT_TRUE(
            state.Connect(sources[0], "outValueBi" + std::to_string(slot % 4 + 1), sources[1], "inValue2", slot));
    // These two wires cross into row 0, one ending at a system module and one starting at another.
    ASSERT_TRUE(state.Connect(sources[2], "outValueUni3", &RowZero(*document, "StereoAudioOut"), "inAudio3", 0));
    ASSERT_TRUE(state.Connect(&RowZero(*document, "Macros4Small"), "outValueUni2", sources[4], "inValue1", 0));
    RowZero(*document, "Macros4Small").SetInputValue("inValue3", 7.25f);

    ExpectRoundTrip(*document, [](const std::string& text) { return Build(text); });
    auto reread = Build(document->Serialize());
    std::vector<std::uint32_t> ids, rereadIds;
    // Ids are collected row by row from left to right, so modules that swapped places would show
    // up here.
    for (std::size_t row = 1; row < 4; ++row)
    {
        for (VoltariumGUI::ModuleGUI* panel : document->GetRackSystem().GetModulesInRack(row))
            ids.push_back(document->GetIdForModule(panel->GetModule()));
        for (VoltariumGUI::ModuleGUI* panel : reread->GetRackSystem().GetModulesInRack(row))
            rereadIds.push_back(reread->GetIdForModule(panel->GetModule()));
    }
    EXPECT_EQ(rereadIds, ids);
    EXPECT_EQ(RowTypes(*reread, 3), (std::vector<std::string>{"Voltage4", "Voltage4"}));
}

TEST_F(DocumentTest, APatchTableBuildsTheSameDocumentAsItsText)
{
    auto document = Build();
    document->CreateModuleInRack("Voltage4", 2, Document::kAppend)->SetInputValue("inValue2", 2.5f);
    document->GetSpecialModules().reverb->SetInputValue("inMix", 4.0f);
    // The output's second effect knob is linked to the reverb's mix and always shows its amount.
    RowZero(*document, "StereoAudioOut").SetInputValue("inEffectAmount2", 4.0f);
    const std::string text = document->Serialize();
    // The same check, but the text is parsed first and the document is built from the resulting
    // table.
    ExpectRoundTrip(*document, [](const std::string& patch) {
        return Document::CreateFromLlon(48000.0, std::make_shared<orx::Llon>(orx::Llon::Deserialize(patch)), nullptr,
                                        kProgram);
    });
    // Another sample rate than before shows that the rate comes from the argument, while the
    // written text stays the same.
    auto fromTable = Document::CreateFromLlon(44100.0, document->SerializeToLlon(), nullptr, kProgram);
    EXPECT_EQ(fromTable->Serialize(), text);
    EXPECT_EQ(fromTable->GetSynthState().GetSampleRate(), 44100.0f);
    EXPECT_EQ(fromTable->GetSpecialModules().reverb->GetInputValue("inMix"), 4.0f);

    // Tables that are no patch, or that cannot even be written, give a document with an error.
    auto deep = std::make_shared<orx::Llon>(orx::Llon::MakeTable());
    orx::Llon* inner = deep.get();
    // Adds kMaxDepth + 1 tables, each inside the one before, which takes the nesting past the
    // limit.
    for (int depth = 0; depth <= orx::Llon::kMaxDepth; ++depth)
        inner = &inner->Append(orx::Llon::MakeTable());
    // A null pointer and the table nested too deeply must both end in the same single message.
    for (const orx::SharedLlon& table : {orx::SharedLlon(), deep})
    {
        testing::internal::CaptureStderr();
        auto none = Document::CreateFromLlon(48000.0, table, nullptr, kProgram);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(none->GetLoadMessages().size(), 1u);
        EXPECT_EQ(none->GetLoadMessages()[0].text, "Missing patch root");
    }
}
