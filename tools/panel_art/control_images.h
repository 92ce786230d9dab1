#pragma once

// The images that the panel controls and the cables load by name from the bitmap folder: LED lights, push
// button faces, keys, cable plugs and the multi-channel hints. Each is drawn at twice its size in points and
// written as "<name>@2x.png".

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>
#include <vector>

namespace VoltariumArt
{

class ArtFonts;

struct ControlImage
{
    std::string name;
    /** Size in points; the file holds twice as many pixels. */
    int width = 0;
    int height = 0;
    /** Paints the image in points. */
    std::function<void(juce::Graphics&, const ArtFonts&)> paint;
};

/** Every control image of the product. */
std::vector<ControlImage> GetControlImages();

/** The image names a control of the definition type loads (none for a type that loads no image). */
std::vector<std::string> GetImageNamesForControlType(const std::string& type);

/** Paints an image at twice its size in points and writes it as "<name>@2x.png" into the folder. */
bool WriteImage(const juce::File& folder, const std::string& name, int width, int height,
                const std::function<void(juce::Graphics&)>& paint);

} // namespace VoltariumArt
