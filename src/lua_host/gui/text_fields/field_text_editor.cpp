/*
 * Scrolling and changes to the text's size both arrive as component moves, are gathered into one
 * async update and are compared there with the last area reported. Handlers that call the listener
 * first take a hold, which ends in Release, so a field that a script drops outlives the handler's
 * own frame.
 */
#include "lua_host/gui/text_fields/field_text_editor.h"

namespace orx
{

FieldTextEditor::FieldTextEditor()
{
    // The framework makes the viewport as the editor's only child; its content is the text itself.
    for (auto* child : getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*>(child))
            viewport_ = viewport;
    jassert(viewport_ != nullptr && viewport_->getViewedComponent() != nullptr);
    viewport_->addComponentListener(this);
    viewport_->getViewedComponent()->addComponentListener(this);
}

FieldTextEditor::~FieldTextEditor()
{
    // An update still queued would otherwise run on a destroyed field.
    cancelPendingUpdate();
    viewport_->removeComponentListener(this);
    if (auto* content = viewport_->getViewedComponent())
        content->removeComponentListener(this);
}

void FieldTextEditor::Release(std::shared_ptr<juce::TextEditor> field)
{
    // With another owner left, dropping this copy destroys nothing, so no message is needed.
    if (field == nullptr || field.use_count() > 1)
        return;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync([last = std::move(field)] {});
}

bool FieldTextEditor::keyPressed(const juce::KeyPress& key)
{
    const FieldHold hold(weak_from_this().lock());
    if (key.isKeyCode(juce::KeyPress::tabKey))
    {
        if (fieldListener_ != nullptr)
            fieldListener_->tabPressed(*this, key.getModifiers().isShiftDown());
        return true;
    }
    return juce::TextEditor::keyPressed(key);
}

void FieldTextEditor::insertTextAtCaret(const juce::String& text)
{
    // Returning here also keeps the listener from hearing of a change that was not made.
    if (isReadOnly() || !isEnabled())
        return;
    const FieldHold hold(weak_from_this().lock());
    juce::TextEditor::insertTextAtCaret(text);
    if (fieldListener_ != nullptr)
        fieldListener_->textEditorTextChanged(*this);
}

void FieldTextEditor::componentMovedOrResized(juce::Component&, bool, bool)
{
    // The viewport settles its content in several steps; the scripts hear the result.
    triggerAsyncUpdate();
}

void FieldTextEditor::handleAsyncUpdate()
{
    const juce::Rectangle<int> area = viewport_->getViewArea();
    if (area == lastVisibleArea_)
        return;
    // Stored before the call, so a listener that scrolls the field again is compared with the area
    // it has just heard of.
    lastVisibleArea_ = area;
    if (fieldListener_ != nullptr)
    {
        const FieldHold hold(weak_from_this().lock());
        fieldListener_->visibleAreaChanged(*this, area);
    }
}

} // namespace orx
