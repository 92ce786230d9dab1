#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/dialogs/dialog_functions.h"
#include "lua_host/gui/dialogs/dialog_look.h"
#include "lua_host/gui/dialogs/message_box.h"
#include "lua_host/gui/dialogs/new_folder_box.h"
#include "lua_host/gui/dialogs/save_dialog_answer.h"
#include "lua_host/gui/dialogs/save_dialog_name_field.h"
#include "lua_host/gui/dialogs/script_window_size.h"
#include "lua_host/gui/dialogs/shown_file_names.h"
#include "lua_host/gui/platform_gui/target_component.h"
#include "lua_host/gui/standalone_interface.h"

#include <optional>
#include <string>
#include <vector>

// Message boxes and the save dialog. Each runs a nested message loop and returns when the user is done.

namespace orx::platform_gui
{
namespace
{

/** A box of the program's (message_box.h) centred on `associated`. A message may quote a file's name, which need
    not be UTF-8. */
int RunBox(LuaComponent& associated, const char* title, const char* message,
           std::initializer_list<MessageBoxButton> buttons)
{
    return RunMessageBox(&associated, ShownText(title), ShownText(message), buttons);
}

struct BoxText
{
    LuaComponent* associated;
    const char* title;
    const char* message;
};

BoxText CheckBoxArguments(lua_State* L, const char* function)
{
    LuaComponent& associated = CurrentComponent(L);
    const char* title = luaL_checkstring(L, 1);
    const char* message = luaL_checkstring(L, 2);
    if (!script_window_size::HasDisplay())
        luaL_error(L, "%s: there is no display to show the box on", function);
    return {&associated, title, message};
}

/** A box with an accepting button (Return) and a refusing one (Escape) -> true when accepted. The buttons say
    `accept` and `refuse` unless the call names them (its third and fourth arguments): a button says what it does. */
int AskBox(lua_State* L, const char* function, const char* defaultAccept, const char* defaultRefuse)
{
    const BoxText box = CheckBoxArguments(L, function);
    const char* accept = luaL_optstring(L, 3, defaultAccept);
    const char* refuse = luaL_optstring(L, 4, defaultRefuse);
    const int result = RunBox(*box.associated, box.title, box.message,
                              {{accept, 1, juce::KeyPress::returnKey}, {refuse, 0, juce::KeyPress::escapeKey}});
    lua_pushboolean(L, result == 1);
    return 1;
}

/** showYesNoBox(title, message[, yes text[, no text]]) -> true for Yes. */
int ShowYesNoBox(lua_State* L)
{
    return AskBox(L, "showYesNoBox", "Yes", "No");
}

/** showOkCancelBox(title, message[, OK text[, Cancel text]]) -> true for OK. */
int ShowOkCancelBox(lua_State* L)
{
    return AskBox(L, "showOkCancelBox", "OK", "Cancel");
}

/** showSaveDiscardCancelBox(title, message) -> "save", "discard" or "cancel": the question before unsaved work
    would be lost. Return saves, Escape cancels. */
int ShowSaveDiscardCancelBox(lua_State* L)
{
    const BoxText box = CheckBoxArguments(L, "showSaveDiscardCancelBox");
    const int result = RunBox(*box.associated, box.title, box.message,
                              {{"Save", 1, juce::KeyPress::returnKey}, {"Discard", 2, 0},
                               {"Cancel", 0, juce::KeyPress::escapeKey}});
    lua_pushstring(L, result == 1 ? "save" : result == 2 ? "discard" : "cancel");
    return 1;
}

/** showReplaceSaveAsCancelBox(title, message) -> "replace", "saveAs" or "cancel": the question before a file another
    program changed is replaced. Replacing loses the other program's text, so no key takes it: Return offers Save As,
    which loses nothing, and Escape cancels. */
int ShowReplaceSaveAsCancelBox(lua_State* L)
{
    const BoxText box = CheckBoxArguments(L, "showReplaceSaveAsCancelBox");
    const int result = RunBox(*box.associated, box.title, box.message,
                              {{"Replace", 1, 0}, {"Save As\xE2\x80\xA6", 2, juce::KeyPress::returnKey},
                               {"Cancel", 0, juce::KeyPress::escapeKey}});
    lua_pushstring(L, result == 1 ? "replace" : result == 2 ? "saveAs" : "cancel");
    return 1;
}

/** showOpenRemoveKeepBox(title, message) -> "open", "remove" or "keep": the question about a file a save put aside.
    Removing it loses what it holds, so no key takes it: Return opens it, and Escape keeps it. */
int ShowOpenRemoveKeepBox(lua_State* L)
{
    const BoxText box = CheckBoxArguments(L, "showOpenRemoveKeepBox");
    const int result = RunBox(*box.associated, box.title, box.message,
                              {{"Open", 1, juce::KeyPress::returnKey}, {"Remove", 2, 0},
                               {"Keep", 0, juce::KeyPress::escapeKey}});
    lua_pushstring(L, result == 1 ? "open" : result == 2 ? "remove" : "keep");
    return 1;
}

/** showMessageBox(title, message). */
int ShowMessageBox(lua_State* L)
{
    const BoxText box = CheckBoxArguments(L, "showMessageBox");
    RunBox(*box.associated, box.title, box.message, {{"OK", 1, juce::KeyPress::returnKey}});
    return 0;
}

constexpr int kSaveDialogWidth = 600;
constexpr int kSaveDialogHeight = 500;

/** The file the dialog starts at, as it shows it: a name that is not UTF-8 shows with U+FFFD, as the patch lists
    show it, and keeps all of its extension. */
juce::File StartingFile(const char* path)
{
    const juce::String text = ShownText(path);
    if (text.isEmpty())
        return juce::File::getCurrentWorkingDirectory();
    return juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

/** Whether the save dialog is the desktop's: only in the standalone program, which asks for it, and only where the
    desktop has one. A plug-in never waits on another program in its host's process, which a dialog program that
    never answers would make it do. */
bool UseDesktopFileDialog()
{
    const auto* standalone = orx::StandaloneInterface::Slot().load();
    return standalone != nullptr && standalone->UsesDesktopFileDialog() &&
           juce::FileChooser::isPlatformDialogAvailable();
}

/** The desktop's own save dialog in the standalone program when the desktop has one, else the framework's file
    browser in the product's look; the path on the disk (bytes) of the file chosen. `startPath` is the path (bytes)
    the dialog starts at, `start` it as shown. */
std::optional<std::string> ChooseFileToSave(const juce::String& title, const std::string& startPath,
                                            const juce::File& start, const juce::String& patterns,
                                            juce::Component* parent)
{
    if (UseDesktopFileDialog())
    {
        juce::FileChooser chooser(title, start, patterns, true, false, parent);
        if (chooser.browseForFileToSave(false) && chooser.getResult() != juce::File())
            return PathOnDisk(chooser.getResult(), startPath);
        return std::nullopt;
    }
    DialogLook look;
    const juce::WildcardFileFilter filter(patterns, {}, {});
    juce::FileBrowserComponent browser(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, start, &filter, nullptr);
    // A window of its own: given a parent, the framework's box would sit inside the editor instead.
    juce::FileChooserDialogBox box(title, {}, browser, false, look.findColour(juce::AlertWindow::backgroundColourId),
                                   nullptr);
    box.setLookAndFeel(&look);
    UseNewFolderBox(box, browser);
    const SaveDialogAnswer answer(box, browser, startPath);
    FocusFileNameFirst(box, browser);
    box.setAlwaysOnTop(true);
    box.centreAroundComponent(parent, kSaveDialogWidth, kSaveDialogHeight);
    const auto bounds = box.getBounds();
    const bool chosen = box.showAt(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    box.setLookAndFeel(nullptr);
    if (!chosen || browser.getSelectedFile(0) == juce::File())
        return std::nullopt;
    return answer.pathOnDisk(browser.getSelectedFile(0));
}

/** showSaveDialog(title, initial file or folder, patterns) -> path or nil. */
int ShowSaveDialog(lua_State* L)
{
    const char* title = luaL_checkstring(L, 1);
    const char* initial = luaL_checkstring(L, 2);
    const char* patterns = luaL_checkstring(L, 3);
    if (!script_window_size::HasDisplay())
        return luaL_error(L, "showSaveDialog: there is no display to show the dialog on");
    // The answer names the file on the disk: the name shown for one that is not UTF-8 leads back to its bytes.
    const auto path = ChooseFileToSave(juce::String::fromUTF8(title), initial[0] == '/' ? initial : "",
                                       StartingFile(initial), juce::String::fromUTF8(patterns),
                                       LuaComponent::FromLuaState(L, false));
    if (!path)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, path->data(), path->size());
    return 1;
}

constexpr luaL_Reg kMessageBoxFunctions[] = {
    {"showYesNoBox", ShowYesNoBox},
    {"showOkCancelBox", ShowOkCancelBox},
    {"showSaveDiscardCancelBox", ShowSaveDiscardCancelBox},
    {"showReplaceSaveAsCancelBox", ShowReplaceSaveAsCancelBox},
    {"showOpenRemoveKeepBox", ShowOpenRemoveKeepBox},
    {"showMessageBox", ShowMessageBox},
    {"showSaveDialog", ShowSaveDialog},
};

} // namespace

std::span<const luaL_Reg> MessageBoxFunctions()
{
    return kMessageBoxFunctions;
}

} // namespace orx::platform_gui
