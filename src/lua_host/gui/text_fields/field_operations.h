#pragma once

#include "lua_host/gui/text_fields/text_field_scripts.h"

// The parts of the platformGUI text-field functions that both kinds of field share.

namespace orx::text_fields
{

/** The arguments of `showTextField` and `showMultiLineTextField`: x, y, width, height, owner, text, callbacks,
    [flags = 0], [maximum length = 0]. */
struct FieldRequest
{
    juce::Rectangle<int> area;
    int flags = 0;
    int maximumLength = 0;
    bool hasText = false;
    juce::String text;
};

/** Reads the request; raises the standard argument errors (a text with a zero byte among them) before any effect.
    Positions that are no numbers count as 0. */
FieldRequest ReadFieldRequest(lua_State* L);

/** Opens the component's field of that kind: ends the edit of the one it shows, makes the new field (only caret
    and selection visible), stores the owner (argument 5), the callbacks (argument 7) and the flags in the
    registry, then shows the field with the keyboard focus. Empties the Lua stack. */
void OpenField(LuaComponent& component, Kind kind, const FieldRequest& request, lua_State* L);

/** A script number as a pixel or index: truncated, and kept in the range an int holds. */
int ToInt(lua_Number value);
int CheckInt(lua_State* L, int index);
int OptInt(lua_State* L, int index, int fallback);

/** Applies the font to the whole text and as the current font, then reports the text as changed. */
void ApplyFont(LuaComponent& component, Kind kind, FieldTextEditor& field, const juce::Font& font);

/** Scrolls the text so that its point (x, y) is at the field's top-left corner. */
void ScrollTo(FieldTextEditor& field, int x, int y);

/** Caret to the character nearest the point of the text; the selection becomes empty there. */
void MoveCaretToTextPoint(FieldTextEditor& field, int x, int y);

/** Caret to the index, clamped to the text. A selection with an end at the index stays as it was; the framework
    keeps the caret at an end of the selection, so any other selection becomes empty at the caret. */
void SetCaretKeepingSelection(juce::TextEditor& field, int index);

/** Selects the whole text, with the caret at its end. */
void SelectAll(juce::TextEditor& field);

/** Pushes selection start, selection end and caret index. */
int PushEditState(lua_State* L, const juce::TextEditor& field);

/** Caret to `caret` with the selection cleared; then, when start < end, the selection start..end with the caret
    at the end that `caret` names (the far end otherwise). */
void RestoreEditState(juce::TextEditor& field, int start, int end, int caret);

} // namespace orx::text_fields
