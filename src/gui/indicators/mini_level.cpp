/*
 * Draws a bar meter with a fading trail, fed by a polled variable. Each tick shifts the stored
 * levels one slot towards the old end and asks for a repaint when the variable or the trail
 * changed. Painting draws the trail, then the current level, and leaves that level in the last
 * slot of _history, where the next tick picks it up as the newest trail entry.
 */
#include "gui/indicators/mini_level.h"
#include "core/shared_value.h"

#include <algorithm>

namespace VoltariumGUI
{

MiniLevel::MiniLevel(int width, int height, juce::Colour colour, int mode) : _mode(mode), _colour(colour)
{
    setSize(width, height);
}

void MiniLevel::SetLevelValue(float* value)
{
    _levelValue = value;
    _shownValue = value != nullptr ? *value : 0.0f;
}

void MiniLevel::ControlTimerTick()
{
    bool trailChanged = false;
    // Runs from the oldest slot down so each one copies its neighbour before that is overwritten;
    // going up would smear the last painted level over the whole trail.
    for (int i = kTrailLength - 1; i >= 0; --i)
    {
        const float older = i > 0 ? _history[static_cast<std::size_t>(i - 1)] : _history[kTrailLength];
        trailChanged |= _history[static_cast<std::size_t>(i)] != older;
        _history[static_cast<std::size_t>(i)] = older;
    }

    if (_levelValue != nullptr && Voltarium::LoadShared(*_levelValue) != _shownValue)
    {
        _shownValue = Voltarium::LoadShared(*_levelValue);
        repaint();
    }
    else if (trailChanged)
        repaint();
}

void MiniLevel::paint(juce::Graphics& g)
{
    const float value = _transform ? _transform(_shownValue) : _shownValue;
    const float level = juce::jlimit(0.0f, 1.0f, value * 0.1f);

    // Oldest first, each frame 0.7 times as strong as the next newer one.
    float factor = 1.0f;
    std::array<float, kTrailLength> factors{};
    for (int i = 0; i < kTrailLength; ++i)
        factors[static_cast<std::size_t>(i)] = factor *= 0.7f;
    for (int i = kTrailLength - 1; i >= 0; --i)
        PaintBar(g, _history[static_cast<std::size_t>(i)], factors[static_cast<std::size_t>(i)]);
    PaintBar(g, level, 1.0f);
    _history[kTrailLength] = level;
}

void MiniLevel::PaintBar(juce::Graphics& g, float level, float alphaFactor) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(_colour.withMultipliedAlpha(alphaFactor));
    switch (_mode)
    {
    case Positive:
        g.fillRect(0.0f, h - level * h, w, level * h);
        break;
    case Negative:
        // Level 0.25 fills the top three quarters.
        g.fillRect(0.0f, 0.0f, w, (1.0f - level) * h);
        break;
    default:
        // The middle is a meter value of 5. With h 40, level 0.75 fills from 10 to 20.125 and
        // level 0.25 from 19.875 to 30.
        if (level >= 0.5f)
        {
            // Grows upward, ending just below the centre line.
            const float height = std::max((level - 0.5f) * h + 0.125f, 0.25f);
            g.fillRect(0.0f, h * 0.5f + 0.125f - height, w, height);
        }
        else
            g.fillRect(0.0f, h * 0.5f - 0.125f, w, std::max(0.125f + (0.5f - level) * h, 0.25f));
        break;
    }
}

} // namespace VoltariumGUI
