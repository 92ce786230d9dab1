#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace orx
{

/** The process-wide cache of finished script bitmaps, shared by every plug-in instance and Lua state, so that
    artwork drawn once is found again by every editor opened later in the process.

    It keeps three tables under one lock: name to image (an entry may hold no image), name to text, and the editable
    mark of each image. Every image ever stored belongs to the cache from then on and is never freed while the
    process runs; bitmap values that refer to such an image leave it alone when they are collected. Nothing is
    ever removed. All members may be called from any thread. */
class BitmapCache
{
public:
    /** What the name table holds for one name. */
    struct Entry
    {
        juce::Image* image = nullptr; ///< null for an entry stored without image
        bool editable = false;        ///< the editable mark of the image
    };

    static BitmapCache& Get();

    /** Stores `image` (may be null) under `name`, replacing an earlier entry of that name (its image stays
        cached). The cache takes ownership of a non-null image. `text`, when given, replaces the name's text;
        without it an earlier text stays. */
    void Add(const std::string& name, juce::Image* image, bool editable, const std::optional<std::string>& text);

    /** The entry of the name, or nothing when the name was never added. */
    std::optional<Entry> FindEntry(const std::string& name) const;

    /** The text stored for the name, or nothing. */
    std::optional<std::string> FindText(const std::string& name) const;

    /** True when the image belongs to the cache (the collector of bitmap values asks this before deleting). */
    bool IsCached(const juce::Image* image) const;

private:
    BitmapCache() = default;

    mutable std::mutex lock;
    std::map<std::string, juce::Image*> images;
    std::map<std::string, std::string> texts;
    std::set<const juce::Image*> cached;
    std::map<const juce::Image*, bool> editableMarks;
};

} // namespace orx
