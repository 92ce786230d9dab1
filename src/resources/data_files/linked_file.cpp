#include "resources/data_files/linked_file.h"
#include "platform/os/os_log.h"

#include <cstdio>

namespace
{

const char* const kLinkExtension = ".orxlink";

/** The folder a link file's first line names; links written on other systems may use '\' between folders. */
juce::File LinkedFolder(const juce::File& linkFile, const juce::String& line)
{
    return linkFile.getParentDirectory().getChildFile(line.replaceCharacter('\\', '/'));
}

} // namespace

namespace orx
{

juce::File GetJuceFileAtPath(const juce::File& file)
{
    if (file.exists())
    {
        return file;
    }
    const juce::File linkFile = file.getSiblingFile(file.getFileName() + kLinkExtension);
    if (!linkFile.exists())
    {
        return file;
    }

    // An unreadable file reads as empty text.
    const juce::StringArray lines = juce::StringArray::fromLines(linkFile.loadFileAsString());
    if (lines.isEmpty())
    {
        kx4::os::LogText("orx::GetJuceFileAtPath - invalid orxlink file or bad permissions for %s\n",
                               linkFile.getFullPathName().toRawUTF8());
        return file;
    }

    // The target is not resolved again: a link in the target folder is not followed.
    const juce::File folder = LinkedFolder(linkFile, lines[0]);
    const juce::File target = folder.getChildFile(file.getFileName());
    if (folder.isDirectory() && target.exists())
    {
        return target;
    }
    kx4::os::LogText("orx::GetJuceFileAtPath - linked file %s doesn't exist (linked from %s)\n",
                           target.getFullPathName().toRawUTF8(), linkFile.getFullPathName().toRawUTF8());
    return file;
}

} // namespace orx

juce::File GetLinkedChildFile(const juce::File& folder, const juce::String& name)
{
    return orx::GetJuceFileAtPath(folder.getChildFile(name));
}

juce::File GetLinkedFileInFolder(const juce::String& folderPath, const juce::String& name)
{
    // juce::File takes only absolute paths.
    return GetLinkedChildFile(juce::File::getCurrentWorkingDirectory().getChildFile(folderPath), name);
}
