/*
 * Opens the text fields that scripts lay over their own drawing, and moves their caret, selection
 * and scroll position. ReadFieldRequest turns the script's arguments into a request; OpenField
 * then ends the edit in progress, makes a hidden field, sets it up and shows it. The component's
 * slot for that kind holds the field and its listener, while owner, callbacks and flags go into
 * registry entries that both kinds share, so the field opened last replaces them.
 */
#include "lua_host/gui/text_fields/field_operations.h"

#include <algorithm>
#include <cmath>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/text_fields/multi_line_text_editor.h"
#include "lua_host/gui/text_fields/script_text.h"
#include "lua_host/gui/text_fields/tab_aware_text_editor.h"

namespace orx::text_fields
{
namespace
{

constexpr int kMultiLineExtraWidth = 5;
// A multi-line field opened in single-line mode sits this much lower, level with the scripts' own text.
constexpr int kMultiLineFieldDrop = 3;

/** Only the caret and the selection show: the scripts draw the text themselves. */
void Style(juce::TextEditor& field, Kind kind)
{
    const juce::Colour clear = juce::Colours::transparentBlack;
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId,
                         juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId})
        field.setColour(id, clear);
    field.setColour(juce::TextEditor::highlightColourId, juce::Colour::fromRGBA(200, 200, 200, 128));
    // On the field itself: the default look is shared by every other editor of the process.
    field.setColour(juce::CaretComponent::caretColourId, juce::Colour::fromRGB(200, 200, 200));
    field.setIndents(0, 0);
    field.setScrollbarsShown(false);
    // Stays hidden until OpenField has set its bounds, text and selection.
    field.setVisible(false);
    field.setPopupMenuEnabled(kind == Kind::singleLine);
}

/** Makes the field of that kind and its listener, and puts them into the component's slot. */
std::shared_ptr<FieldTextEditor> MakeField(LuaComponent& component, Kind kind)
{
    std::shared_ptr<FieldTextEditor> field;
    TextFieldListener* listener = nullptr;
    if (kind == Kind::singleLine)
    {
        auto& slot = component.GetSingleLineTextField();
        field = std::make_shared<TabAwareTextEditor>();
        auto made = std::make_unique<LuaTextFieldListener>(component);
        // The pointer is taken before the move; from then on the slot owns the listener. Filling
        // the slot destroys the listener of an earlier field, which is why OpenField removes that
        // field first.
        listener = made.get();
        slot.listener = std::move(made);
        // Captures the component by reference, so this callback must not be run once the component
        // is gone.
        slot.stopEditing = [&component] { EndEdit(component, Kind::singleLine, false, false); };
    }
    else
    {
        // Unlike the single-line listener, this one is made for the first field and used again for
        // later ones.
        auto& slot = component.GetMultiLineTextField();
        field = std::make_shared<MultiLineTextEditor>();
        if (slot.listener == nullptr)
            slot.listener = std::make_unique<MultiLineTextEditor::Listener>(component);
        listener = static_cast<MultiLineTextEditor::Listener*>(slot.listener.get());
    }
    Style(*field, kind);
    // Adds the field without showing it. The parent does not own it; the shared pointer in the
    // slot keeps it alive.
    component.addChildComponent(*field);
    field->SetFieldListener(listener);
    field->addListener(listener);

    // Measured while the field is still empty, so the slot starts from the size of no text.
    const std::int32_t width = field->getTextWidth();
    const std::int32_t height = field->getTextHeight();
    if (kind == Kind::singleLine)
    {
        auto& slot = component.GetSingleLineTextField();
        slot.field = field;
        slot.lastTextWidth = width;
        slot.lastTextHeight = height;
    }
    else
    {
        auto& slot = component.GetMultiLineTextField();
        slot.field = field;
        slot.lastTextWidth = width;
        slot.lastTextHeight = height;
    }
    return field;
}

// For the range 2 to 5 with the caret wanted at 5, the caret first goes to 2, so that selecting
// leaves it at 5. A caret that is not the start of the range ends up at its end.
void SelectWithCaret(juce::TextEditor& field, juce::Range<int> selection, int caret)
{
    // The framework puts the caret at the end of the new selection that is away from the present caret.
    field.setCaretPosition(caret == selection.getStart() ? selection.getEnd() : selection.getStart());
    field.setHighlightedRegion(selection);
}

} // namespace

// Truncates towards zero (-3.7 gives -3); NaN and the infinities give 0. The limit of 1e9 leaves
// room for sums: a position plus a width is at most 2,000,000,000, which still fits a 32-bit int.
int ToInt(lua_Number value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -1.0e9, 1.0e9));
}

int CheckInt(lua_State* L, int index)
{
    return ToInt(luaL_checknumber(L, index));
}

// Only a missing or nil argument takes the fallback; another value that is no number raises an
// error through CheckInt.
int OptInt(lua_State* L, int index, int fallback)
{
    return lua_isnoneornil(L, index) ? fallback : CheckInt(L, index);
}

