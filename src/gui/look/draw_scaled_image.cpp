/*
 * Draws images whose stored pixel size differs from their size on screen, using a factor that the
 * image carries in its own "scaling" property. A missing, zero or negative factor counts as 1.
 */
#include "gui/look/draw_scaled_image.h"

namespace VoltariumGUI
{

float GetImageScaling(const juce::Image& image)
{
    if (!image.isValid())
        return 1.0f;
    const auto* properties = image.getProperties();
    const float scaling = properties != nullptr ? static_cast<float>(properties->getWithDefault("scaling", 0.0)) : 0.0f;
    return scaling > 0.0f ? scaling : 1.0f;
}

void DrawScaledImage(juce::Graphics& g, const juce::Image& image, float x, float y, bool onlyWhenVisible)
{
    if (!image.isValid())
        return;
    const float scaling = GetImageScaling(image);
    const juce::Rectangle<float> area(x, y, static_cast<float>(image.getWidth()) * scaling,
                                      static_cast<float>(image.getHeight()) * scaling);
    if (onlyWhenVisible && !g.getClipBounds().toFloat().intersects(area))
        return;
    // Scaling comes before the translation, so x and y stay in target coordinates. At 0.5, an
    // image of 300 by 690 covers 150 by 345.
    g.drawImageTransformed(image, juce::AffineTransform::scale(scaling).translated(x, y));
}

} // namespace VoltariumGUI
