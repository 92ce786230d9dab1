/*
 * Connects two text editors to the module's texts and turns finished edits into undo steps.
 * Loading the definition leads to HandlePlaceholder, which posts the making of each editor. Typing
 * writes straight through to the module, and the loss of focus compares the module's text with the
 * one kept at the first change. Texts going the other way come through RefreshText and are set
 * silently, so they don't count as typing. Both editors share one edit flag, cleared whenever
 * either loses focus.
 */
#include "modules/panels/patch_info_gui.h"

#include "core/module_registration.h"
#include "core/undo_redo_manager.h"
#include "gui/services/module_service_provider.h"
#include "gui/sketch/sketch_control_placeholder.h"
#include "platform/os/os_log.h"
#include "resources/data_files/font_factory.h"

#include <cstdio>

namespace VoltariumGUI
{

namespace
{

// These must equal the placeholders' links in the definition exactly; a placeholder with another
// link gets no editor.
constexpr const char* kDescriptionLink = "description";
constexpr const char* kSoundDesignerLink = "soundDesigner";

/** The framework's text editor keeps its scrolling view to itself; it is its only viewport child. */
juce::Viewport* FindViewport(juce::TextEditor& editor)
{
    for (juce::Component* child : editor.getChildren())
    {
        if (auto* viewport = dynamic_cast<juce::Viewport*>(child))
            return viewport;
    }
    // The caller then leaves the scroll bars with their default look.
    return nullptr;
}

/** Shows a text of the module without telling the panel, from its start: a name too long for its field reads
    from its first letter. */
void ShowText(juce::TextEditor& editor, const std::string& text)
{
    // A notification would reach textEditorTextChanged, which would start an edit and write the
    // text back to the module.
    editor.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    editor.setCaretPosition(0);
}

} // namespace

PatchInfoGUI::PatchInfoGUI(ModuleServiceProvider* provider, Voltarium::Module* module)
    : ModuleGUI(provider, module, 60, false), _patchInfo(dynamic_cast<VoltariumModules::PatchInfo*>(module))
{
    // Loaded here and not in the base constructor, where a virtual call would not yet reach this
    // class's HandlePlaceholder. The module pointer is already set by then, so an editor made at
    // once can show its text.
    LoadGUIDefinition("patch-info", false);
    SetHelpPage("patch-info");
    if (_patchInfo != nullptr)
        _patchInfo->AttachView(this);
    else
        kx4::os::LogText("PatchInfoGUI::PatchInfoGUI: can't cast module to PatchInfo type.\n");
}

PatchInfoGUI::~PatchInfoGUI()
{
    // After this the module never reaches the panel, even from a patch loading on another thread.
    if (_patchInfo != nullptr)
        _patchInfo->DetachView(this);
}

void PatchInfoGUI::HandlePlaceholder(SketchControlPlaceholder* placeholder, int x, int y, int w, int h)
{
    if (placeholder == nullptr)
        return;
    // The link alone decides which editor is made.
    const std::string& link = placeholder->GetLink();
    const bool description = link == kDescriptionLink;
    if (!description && link != kSoundDesignerLink)
    {
        // A fixed text that logs are compared on, so it keeps the module's name where the panel's would go.
        kx4::os::LogText("PatchInfo::HandlePlaceholder: unknown placeholder %s\n", link.c_str());
        return;
    }
    // Editors are framework components for the message thread; the panel may be built on another.
    const juce::Rectangle<int> area =
        description ? juce::Rectangle<int>(x + 1, y + 1, w - 2, h - 2) : juce::Rectangle<int>(x, y, w, h);
    // The task may run after the panel is gone; the pointer then reads null and the task does
    // nothing. The area is captured by value, as this call's arguments no longer exist by then.
    // The description's area is one pixel smaller on each side: 200 by 100 at (10, 20) becomes 198
    // by 98 at (11, 21).
    juce::Component::SafePointer<PatchInfoGUI> self(this);
    GetProvider()->PostTask(
        [self, area, description] {
            if (self == nullptr)
                return;
            if (description)
                self->CreateDescriptionEditor(area);
            else
                self->CreateSoundDesignerEditor(area);
        },
        true);
}

std::unique_ptr<juce::TextEditor> PatchInfoGUI::MakeEditor(const juce::Rectangle<int>& area)
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setBounds(area);
    // Not opaque: the background is clear, so the panel's art must be painted behind the text.
    editor->setBufferedToImage(true);
    editor->setFont(*FontFactory::GetFont("Roboto-Droid-Regular.ttf", 12.0f, juce::Font::plain));
    editor->setColour(juce::TextEditor::textColourId, juce::Colour(kTextColour));
    editor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(kTextColour));
    editor->setColour(juce::TextEditor::highlightColourId, juce::Colour(kHighlightColour));
    // Colour 0 has zero alpha, so background, outlines and shadow are all fully transparent.
    for (const int clear : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                            juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        editor->setColour(clear, juce::Colour(0u));
    editor->setBorder(juce::BorderSize<int>(0));
    editor->addListener(this);
    return editor;
}

