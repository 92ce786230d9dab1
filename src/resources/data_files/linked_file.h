#pragma once

#include <juce_core/juce_core.h>

// Data files that may live elsewhere.
//
// A data file can be replaced by a link file: a text file named like the data file with ".orxlink" appended,
// beside where the data file is expected. Its first line names the folder that holds the real file under its own
// name, relative to the link file's folder or absolute; '/' and '\' both separate folders. Further lines are
// ignored. Several products or folders can so share one copy of a file.
//
// Exactly one link is followed, and only to a folder that exists holding the file; anything else (no link, an
// empty or unreadable link, a target that is missing) answers the file that was asked for, which then does not
// exist. Problems with a link file are reported on the error stream. Safe to call from any thread.

namespace orx
{

/** The file itself when it exists (as a file or a folder), else the file its link file points to when that
    exists, else the file unchanged. */
juce::File GetJuceFileAtPath(const juce::File& file);

} // namespace orx

/** GetJuceFileAtPath of the folder's child of that name. */
juce::File GetLinkedChildFile(const juce::File& folder, const juce::String& name);

/** GetLinkedChildFile of the folder at that path. A relative path (the empty one included) is taken from the
    current working folder. */
juce::File GetLinkedFileInFolder(const juce::String& folderPath, const juce::String& name);
