#pragma once

#include <juce_graphics/juce_graphics.h>

#include <stdlib.h>

#include <string>

// A data folder of its own for one test, removed with everything in it when the test ends.

namespace kx4::testing
{

class TempDataFolder
{
public:
    TempDataFolder() : _root(MakeUniqueFolder()) {}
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
    // Made atomically: test binaries run side by side, and a name that is merely unused now can be taken by
    // another process before this one creates it.
    static juce::File MakeUniqueFolder()
    {
        const juce::File temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
        std::string pattern = temp.getChildFile("voltarium-data-XXXXXX").getFullPathName().toStdString();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            const juce::File fallback = temp.getNonexistentChildFile("voltarium-data", "");
            fallback.createDirectory();
            return fallback;
        }
        return juce::File(pattern);
    }

    juce::File _root;
};

} // namespace kx4::testing