void PatchInfoGUI::CreateDescriptionEditor(const juce::Rectangle<int>& area)
{
    // A second placeholder with the same link leaves the first editor, and any text being typed in
    // it, in place.
    if (_descriptionEditor != nullptr)
        return;
    _descriptionEditor = MakeEditor(area);
    juce::TextEditor& editor = *_descriptionEditor;
    editor.setMultiLine(true, true);
    editor.setReturnKeyStartsNewLine(true);
    editor.setSelectAllWhenFocused(false);
    if (juce::Viewport* viewport = FindViewport(editor))
    {
        // The look is set on the viewport and on each bar, and is held by address, so it has to
        // outlive them.
        viewport->setLookAndFeel(&_scrollBarLook);
        for (juce::ScrollBar* bar : {&viewport->getVerticalScrollBar(), &viewport->getHorizontalScrollBar()})
        {
            bar->setLookAndFeel(&_scrollBarLook);
            bar->setColour(juce::ScrollBar::thumbColourId, juce::Colour(kHighlightColour));
        }
    }
    editor.setScrollBarThickness(kScrollBarThickness);
    editor.setScrollbarsShown(true);
    // A refresh that came before the editor existed had skipped it, so the current text is read
    // here.
    if (_patchInfo != nullptr)
        ShowText(editor, _patchInfo->GetDescription());
    addAndMakeVisible(editor);
    editor.toFront(false);
}

void PatchInfoGUI::CreateSoundDesignerEditor(const juce::Rectangle<int>& area)
{
    if (_soundDesignerEditor != nullptr)
        return;
    _soundDesignerEditor = MakeEditor(area);
    juce::TextEditor& editor = *_soundDesignerEditor;
    editor.setMultiLine(false);
    // Focusing the field selects the whole name, so typing replaces it; the description does the
    // opposite and keeps the caret.
    editor.setSelectAllWhenFocused(true);
    if (_patchInfo != nullptr)
        ShowText(editor, _patchInfo->GetSoundDesigner());
    addAndMakeVisible(editor);
    editor.toFront(false);
}

void PatchInfoGUI::textEditorTextChanged(juce::TextEditor& editor)
{
    if (_patchInfo == nullptr)
        return;
    const std::string text = editor.getText().toStdString();
    if (&editor == _descriptionEditor.get())
    {
        // The old text must be read before SetDescription below overwrites it. Later keystrokes of
        // the same edit leave it alone: typing "abc" after "x" keeps "x", not "xab".
        if (!_editInProgress)
        {
            _editInProgress = true;
            _descriptionBeforeEdit = _patchInfo->GetDescription();
        }
        _patchInfo->SetDescription(text);
    }
    else if (&editor == _soundDesignerEditor.get())
    {
        if (!_editInProgress)
        {
            _editInProgress = true;
            _soundDesignerBeforeEdit = _patchInfo->GetSoundDesigner();
        }
        _patchInfo->SetSoundDesigner(text);
    }
}

void PatchInfoGUI::textEditorFocusLost(juce::TextEditor& editor)
{
    // Moving the caret to the start of the selection drops the highlight, so none stays behind in
    // an editor without focus.
    editor.setCaretPosition(editor.getHighlightedRegion().getStart());
    if (_editInProgress && _patchInfo != nullptr)
    {
        // The snapshot before the step must hold the text as it was, so the text goes back for it a moment.
        const auto record = [this](const std::string& before, const char* label, auto get, auto set) {
            Voltarium::UndoRedoManager* undo = GetUndoRedoManager();
            // Read before the old text goes back in, since the module holds the sole copy used
            // here. Typing a letter and deleting it again makes both texts equal, and no step is
            // recorded.
            const std::string after = (_patchInfo->*get)();
            if (undo == nullptr || after == before)
                return;
            (_patchInfo->*set)(before);
            // The command begins while the old text is in place and is finalized once the new one
            // is back, so the two states differ by this edit.
            undo->BeginFullPatchCommand(label);
            (_patchInfo->*set)(after);
            undo->FinalizeFullPatchCommand("", "");
        };
        using VoltariumModules::PatchInfo;
        if (&editor == _descriptionEditor.get())
            record(_descriptionBeforeEdit, "Patch Description", &PatchInfo::GetDescription, &PatchInfo::SetDescription);
        else if (&editor == _soundDesignerEditor.get())
            record(_soundDesignerBeforeEdit, "Patch Sound Designer", &PatchInfo::GetSoundDesigner,
                   &PatchInfo::SetSoundDesigner);
    }
    // Cleared even when no step was recorded; otherwise the next edit would take no copy of its
    // starting text.
    _editInProgress = false;
    _descriptionBeforeEdit.clear();
    _soundDesignerBeforeEdit.clear();
}

void PatchInfoGUI::RefreshText()
{
    // The texts are read when the task runs, not when it is posted, so several refreshes in a row
    // all end on the latest text.
    juce::Component::SafePointer<PatchInfoGUI> self(this);
    GetProvider()->PostTask(
        [self] {
            if (self == nullptr || self->_patchInfo == nullptr)
                return;
            if (self->_descriptionEditor != nullptr)
                ShowText(*self->_descriptionEditor, self->_patchInfo->GetDescription());
            if (self->_soundDesignerEditor != nullptr)
                ShowText(*self->_soundDesignerEditor, self->_patchInfo->GetSoundDesigner());
        },
        true);
}

namespace
{

const Voltarium::ModuleRegistration patchInfoGuiRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleGUI<PatchInfoGUI>("PatchInfo");
});

} // namespace

} // namespace VoltariumGUI
