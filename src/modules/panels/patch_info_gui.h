#pragma once

#include "gui/look/scroll_bar_look.h"
#include "gui/panel/module_gui.h"
#include "modules/patch_info.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace VoltariumGUI
{

/** The patch information panel: a multi-line description and a one-line sound designer, typed straight into the
    module's texts. Every edit, from its first change to the loss of keyboard focus, becomes one whole-patch undo
    step ("Patch Description" or "Patch Sound Designer") when the text ends up different; the module's texts
    follow every keystroke meanwhile.

    The editors sit on the definition's placeholders linked to "description" and "soundDesigner"; they are made
    on the message thread, at once when the panel is built there. The panel shows itself to the module as its
    view, so that a loaded patch refreshes the editors, and leaves before it goes. */
class PatchInfoGUI : public ModuleGUI, public juce::TextEditor::Listener, private VoltariumModules::PatchInfoView
{
public:
    static constexpr juce::uint32 kTextColour = 0xffdddddd;
    static constexpr juce::uint32 kHighlightColour = 0xff3d78ac;
    static constexpr int kScrollBarThickness = 10;

    PatchInfoGUI(ModuleServiceProvider* provider, Voltarium::Module* module);
    ~PatchInfoGUI() override;

    /** "description" and "soundDesigner" get their editors; any other link is reported and left empty. */
    void HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h) override;

    /** The editor's text becomes the module's; the first change of an edit remembers the text before it. */
    void textEditorTextChanged(juce::TextEditor& editor) override;
    /** Ends the edit: records one undo step when the text changed. */
    void textEditorFocusLost(juce::TextEditor& editor) override;

    /** Shows the module's texts, on the message thread, without counting as an edit. Any thread. */
    void RefreshText() override;

    /** The editors, or null before they are made (or without their placeholder). */
    juce::TextEditor* GetDescriptionEditor() const noexcept { return _descriptionEditor.get(); }
    juce::TextEditor* GetSoundDesignerEditor() const noexcept { return _soundDesignerEditor.get(); }

private:
    /** An editor with the style both share, listened to by the panel. */
    std::unique_ptr<juce::TextEditor> MakeEditor(const juce::Rectangle<int>& area);
    void CreateDescriptionEditor(const juce::Rectangle<int>& area);
    void CreateSoundDesignerEditor(const juce::Rectangle<int>& area);

    /** Null when the panel was given a module of another type; the panel then edits nothing. */
    VoltariumModules::PatchInfo* _patchInfo = nullptr;
    // Declared before the editors, so that it outlives the scroll bars that use it.
    orx::ScrollBarLook _scrollBarLook;
    std::unique_ptr<juce::TextEditor> _descriptionEditor;
    std::unique_ptr<juce::TextEditor> _soundDesignerEditor;
    std::string _descriptionBeforeEdit;
    std::string _soundDesignerBeforeEdit;
    bool _editInProgress = false;
};

} // namespace VoltariumGUI
