/*
 * Keeps finished bitmaps and their texts by name for the whole process. Adding fills the tables
 * under one lock, and the lookups copy their results out under the same lock. Names hold image
 * pointers, while the editable mark belongs to the image itself.
 */
#include "lua_host/gui/bitmaps/bitmap_cache.h"

namespace orx
{

BitmapCache& BitmapCache::Get()
{
    // Never destroyed: bitmap values of states closed during static destruction still ask it about their images.
    static BitmapCache* cache = new BitmapCache();
    return *cache;
}

void BitmapCache::Add(const std::string& name, juce::Image* image, bool editable,
                      const std::optional<std::string>& text)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (image != nullptr)
    {
        cached.insert(image);
        // An image stored under two names has one mark, and the latest call sets it for both
        // names.
        editableMarks[image] = editable;
    }
    images[name] = image;
    if (text)
    {
        texts[name] = *text;
    }
}

std::optional<BitmapCache::Entry> BitmapCache::FindEntry(const std::string& name) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = images.find(name);
    if (found == images.end())
    {
        return std::nullopt;
    }
    Entry entry;
    entry.image = found->second;
    if (entry.image != nullptr)
    {
        const auto mark = editableMarks.find(entry.image);
        entry.editable = mark != editableMarks.end() && mark->second;
    }
    return entry;
}

std::optional<std::string> BitmapCache::FindText(const std::string& name) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = texts.find(name);
    if (found == texts.end())
    {
        return std::nullopt;
    }
    return found->second;
}

bool BitmapCache::IsCached(const juce::Image* image) const
{
    const std::lock_guard<std::mutex> guard(lock);
    // Only the address is compared; the image is not dereferenced.
    return cached.count(image) != 0;
}

} // namespace orx
