/*
 * Checks a typed folder name and makes the folder, giving each refusal as a sentence and success
 * as an empty string. MakeFolderNamed runs WhyNoFolderNamed first and calls mkdir only when that
 * finds nothing; the check goes from tests on the text alone to questions for the file system, and
 * ends with WhatHasTheName. The look-up and mkdir both build their path with ChildNamed, so they
 * mean the same entry.
 */
#include "lua_host/gui/dialogs/new_folder_name.h"

#include "platform/os/os_error_text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orx
{
namespace
{

/** The longest name, in bytes, that the parent's file system takes. */
long LongestName(const juce::File& parent)
{
    // pathconf gives -1 when it fails or when there is no limit; NAME_MAX is used then.
    const long most = pathconf(parent.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return most > 0 ? most : NAME_MAX;
}

bool HasControlCharacter(const juce::String& name)
{
    for (auto t = name.getCharPointer(); !t.isEmpty();)
    {
        const juce::juce_wchar c = t.getAndAdvance();
        // Control characters lie below 0x20 and from 0x7f to 0x9f; 0xa0, the no-break space,
        // passes.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return true;
    }
    return false;
}

juce::String Quoted(const juce::String& name)
{
    return "\"" + name + "\"";
}

/** What already has the name in the parent, said; empty when nothing has. Links are followed, and one that leads
    nowhere still holds the name. */
juce::String WhatHasTheName(const juce::String& name, const juce::File& parent)
{
    const std::string path = ChildNamed(parent, name).getFullPathName().toStdString();
    struct stat info{};
    if (stat(path.c_str(), &info) == 0)
        return (S_ISDIR(info.st_mode) ? "A folder named " : "A file named ") + Quoted(name) + " is there already.";
    if (lstat(path.c_str(), &info) == 0)
        return "Something named " + Quoted(name) + " is there already.";
    return {};
}

} // namespace

juce::File ChildNamed(const juce::File& parent, const juce::String& name)
{
    const juce::String folder = parent.getFullPathName();
    // The root already ends in "/": "/" and "a" give "/a", not "//a".
    return juce::File(folder.endsWithChar('/') ? folder + name : folder + "/" + name);
}

juce::String WhyNoFolderNamed(const juce::String& name, const juce::File& parent)
{
    if (name.trim().isEmpty())
        return "Type a name for the new folder.";
    // Comes before the leading-dot test below, which would call these two hidden folders.
    if (name == "." || name == "..")
        return "\".\" and \"..\" stand for folders that are there already: choose another name.";
    if (name.containsChar('/'))
        return "A folder's name cannot contain \"/\".";
    if (HasControlCharacter(name))
        return "A folder's name cannot contain control characters such as tabs or line breaks.";
    if (name.startsWithChar('.'))
        return "A name that starts with \".\" makes a hidden folder, which is not listed: choose another name.";
    const long most = LongestName(parent);
    // Counts bytes, not letters: with a limit of 255, 128 letters of two bytes each make 256 and
    // are refused.
    const long bytes = static_cast<long>(name.getNumBytesAsUTF8());
    if (bytes > most)
        return "The name is too long: a name here takes at most " + juce::String(most) + " bytes, and this one takes " +
               juce::String(bytes) + " (a letter beyond plain A to Z takes two or more).";
    return WhatHasTheName(name, parent);
}

juce::String MakeFolderNamed(const juce::String& name, const juce::File& parent)
{
    if (const juce::String why = WhyNoFolderNamed(name, parent); why.isNotEmpty())
        return why;
    const std::string path = ChildNamed(parent, name).getFullPathName().toStdString();
    if (mkdir(path.c_str(), 0777) == 0)
        return {};
    // Kept at once, since later calls can change errno.
    const int error = errno;
    // Something can take the name between the check and mkdir; if it is gone again by now, the
    // system's error text is given instead.
    if (error == EEXIST)
        if (const juce::String what = WhatHasTheName(name, parent); what.isNotEmpty())
            return what;
    return "The folder could not be made: " + juce::String::fromUTF8(kx4::os::ErrorText(error).c_str()) + ".";
}

} // namespace orx
