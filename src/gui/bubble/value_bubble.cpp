/*
 * Builds the bubble's text from up to three formatters, sizes the bubble to fit and places it
 * beside a component. UpdateText stores the joined lines, while ShowNextTo picks the parent,
 * fetches the font and asks the framework for a position. The framework then calls back
 * getContentSize and paintContent, which share the font and formatters set before.
 */
#include "gui/bubble/value_bubble.h"

#include "gui/bubble/bubble_font.h"
#include "gui/formatters/value_formatter.h"
#include "resources/components/bubble_parent.h"

#include <algorithm>
#include <utility>

namespace VoltariumGUI
{

namespace
{

constexpr int kDistanceFromTarget = 15;
constexpr int kArrowLength = 10;
constexpr int kPadding = 8;

} // namespace

ValueBubble::ValueBubble()
{
    setComponentEffect(nullptr);
    setLookAndFeel(&_look);
}

ValueBubble::~ValueBubble()
{
    // The look is a member and is destroyed before the base class, so the component must let go of
    // it first.
    setLookAndFeel(nullptr);
}

void ValueBubble::SetFormatters(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third)
{
    _first = first;
    _second = second;
    _third = third;
}

void ValueBubble::UpdateText(double value, double position)
{
    // The old text stays as it was when there is no first formatter.
    if (_first == nullptr)
    {
        return;
    }
    setColour(backgroundColourId, juce::Colour(BubbleLook::kBackgroundColour));
    setColour(outlineColourId, juce::Colour(BubbleLook::kOutlineColour));

    std::string text = _first->Format(value, position);
    if (_second != nullptr)
    {
        text += "\n" + _second->Format(value, position);
    }
    if (_third != nullptr)
    {
        text += "\n" + _third->Format(value, position);
    }
    _text = std::move(text);
    repaint();
}

void ValueBubble::ShowNextTo(juce::Component* target)
{
    juce::Component* parent = FindBubbleParent(target, IsLuaBuiltComponent);
    if (parent == nullptr)
    {
        return;
    }
    // The target may sit several levels below the parent, so its corner is converted to the
    // parent's coordinates.
    const juce::Rectangle<int> targetArea = juce::Rectangle<int>(target->getWidth(), target->getHeight())
                                                .withPosition(parent->getLocalPoint(target, juce::Point<int>()));
    if (getParentComponent() != parent)
    {
        parent->addChildComponent(this, -1);
    }
    // Must come before setPosition, which calls getContentSize and so measures with this font.
    _font = GetBubbleFont();
    setPosition(targetArea, kDistanceFromTarget, kArrowLength);
    setVisible(true);
}

void ValueBubble::getContentSize(int& width, int& height)
{
    float characters = 0.0f;
    if (_first != nullptr && _second != nullptr)
    {
        characters = std::max(_first->GetWidthInCharacters(), _second->GetWidthInCharacters());
        if (_third != nullptr)
        {
            characters = std::max(characters, _third->GetWidthInCharacters());
        }
    }
    else if (_first != nullptr)
    {
        characters = _first->GetWidthInCharacters();
    }
    // The digits without the narrow "1" stand for a typical character.
    const float digitWidth = static_cast<float>(_font.getStringWidth("023456789")) / 9.0f;
    // Rounded to the nearest point before padding: 6 characters of 5.6 points give 33.6, so 34 + 8
    // = 42.
    width = static_cast<int>(characters * digitWidth + 0.5f) + kPadding;

    int lines = 1;
    if (_first != nullptr && _second != nullptr)
    {
        lines = _third != nullptr ? 3 : 2;
    }
    // Two lines give 2 * 10 + 8 = 28 points.
    height = static_cast<int>(static_cast<float>(lines) * kFontHeight + static_cast<float>(kPadding));
}

void ValueBubble::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(juce::Colour(kTextColour));
    g.setFont(_font);
    g.drawFittedText(juce::String::fromUTF8(_text.c_str()), 0, 0, width, height, juce::Justification::centred, 2, 0.9f);
}

} // namespace VoltariumGUI
