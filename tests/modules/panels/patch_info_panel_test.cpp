// The patch information panel: typing goes straight into the module's texts, each finished edit is one undo step
// that undo takes back, a loaded patch refreshes the editors, and the module never reaches a panel that is gone.

#include "core/module.h"
#include "core/module_factory.h"
#include "core/undo_redo_manager.h"
#include "modules/panels/patch_info_gui.h"
#include "modules/patch_info.h"
#include "support/screenshot.h"

#include "panel_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

using VoltariumGUI::PatchInfoGUI;
using VoltariumModules::PatchInfo;

/** Whole-patch snapshots that hold just the module's saved strings, and give them back as a patch load would. */
class TextSnapshots : public Voltarium::UndoRedoManager
{
public:
    // Module() in the fixture sets this together with its own pointer. Both overrides below
    // dereference it, so no snapshot may be taken or restored before the module exists.
    PatchInfo* module = nullptr;

protected:
    Snapshot GetFullPatch() override
    {
        std::unordered_map<std::string, std::string> strings;
        module->SaveStrings(strings);
        return std::make_shared<orx::Llon>(strings);
    }
    void SetFullPatch(Snapshot patch) override { module->LoadStrings(patch->ToStringMap()); }
};

// The provider that gives a panel an undo manager. The manager is a member, so this object has to
// outlive each panel built with it; the fixture holds it while the panels are locals of the tests.
class TextServices : public PanelTest::Services
{
public:
    Voltarium::UndoRedoManager* GetUndoRedoManager() override { return &history; }
    TextSnapshots history;
};

/** Types the text one character at a time, as keystrokes do; the framework tells listeners through posted
    messages, so they run before this returns. */
