#pragma once

// The order file names are listed in, by the patch browser and by the framework's file list in the Save dialog
// alike: letters of every script as letters, case-blind in every script that has case, numbers by value ("Mine 2"
// before "Mine 10"), an accented Latin letter beside its plain one, names before their extensions ("Mine.llon"
// before "Mine 2.llon"). The same in every process whatever locale its host set: characters are classed through a
// UTF-8 locale object of the order's own, never the process's locale.

#include <juce_core/juce_core.h>

namespace juce
{

/** Less than, equal to or more than 0 as `first` lists before, with or after `second`; 0 only for equal names.
    Defined in the build's copy of the framework's file list (cmake/patches/juce/0004), which sorts with it. */
int compareFileNamesAsListed(const String& first, const String& second);

} // namespace juce
