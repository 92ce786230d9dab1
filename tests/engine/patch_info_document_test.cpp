// The patch information panel inside a running engine: what is typed into it is one undo step of the whole patch,
// and the text travels in the saved patch and comes back with undo and redo on the new document's panel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/support/document_fixture.h"
#include "engine/synth.h"
#include "modules/panels/patch_info_gui.h"
#include "engine_interface/orx_parameter_controller_interface.h"

using namespace EngineTest;
using Voltarium::Document;

namespace
{

// Runs a whole Synth through its host interface and edits the description of a PatchInfo module
// through its panel. The fixture initializes the engine before the test and terminates it
// afterwards; PatchText asks for the running patch as text, Panel searches the racks for the
// panel, and Pump lets the message loop run. The test compares patch texts taken before typing,
// after typing, after undo and after redo. It calls Panel again after undo and redo instead of
// keeping the first pointer, since the running document has changed by then.
class PatchInfoInTheEngine : public DocumentTest
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        engine->Initialize(44100.0f);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override { engine->Terminate(); }

    std::string PatchText()
    {
        std::string text;
        EXPECT_EQ(engine->SpecialRequest(OrxDSPInterface::kRequestPatchText, nullptr, &text), 1);
        return text;
    }

    /** The panel of the running document's first patch information module. */
    VoltariumGUI::PatchInfoGUI* Panel()
    {
        Document& document = *synth->GetRunningDocument();
        // Searches rows 0 to 3 and gives nullptr when none holds such a panel, so callers assert
        // before using the result.
        for (std::size_t row = 0; row < 4; ++row)
            for (VoltariumGUI::ModuleGUI* panel : document.GetRackSystem().GetModulesInRack(row))
                if (auto* info = dynamic_cast<VoltariumGUI::PatchInfoGUI*>(panel))
                    return info;
        return nullptr;
    }

    static void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    std::unique_ptr<Voltarium::Synth> synth = std::make_unique<Voltarium::Synth>();
    // Initialized from synth, so it must stay declared after it; it owns nothing.
    OrxDSPInterface* engine = synth.get();
};

TEST_F(PatchInfoInTheEngine, TypedTextIsOneUndoStepAndTravelsInThePatch)
{
    ASSERT_NE(synth->GetRunningDocument()->CreateModuleInRack("PatchInfo", 1, Document::kAppend), nullptr);
    // Adding the module must not count as a step, as the list is later expected to hold exactly
    // one item.
    synth->ClearUndoStack();
    VoltariumGUI::PatchInfoGUI* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetDescriptionEditor(), nullptr);
    const std::string before = PatchText();

    juce::TextEditor& description = *panel->GetDescriptionEditor();
    // Three separate insertions, like three key presses, have to end up as one undo item.
    for (const char* key : {"D", "r", "y"})
        description.insertTextAtCaret(key);
    Pump();
    description.focusLost(juce::Component::focusChangedByMouseClick);
    Pump();

    EXPECT_EQ(synth->GetUndoItemList(), std::vector<std::string>{"Patch Description"});
    const std::string typed = PatchText();
    EXPECT_NE(typed.find("Description = \"Dry\""), std::string::npos) << typed;

    testing::internal::CaptureStderr();
    synth->Undo();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PatchText(), before);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->GetDescriptionEditor()->getText(), "");

    testing::internal::CaptureStderr();
    synth->Redo();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PatchText(), typed);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->GetDescriptionEditor()->getText(), "Dry");
}

} // namespace
