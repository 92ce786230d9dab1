#pragma once

#include <juce_graphics/juce_graphics.h>

// A data folder of its own for one test, removed with everything in it when the test ends.

namespace voltarium::testing
{

class TempDataFolder
{
public:
    TempDataFolder()
        : _root(juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("data", ""))
    {
        _root.createDirectory();
    }
    ~TempDataFolder() { _root.deleteRecursively(); }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const juce::File& Root() const { return _root; }
    juce::String Path(const juce::String& relative = {}) const
    {
        return _root.getChildFile(relative).getFullPathName();
    }

    /** A folder under the root, made with its parents. */
    juce::File Folder(const juce::String& relative) const
    {
        const juce::File folder = _root.getChildFile(relative);
        folder.createDirectory();
        return folder;
    }

    juce::File WriteText(const juce::String& relative, const juce::String& text) const
    {
        const juce::File file = _root.getChildFile(relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text, false, false, nullptr);
        return file;
    }

    /** A PNG of one colour; tests tell images apart by their size. */
    juce::File WritePng(const juce::String& relative, int width, int height) const
    {
        const juce::File file = _root.getChildFile(relative);
        file.getParentDirectory().createDirectory();
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), juce::Colours::orange);
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
        return file;
    }

private:
    juce::File _root;
};

} // namespace voltarium::testing
