#pragma once

// The built-in Save dialog's file name field opens as the desktop's own Save dialogs open theirs: it has the keys as
// soon as the dialog has them, with the proposed name selected without its extension, so that the first key typed
// replaces that name. Without it the keys went to the file list, and Return saved under the name proposed.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The browser's file name field: its one text field of its own (the folder box's field is the box's); null when
    it has none. */
juce::TextEditor* FileNameField(juce::FileBrowserComponent& browser);

/** Makes the browser's name field the first to take the keyboard focus in `dialog`, the window around it, with its
    name selected up to the extension ("Init" of "Init.llon"; all of a name without one, or one that only starts
    with a dot). Call it before the dialog is shown. False when the browser has no name field. */
bool FocusFileNameFirst(juce::Component& dialog, juce::FileBrowserComponent& browser);

} // namespace orx
