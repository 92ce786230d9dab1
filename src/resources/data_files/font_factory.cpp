/*
 * Loads fonts from a folder set at run time and caches them for the whole process by file name,
 * height and style flags. GetFont searches the cache first and calls LoadFont only on a miss. A
 * failed load gives the default sans-serif font, which is cached like any other. SetFontPath
 * therefore belongs before the first GetFont: a later folder change does not reload cached
 * entries. One mutex guards both folder and fonts.
 */
#include "resources/data_files/font_factory.h"

#include "platform/os/os_log.h"
#include "resources/data_files/font_data.h"
#include "resources/data_files/linked_file.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace
{

// std::string orders file names byte-wise, shorter first on a common prefix.
using FontKey = std::tuple<std::string, float, int>;

struct FontCache
{
    std::mutex lock;
    juce::String folder;
    // Map nodes never move, so callers may keep pointers to the fonts.
    std::map<FontKey, juce::Font> fonts;
};

FontCache& TheFontCache()
{
    // Built on first use, which C++ makes safe across threads.
    static FontCache cache;
    return cache;
}

juce::Font LoadFont(const juce::String& folder, const juce::String& fileName, float height, int styleFlags)
{
    const juce::File file = GetLinkedFileInFolder(folder, fileName);
    juce::MemoryBlock data;
    if (file.loadFileAsData(data) && IsUsableFontData(data.getData(), data.getSize()))
    {
        if (const auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()))
        {
            return juce::Font(typeface).withPointHeight(height);
        }
    }
    kx4::os::LogText("FontFactory::GetFont: could not load font data from %s\n",
                           file.getFullPathName().toRawUTF8());
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}

} // namespace

void FontFactory::SetFontPath(const juce::String& folder)
{
    FontCache& cache = TheFontCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.folder = folder;
}

bool FontFactory::HasFontPath()
{
    FontCache& cache = TheFontCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    return cache.folder.isNotEmpty();
}

const juce::Font* FontFactory::GetFont(const juce::String& fileName, float height, int styleFlags)
{
    FontCache& cache = TheFontCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    // The height is compared exactly, so 12.0 and 12.5 are separate entries.
    FontKey key(fileName.toStdString(), height, styleFlags);
    if (const auto found = cache.fonts.find(key); found != cache.fonts.end())
    {
        return &found->second;
    }
    if (cache.folder.isEmpty())
    {
        kx4::os::LogText("GetFont: Trying to get typeface %s before calling SetFontPath\n", fileName.toRawUTF8());
    }
    // The lock is held during the load, so two threads cannot load the same font twice.
    const auto added = cache.fonts.emplace(std::move(key), LoadFont(cache.folder, fileName, height, styleFlags));
    return &added.first->second;
}
