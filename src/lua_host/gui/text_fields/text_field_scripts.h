#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <lua.hpp>

#include <memory>

// What a component's text fields tell the scripts, and how an edit ends. Both kinds of field share the registry
// values below and the names of the callbacks in the table the scripts gave when they opened the field:
// "textChanged"(text), "textSizeChanged"(width, height), "tabPressed"(shift), "visibleAreaChanged"(x, y, w, h)
// and "endEdit"(text or nil, committed, cancelled). A missing callback is skipped; an error in one is printed and
// the field goes on working.
//
// Each report holds the field while it runs, so a callback may remove the field it was called for.
//
// Message thread only. Every call into the scripts holds the component's Lua lock (recursive, so an edit may end
// from inside a script call). The single-line field makes its component the state's current one for each call;
// the multi-line field leaves the current component alone.

namespace orx
{
class LuaComponent;
class FieldTextEditor;
} // namespace orx

namespace orx::text_fields
{

inline constexpr const char* kOwnerKey = "platformGUI_textFieldOwner";
inline constexpr const char* kCallbacksKey = "platformGUI_textFieldCallbacks";
inline constexpr const char* kFlagsKey = "platformGUI_textFieldFlags";

/** Bits of the flags a field is opened with. */
enum Flags : int
{
    kMultiLineFlag = 1,     // word wrap, Return starts a new line; the field is 5 pixels wider
    kSelectAllFlag = 2,     // the whole text selected when the field opens
    kReadOnlyFlag = 4,      //
    kKeyToComponentFlag = 8 // after Return or Escape ended the edit, the component receives that key
};

enum class Kind
{
    singleLine,
    multiLine
};

/** The component's field of that kind; null when it has none. */
FieldTextEditor* FieldOf(LuaComponent& component, Kind kind);

/** "textChanged"(text), then "textSizeChanged"(width, height) when the field's size, with its height rounded to
    whole lines of its font, differs from the last one reported. Nothing without a callbacks table. */
void ReportTextChanged(LuaComponent& component, Kind kind, FieldTextEditor& field);

/** "tabPressed"(shift). */
void ReportTab(LuaComponent& component, Kind kind, FieldTextEditor& field, bool shift);

/** "visibleAreaChanged"(x, y, width, height); an error is written as "Error calling visibleAreaChanged: " and the
    message, without a line end. */
void ReportVisibleArea(LuaComponent& component, Kind kind, FieldTextEditor& field, juce::Rectangle<int> area);

/** Ends the edit of the component's field of that kind, when it has one: "endEdit"(text or nil when cancelled, by
    key and not cancelled, by key and cancelled); then, when the edit ended by key and the flags ask for it, the
    component receives Return or Escape; then the field is removed. A field that the callback removed or replaced
    already is left as the callback left it. */
void EndEdit(LuaComponent& component, Kind kind, bool cancelled, bool byKey);

/** Takes the field out of the component and drops it (the owner value becomes nil); the single-line field's
    listener goes with it. The component takes the keyboard focus in every case. */
void RemoveField(LuaComponent& component, Kind kind);

/** The field lost the keyboard focus: while it is the component's field and the registry names an owner of the
    edit, it takes the focus back from another component of its window, unless that is the component's field of
    the other kind. Focus that went to another window is not taken back; in an editor inside a host's window, the
    keyboard leaving the window (to the host or another editor) ends the edit as a click elsewhere does. */
void KeepFocusWhileOwned(LuaComponent& component, Kind kind, FieldTextEditor& field);

/** The keyboard focus went to the component or to a child of it other than its fields: while a field of the
    component shows and the registry names an owner of the edit, the field takes the focus back. The window's
    peer gives the focus back to the component it last held when the window manager's focus reaches the window,
    which can be after a field opened by the same click took the focus; the field would then never hear of it. */
void ReturnFocusToOwnedField(LuaComponent& component);

} // namespace orx::text_fields