void Type(juce::TextEditor& editor, const juce::String& text)
{
    // Inserting at the caret replaces a highlighted region, so the first character overwrites
    // whatever is selected. Tests that mean to append move the caret to the end first.
    for (const juce::juce_wchar c : text)
        editor.insertTextAtCaret(juce::String::charToString(c));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

void Leave(juce::TextEditor& editor)
{
    // The focus callback is called directly, so no window or real keyboard focus is needed. The
    // editor posts the news of the loss to its listeners, which is why the message loop has to run
    // before a test looks at the undo list.
    editor.focusLost(juce::Component::focusChangedByMouseClick);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

class PatchInfoPanel : public PanelTest::PanelFixture
{
protected:
    // Creates the module on the first call and returns the same one afterwards, so all panels of a
    // test share it. The snapshots are pointed at it in the same step.
    PatchInfo& Module()
    {
        if (info == nullptr)
        {
            info = dynamic_cast<PatchInfo*>(MakeModule("PatchInfo"));
            textServices.history.module = info;
        }
        return *info;
    }

    // Goes through the factory, as a rack would, and calls Module() on the way, so the module and
    // the snapshots are ready before the panel is.
    std::unique_ptr<PatchInfoGUI> Panel(VoltariumGUI::ModuleServiceProvider& provider)
    {
        std::unique_ptr<VoltariumGUI::ModuleGUI> panel(
            Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("PatchInfo", &provider, &Module()));
        auto* patchInfo = dynamic_cast<PatchInfoGUI*>(panel.get());
        // An ASSERT cannot be used in a function that returns a value, so this reports the failure
        // and the null result below lets the calling test stop at its own ASSERT_NE.
        EXPECT_NE(patchInfo, nullptr);
        if (patchInfo == nullptr)
            return nullptr;
        // Released only after the cast has succeeded: on the early return above, the first pointer
        // still owns the panel and deletes it.
        panel.release();
        EXPECT_NE(patchInfo->GetDescriptionEditor(), nullptr);
        EXPECT_NE(patchInfo->GetSoundDesignerEditor(), nullptr);
        return std::unique_ptr<PatchInfoGUI>(patchInfo);
    }

    PatchInfo* info = nullptr;
    TextServices textServices;
};

// Pointers to members let one loop drive both text fields through the same steps.
struct Field
{
    const char* name;
    juce::TextEditor* (PatchInfoGUI::*editor)() const noexcept;
    std::string (PatchInfo::*text)() const;
    const char* undoLabel;
};

const Field kFields[] = {
    {"description", &PatchInfoGUI::GetDescriptionEditor, &PatchInfo::GetDescription, "Patch Description"},
    {"sound designer", &PatchInfoGUI::GetSoundDesignerEditor, &PatchInfo::GetSoundDesigner, "Patch Sound Designer"},
};

TEST_F(PatchInfoPanel, AFinishedEditIsOneUndoStepThatUndoTakesBack)
{
    std::unique_ptr<PatchInfoGUI> panel = Panel(textServices);
    ASSERT_NE(panel, nullptr);
    Voltarium::UndoRedoManager& history = textServices.history;
    for (const Field& field : kFields)
    {
        SCOPED_TRACE(field.name);
        // Drops the previous field's entry, so the list compared below can hold this field's edit
        // alone.
        history.ClearUndoStack();
        juce::TextEditor& editor = *((*panel).*field.editor)();

        Type(editor, "a");
        EXPECT_EQ((Module().*field.text)(), "a") << "the module follows every keystroke";
        Type(editor, "bc");
        EXPECT_EQ((Module().*field.text)(), "abc");
        EXPECT_FALSE(history.HasUndoItems()) << "nothing is recorded before the edit ends";

        Leave(editor);
        // Comparing the whole list checks the label and also that three keystrokes made one entry,
        // not three.
        EXPECT_EQ(history.GetUndoItemList(), std::vector<std::string>{field.undoLabel});
        std::unordered_map<std::string, std::string> saved;
        Module().SaveStrings(saved);
        // The name is a plain character pointer; making one side a std::string compares the text
        // instead of the addresses.
        EXPECT_EQ(saved.at(field.name == std::string("description") ? "Description" : "SoundDesigner"), "abc");

        history.Undo();
        EXPECT_EQ((Module().*field.text)(), "");
        EXPECT_EQ(editor.getText(), "") << "the loaded text reaches the editor";
        history.Redo();
        EXPECT_EQ((Module().*field.text)(), "abc");
        EXPECT_EQ(editor.getText(), "abc");
        EXPECT_EQ(history.GetUndoItemList().size(), 1u) << "showing the loaded text is no edit";
    }
}

TEST_F(PatchInfoPanel, AnEditThatEndsWhereItBeganRecordsNothing)
{
    // Set before the panel is built, so "kept" is the text the editor starts with and the one an
    // edit is measured against.
    Module().SetDescription("kept");
    std::unique_ptr<PatchInfoGUI> panel = Panel(textServices);
    ASSERT_NE(panel, nullptr);
    juce::TextEditor& description = *panel->GetDescriptionEditor();
    juce::TextEditor& designer = *panel->GetSoundDesignerEditor();

    // First case: focus comes and goes with no typing at all. The second, below, types a character
    // and deletes it again, so the text passes through "keptx" and ends as "kept".
    description.focusGained(juce::Component::focusChangedByMouseClick);
    Leave(description);
    description.moveCaretToEnd();
    Type(description, "x");
    EXPECT_EQ(Module().GetDescription(), "keptx");
    description.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    // The deletion is also announced by a posted message; without this run the module could still
    // hold "keptx" when focus leaves.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    Leave(description);
    EXPECT_EQ(Module().GetDescription(), "kept");

    // An edit of the other field afterwards starts from its own text.
    Type(designer, "Ana");
    Leave(designer);
    // One entry, for the other field, shows that neither visit to the description was recorded.
    EXPECT_EQ(textServices.history.GetUndoItemList(), std::vector<std::string>{"Patch Sound Designer"});
}

TEST_F(PatchInfoPanel, EachFieldTakesReturnAndFocusAsItsKindOfText)
{
    std::unique_ptr<PatchInfoGUI> panel = Panel(textServices);
    ASSERT_NE(panel, nullptr);
    juce::TextEditor& description = *panel->GetDescriptionEditor();
    juce::TextEditor& designer = *panel->GetSoundDesignerEditor();
    // Set silently, so the module's texts stay empty here. That "one\ntwo" arrives below shows
    // that a change hands over the editor's whole text, not just the typed characters.
    description.setText("one", juce::dontSendNotification);
    designer.setText("Ana", juce::dontSendNotification);

    description.focusGained(juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE(description.getHighlightedRegion().isEmpty());
    designer.focusGained(juce::Component::focusChangedByMouseClick);
    EXPECT_EQ(designer.getHighlightedRegion(), juce::Range<int>(0, 3)) << "a click selects the whole name";

    description.moveCaretToEnd();
    description.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Type(description, "two");
    EXPECT_EQ(Module().GetDescription(), "one\ntwo");
    designer.moveCaretToEnd();
    // The caret move has dropped the selection made by the click, so a line break let through
    // would show up after the name.
    designer.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(designer.getText(), "Ana");

    // Leaving collapses the selection, so coming back by keyboard does not type over it.
    designer.setHighlightedRegion({0, 3});
    Leave(designer);
    EXPECT_TRUE(designer.getHighlightedRegion().isEmpty());
}

TEST_F(PatchInfoPanel, WithoutAnUndoManagerTheTextStillReachesTheModule)
{
    // The plain base provider stands in for TextServices, so the history of the fixture is not
    // offered to the panel.
    VoltariumGUI::ModuleServiceProvider plain;
    std::unique_ptr<PatchInfoGUI> panel = Panel(plain);
    ASSERT_NE(panel, nullptr);
    Type(*panel->GetDescriptionEditor(), "solo");
    // The end of an edit is when an undo step would be recorded, so this is the call that has to
    // cope without a manager.
    Leave(*panel->GetDescriptionEditor());
    EXPECT_EQ(Module().GetDescription(), "solo");
}

TEST_F(PatchInfoPanel, ALoadedPatchRefreshesTheEditorsAndNeverReachesAPanelThatIsGone)
{
    std::unique_ptr<PatchInfoGUI> panel = Panel(textServices);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Module().HasView());
    Module().LoadStrings({{"Description", "loaded"}});
    EXPECT_EQ(panel->GetDescriptionEditor()->getText(), "loaded");
    EXPECT_EQ(panel->GetSoundDesignerEditor()->getText(), "") << "a missing key keeps its text";

    // A second panel over the same module (the rack rebuilt it) shows the texts and takes over.
    std::unique_ptr<PatchInfoGUI> second = Panel(textServices);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDescriptionEditor()->getText(), "loaded");
    // The older panel goes after the newer one has taken over. Its destruction must not detach its
    // successor, which the next load proves by reaching the second editor.
    panel.reset();
    Module().LoadStrings({{"SoundDesigner", "Ana"}});
    EXPECT_EQ(second->GetSoundDesignerEditor()->getText(), "Ana");

    second.reset();
    EXPECT_FALSE(Module().HasView());
    // With no panel left the load must still succeed and store the text.
    EXPECT_TRUE(Module().LoadStrings({{"Description", "after"}}));
    EXPECT_EQ(Module().GetDescription(), "after");
}

TEST_F(PatchInfoPanel, OverAModuleOfAnotherTypeItSaysSoAndEditsNothing)
{
    Voltarium::Module* other = MakeModule("Bias");
    ASSERT_NE(other, nullptr);
    // Capturing has to start before the panel is built, because the constructor writes the
    // message. Reading the captured text also ends the capture.
    testing::internal::CaptureStderr();
    PatchInfoGUI panel(&textServices, other);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PatchInfoGUI::PatchInfoGUI: can't cast module to PatchInfo type.\n");
    ASSERT_NE(panel.GetDescriptionEditor(), nullptr);
    EXPECT_EQ(panel.GetDescriptionEditor()->getText(), "");
    Type(*panel.GetDescriptionEditor(), "x");
    Leave(*panel.GetDescriptionEditor());
    // Module() is not called in this test, so the snapshots' module pointer is still null and
    // taking a snapshot here would dereference it.
    EXPECT_FALSE(textServices.history.HasUndoItems());
}

TEST_F(PatchInfoPanel, ShowsItsTextsLegiblyAtOneAndTwoTimes)
{
    // The blank line and the long second paragraph exercise line breaks and wrapping; the accented
    // letters in the name below go beyond ASCII.
    Module().SetDescription("Slow pad: LFO 2 opens the ladder filter over eight bars.\n\nMod wheel adds the delay "
                            "feedback; aftertouch brightens the noise layer. Play low chords, let them ring out "
                            "and keep the velocity soft, or the envelope bites.");
    Module().SetSoundDesigner("Ana Ñúñez");
    std::unique_ptr<PatchInfoGUI> panel = Panel(textServices);
    ASSERT_NE(panel, nullptr);
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image shot =
            kx4::testing::ShootComponent(*panel, "patch-info/texts-" + juce::String(int(scale)) + "x.png", scale);
        // Light text shows inside the description.
        const auto area = panel->GetDescriptionEditor()->getBounds().toFloat() * scale;
        // Counts pixels brighter than 0.6 inside the editor's area, which was scaled to match the
        // picture. The limit of 50 only asks that text is visible, not that it has a certain
        // shape.
        int light = 0;
        for (int y = int(area.getY()); y < int(area.getBottom()); ++y)
            for (int x = int(area.getX()); x < int(area.getRight()); ++x)
                light += shot.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT(light, 50) << scale;
        // Around the text the panel's recess shows through, evenly (its art has a gentle gradient): the clear
        // editors must not claim to be opaque.
        const int x = int(area.getX()) + 1;
        // Walks down one column a pixel inside the left edge, leaving out the first and last rows,
        // where the edge itself could blend in.
        for (int y = int(area.getY()) + 1; y < int(area.getBottom()) - 1; ++y)
        {
            const juce::Colour margin = shot.getPixelAt(x, y);
            // Each colour channel must lie between 11 and 39: a black fill of 0 fails the lower
            // limit and light text the upper one. ASSERT stops at the first bad row instead of
            // reporting hundreds.
            ASSERT_LT(std::max({margin.getRed(), margin.getGreen(), margin.getBlue()}), 40) << scale << " " << y;
            ASSERT_GT(std::min({margin.getRed(), margin.getGreen(), margin.getBlue()}), 10) << scale << " " << y;
        }
    }
}

} // namespace
