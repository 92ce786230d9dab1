#include "object_strip.h"

#include "art_style.h"

#include "duredod4/modules/vorrel_filter.h"

#include <algorithm>
#include <cmath>

namespace VoltariumArt
{

namespace
{

/** The excitation point the module uses, so the pictures show the modes as they sound. */
constexpr float kPosition = 0.29f;
/** The pointers take this much of the box at its top and bottom. */
constexpr float kPointerRoom = 5.0f;

const juce::Colour kStripFace{0xff16181b};
const juce::Colour kBoxLine{0xff3a3d43};
const juce::Colour kModeLine{0xff9fc4d6};

/** One object's modes as lines: placed by the logarithm of their frequency ratio across the box, as high as
    their gain. */
void PaintModes(juce::Graphics& g, const juce::Rectangle<float>& box, int object)
{
    const float coordinate = static_cast<float>(object);
    const auto ratios = nd4::VorrelFilter::InterpolateModeRatios(coordinate);
    const auto gains = nd4::VorrelFilter::InterpolateKernel(coordinate, kPosition, ratios.size(), false);
    const float widest = std::log(*std::max_element(ratios.begin(), ratios.end()));
    float loudest = 0.0f;
    for (float gain : gains)
        loudest = std::max(loudest, std::abs(gain));
    if (!(widest > 0.0f) || !(loudest > 0.0f))
        return;

    const auto area = box.reduced(3.0f, kPointerRoom + 1.0f);
    g.setColour(kModeLine.withAlpha(0.35f));
    g.fillRect(area.getX(), area.getBottom(), area.getWidth(), 0.5f);
    g.setColour(kModeLine);
    for (std::size_t i = 0; i < ratios.size(); ++i)
    {
        const float x = area.getX() + area.getWidth() * std::log(ratios[i]) / widest;
        const float height = std::max(0.75f, area.getHeight() * std::abs(gains[i]) / loudest);
        g.fillRect(x - 0.25f, area.getBottom() - height, 0.5f, height);
    }
}

} // namespace

void PaintObjectStrip(juce::Graphics& g, juce::Point<float> origin)
{
    const juce::Rectangle<float> strip(origin.x, origin.y, kObjectBoxWidth * kObjectCount, kObjectBoxHeight);
    g.setColour(Style::kKnobEdge);
    g.fillRoundedRectangle(strip.expanded(1.0f), 2.0f);
    g.setColour(kStripFace);
    g.fillRect(strip);
    for (int object = 0; object < kObjectCount; ++object)
    {
        const juce::Rectangle<float> box(origin.x + kObjectBoxWidth * static_cast<float>(object), origin.y,
                                         kObjectBoxWidth, kObjectBoxHeight);
        if (object > 0)
        {
            g.setColour(kBoxLine);
            g.fillRect(box.getX() - 0.25f, box.getY(), 0.5f, box.getHeight());
        }
        PaintModes(g, box, object);
    }
}

} // namespace VoltariumArt