// Area values that are not of type number, numeric strings included, count as 0, whereas wrong
// flags or a wrong maximum length raise an error. Show calls this before OpenField, so such an
// error leaves the present field open.
FieldRequest ReadFieldRequest(lua_State* L)
{
    const auto position = [L](int index) { return lua_type(L, index) == LUA_TNUMBER ? ToInt(lua_tonumber(L, index)) : 0; };
    FieldRequest request;
    request.area = {position(1), position(2), position(3), position(4)};
    if (lua_type(L, 6) == LUA_TSTRING || lua_type(L, 6) == LUA_TNUMBER)
    {
        request.hasText = true;
        request.text = CheckScriptText(L, 6);
    }
    request.flags = OptInt(L, 8, 0);
    // A negative length becomes 0, which the framework takes as no limit.
    request.maximumLength = std::max(OptInt(L, 9, 0), 0);
    return request;
}

void OpenField(LuaComponent& component, Kind kind, const FieldRequest& request, lua_State* L)
{
    // Ends the old edit while the registry still holds the entries it was opened with; they are
    // replaced further down.
    EndEdit(component, kind, false, false);
    // An endEdit callback that opened a field of its own loses it to this one.
    if (FieldOf(component, kind) != nullptr)
        RemoveField(component, kind);

    const std::shared_ptr<FieldTextEditor> field = MakeField(component, kind);

    lua_pushvalue(L, 5);
    lua_setfield(L, LUA_REGISTRYINDEX, kOwnerKey);
    lua_pushvalue(L, 7);
    lua_setfield(L, LUA_REGISTRYINDEX, kCallbacksKey);
    lua_pushinteger(L, request.flags);
    lua_setfield(L, LUA_REGISTRYINDEX, kFlagsKey);

    // The flag decides the mode, not the kind: a field of the multi-line kind can be opened in
    // single-line mode.
    const bool multiLine = (request.flags & kMultiLineFlag) != 0;
    field->setMultiLine(multiLine, multiLine);
    field->setReturnKeyStartsNewLine(multiLine);
    field->setInputRestrictions(request.maximumLength, {});

    // An area of (10, 20, 100, 18) becomes (9, 20, 105, 18) with the multi-line flag. Without it,
    // the multi-line kind gets (9, 23, 100, 18) and the single-line kind (9, 20, 100, 18).
    juce::Rectangle<int> bounds = request.area.translated(-1, 0);
    if (multiLine)
        bounds.setWidth(bounds.getWidth() + kMultiLineExtraWidth);
    else if (kind == Kind::multiLine)
        bounds.translate(0, kMultiLineFieldDrop);
    field->setBounds(bounds);

    // The text goes in without a change message, and before the selection, because SelectAll does
    // nothing in an empty field.
    if (request.hasText)
        field->setText(request.text, false);
    if ((request.flags & kSelectAllFlag) != 0)
        SelectAll(*field);
    if ((request.flags & kReadOnlyFlag) != 0)
        field->setReadOnly(true);
    if (kind == Kind::multiLine)
        field->setColour(juce::TextEditor::textColourId, juce::Colours::transparentBlack);

    // The field must be visible first, since a hidden component cannot take the keyboard focus.
    field->setVisible(true);
    field->grabKeyboardFocus();
    lua_settop(L, 0);
}

void ApplyFont(LuaComponent& component, Kind kind, FieldTextEditor& field, const juce::Font& font)
{
    // A new font can change the size of the text while its characters stay the same, so it is
    // reported like an edit.
    field.applyFontToAllText(font, true);
    ReportTextChanged(component, kind, field);
}

void ScrollTo(FieldTextEditor& field, int x, int y)
{
    field.GetTextViewport().setViewPosition(x, y);
}

void MoveCaretToTextPoint(FieldTextEditor& field, int x, int y)
{
    // Takes the scroll offset off: with the view scrolled down by 100, the text point y = 120 is
    // looked up at y = 20.
    const juce::Point<int> scrolled = field.GetTextViewport().getViewPosition();
    field.setCaretPosition(field.getTextIndexAt(x - scrolled.x, y - scrolled.y));
}

void SetCaretKeepingSelection(juce::TextEditor& field, int index)
{
    index = std::clamp(index, 0, field.getTotalNumChars());
    const juce::Range<int> selection = field.getHighlightedRegion();
    // With 2 to 5 selected, index 5 moves the caret there and keeps the selection; index 3 drops
    // it and only places the caret.
    if (!selection.isEmpty() && (index == selection.getStart() || index == selection.getEnd()))
        SelectWithCaret(field, selection, index);
    else
        field.setCaretPosition(index);
}

void SelectAll(juce::TextEditor& field)
{
    if (field.getTotalNumChars() > 0)
        SelectWithCaret(field, {0, field.getTotalNumChars()}, field.getTotalNumChars());
}

int PushEditState(lua_State* L, const juce::TextEditor& field)
{
    // Without a selection, start and end are equal, and RestoreEditState then restores the caret
    // alone.
    const juce::Range<int> selection = field.getHighlightedRegion();
    lua_pushinteger(L, selection.getStart());
    lua_pushinteger(L, selection.getEnd());
    lua_pushinteger(L, field.getCaretPosition());
    return 3;
}

void RestoreEditState(juce::TextEditor& field, int start, int end, int caret)
{
    // Placing the caret drops any present selection, so an empty or reversed range leaves none.
    field.setCaretPosition(caret);
    if (start < end)
        SelectWithCaret(field, {start, end}, caret);
}

} // namespace orx::text_fields
