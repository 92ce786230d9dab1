#pragma once

#include <juce_graphics/juce_graphics.h>

// The process-wide cache of panel images, shared by every plug-in instance and editor of the process.
//
// Images are stored at twice the resolution at which they are drawn: the file of an image is its key followed by
// "@2x.png", and every loaded image carries the image property "scaling" = 0.5, the factor from its pixels to
// drawing units. The key is the image name, followed by "-" and the variant number when that is not -1 (a knob
// with variant 3 has the key "knob-3").
//
// Each key is looked for once per process: a missing image is reported once on the error stream, cached as an
// empty image and answered at once afterwards. Entries stay until the process ends. Results are shared
// references to the cached pixels, not copies.

class ImageFactory
{
public:
    ImageFactory() = delete;

    /** The bitmap folder panels pass to GetImage. Not locked: it is set on the message thread once per process,
        before the first image is asked for. */
    static void SetBitmapPath(const juce::String& folder);
    static const juce::String& GetBitmapPath();

    /** The image of that name and variant (-1 for none), empty when it was not found. Its file is looked for
        in each non-empty further folder in turn, then in the folder; each place may hold a link file instead of
        the file. Any thread; the whole look-up, file reading included, runs under the cache's lock. */
    static juce::Image GetImage(const juce::String& folder, const juce::String& name, int variant,
                                const juce::StringArray& furtherFolders = {});
};
