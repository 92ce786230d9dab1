/*
 * Answers image requests from a map keyed by name and variant, and reads a file only on the first
 * request for a key. Look-up, choice of file, decoding and insertion run under one mutex, so two
 * threads asking for the same new image cannot both load it. The bitmap path is a separate value
 * outside that lock, and GetImage does not consult it: the folder comes in as an argument.
 */
#include "resources/data_files/image_factory.h"

#include "platform/os/os_log.h"
#include "resources/data_files/linked_file.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{

struct ImageCache
{
    std::mutex lock;
    std::unordered_map<std::string, juce::Image> images;
};

ImageCache& TheImageCache()
{
    static ImageCache cache;
    return cache;
}

juce::String& TheBitmapPath()
{
    static juce::String folder;
    return folder;
}

juce::File ChooseImageFile(const juce::String& folder, const juce::String& fileName,
                           const juce::StringArray& furtherFolders)
{
    for (const juce::String& further : furtherFolders)
    {
        // An empty path would resolve to the current working folder, so it is skipped.
        if (further.isEmpty())
        {
            continue;
        }
        const juce::File file = GetLinkedFileInFolder(further, fileName);
        if (file.existsAsFile())
        {
            return file;
        }
    }
    return GetLinkedFileInFolder(folder, fileName);
}

} // namespace

void ImageFactory::SetBitmapPath(const juce::String& folder)
{
    TheBitmapPath() = folder;
}

const juce::String& ImageFactory::GetBitmapPath()
{
    return TheBitmapPath();
}

juce::Image ImageFactory::GetImage(const juce::String& folder, const juce::String& name, int variant,
                                   const juce::StringArray& furtherFolders)
{
    // The folders are not part of the key: a later request for the same key with other folders
    // gets the image found first.
    const juce::String key = variant == -1 ? name : name + "-" + juce::String(variant);

    ImageCache& cache = TheImageCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    if (const auto found = cache.images.find(key.toStdString()); found != cache.images.end())
    {
        return found->second;
    }

    const juce::File file = ChooseImageFile(folder, key + "@2x.png", furtherFolders);
    // Reads through an 8192-byte buffer and accepts any format that recognises the data.
    juce::Image image = juce::ImageFileFormat::loadFrom(file);
    if (image.isValid())
    {
        // The properties belong to the shared pixel data, so the cached copy and the returned one
        // both carry the factor.
        image.getProperties()->set("scaling", 0.5);
    }
    else
    {
        kx4::os::LogText("ImageFactory::GetImage: file not found for %s (%s)\n", name.toRawUTF8(),
                               file.getFullPathName().toRawUTF8());
    }
    cache.images.emplace(key.toStdString(), image);
    return image;
}
