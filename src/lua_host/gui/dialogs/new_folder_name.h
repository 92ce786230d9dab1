#pragma once

#include <juce_core/juce_core.h>

namespace orx
{

/** The entry of `parent` with exactly that name: unlike File::getChildFile, a name starting with "~" or holding
    ".." is not taken for a path. */
juce::File ChildNamed(const juce::File& parent, const juce::String& name);

/** Why no folder can be made under that name in `parent`, as a sentence for the person who typed it; empty when
    one can (as far as can be told without making it). The name is taken as typed: nothing in it is changed.
    Refused: an empty name or one of spaces only, "." and "..", one with "/" or control characters, one that
    starts with "." (a hidden folder, which the file lists leave out), one longer than the parent's file system
    takes (in bytes of UTF-8), and one that something in `parent` has already. */
juce::String WhyNoFolderNamed(const juce::String& name, const juce::File& parent);

/** Makes the folder `name` in `parent`: an empty text when made, else why not (the check above first, then what
    the file system answered). */
juce::String MakeFolderNamed(const juce::String& name, const juce::File& parent);

} // namespace orx
