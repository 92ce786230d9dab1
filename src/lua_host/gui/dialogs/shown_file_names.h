#pragma once

// File names as the dialogs show them and as the disk has them. A name on the disk is bytes and need not be UTF-8;
// the dialogs show each byte that is not part of a UTF-8 character as U+FFFD, as the patch lists do, and a name
// chosen as shown leads back to the entry it stands for.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace orx
{

/** The bytes as text to show: UTF-8 as it is, U+FFFD for each byte that is not part of a UTF-8 character. */
juce::String ShownText(std::string_view bytes);

/** The path on the disk, as bytes, of a file a dialog answered as shown, where the dialog cannot say which row was
    picked. A name with U+FFFD stands for `start` (the path the dialog started at, as bytes) when that is shown so,
    also beside a file whose name looks the same; else for itself when it is there as it is, else for the one entry
    of its folder shown so. With no such entry, or several, the name stays as shown, a name of its own in UTF-8. */
std::string PathOnDisk(const juce::File& chosen, const std::string& start);

} // namespace orx
