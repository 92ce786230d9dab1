#pragma once

#include <lua.hpp>

#include <span>

// The `platformGUI` functions that open windows of their own: modal dialogs on a state of their own, modal
// windows on the caller's state, message boxes and the save dialog. Each runs on the message thread inside a
// script call that holds the caller's Lua lock; those that wait for the user run a nested message loop and keep
// that lock until they return. Without a display they raise an error instead of waiting for ever.

namespace orx::platform_gui
{

/** Registry key of a dialog's state: the text `closeModalDialog` leaves for `showModalDialog`. */
inline constexpr const char* kReturnedStringKey = "RETURNED_STRING";

/** showModalDialog. */
std::span<const luaL_Reg> ModalDialogFunctions();

/** createModalWindow, closeModalWindow, setWindowSizeLegacy, closeModalDialog, startDraggingWindow. */
std::span<const luaL_Reg> ModalWindowFunctions();

/** showYesNoBox, showOkCancelBox, showSaveDiscardCancelBox, showReplaceSaveAsCancelBox, showOpenRemoveKeepBox,
    showMessageBox, showSaveDialog. */
std::span<const luaL_Reg> MessageBoxFunctions();

} // namespace orx::platform_gui
