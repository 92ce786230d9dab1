#pragma once

#include <juce_graphics/juce_graphics.h>

// The process-wide cache of fonts read from the font folder, shared by every plug-in instance and editor.
//
// Each (font file name, height, style flags) is made once per process and kept until the process ends; callers
// keep the returned pointer without owning it. A font read from a file has the requested height in points and
// ignores the style flags (its file is its style), although flags still tell cache entries apart. A file that
// cannot be read gives the framework's default sans-serif font at that height and style, so a caller always
// gets a font. Problems are reported once per entry on the error stream.
//
// Any thread: the folder and the cache are guarded by one lock, held for the whole look-up.

class FontFactory
{
public:
    FontFactory() = delete;

    /** The folder of the font files; set once per process by the first editor. */
    static void SetFontPath(const juce::String& folder);

    /** Whether the folder of the font files is set. */
    static bool HasFontPath();

    /** The cached font; never null. styleFlags are juce::Font's: plain 0, bold 1, italic 2, underlined 4. */
    static const juce::Font* GetFont(const juce::String& fileName, float height, int styleFlags);
};
