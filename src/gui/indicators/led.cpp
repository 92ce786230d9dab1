/*
 * Shows a polled variable as the brightness of a lamp and turns clicks into writes. The timer tick
 * copies the variable into _shownValue and asks for a repaint, and painting takes its level from
 * that copy through GetBrightness. A loaded bitmap is faded in by that brightness; without usable
 * bitmaps a vector lamp is drawn. A click runs the click target first and the handler after it, so
 * the handler finds the variable already written.
 */
#include "gui/indicators/led.h"
#include "core/shared_value.h"

#include "resources/data_files/image_factory.h"
#include "resources/look/draw_scaled_image.h"

#include <cmath>

namespace VoltariumGUI
{

namespace
{

int DrawnSize(const juce::Image& image, int pixels)
{
    // Rounds up so that a fraction of a point still gets room: 25 pixels at a scale of 0.5 give
    // 13.
    return static_cast<int>(std::ceil(static_cast<float>(pixels) * GetImageScaling(image)));
}

} // namespace

Led::Led(const juce::String& imageName, int size)
    : _size(size), _onImage(ImageFactory::GetImage(ImageFactory::GetBitmapPath(), imageName, -1))
{
    if (_size <= 0)
        _size = _onImage.isValid() ? DrawnSize(_onImage, _onImage.getWidth()) : 0;
    setSize(_size, _size);
}

void Led::SetLedValue(float* value)
{
    _ledValue = value;
    _shownValue = value != nullptr ? *value : 0.0f;
}

float Led::GetBrightness() const noexcept
{
    float level = _shownValue;
    // The match is exact float equality, so with a compare value of 3 the lamp stays dark at
    // 3.001.
    if (_compareMode)
        level = _shownValue == _compareValue ? 10.0f : 0.0f;
    return juce::jlimit(0.0f, 1.0f, level * 0.1f);
}

void Led::ControlTimerTick()
{
    if (_ledValue != nullptr && Voltarium::LoadShared(*_ledValue) != _shownValue)
    {
        repaint();
        _shownValue = Voltarium::LoadShared(*_ledValue);
    }
}

void Led::ValueChanged(orx::UpdateGroupMember*)
{
    repaint();
}

void Led::mouseDown(const juce::MouseEvent& event)
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
    _clickTarget.Push(GetUndoRedoManager(), *this);
    if (_clickHandler)
        _clickHandler(event);
}

bool Led::hitTest(int x, int y)
{
    return x >= GetFrameDx() && x < GetFrameDx() + GetFrameWidth() && y >= GetFrameDy() &&
           y < GetFrameDy() + GetFrameHeight();
}

void Led::paint(juce::Graphics& g)
{
    const float brightness = GetBrightness();
    if (_onImage.isValid() && (_onImageOnly || _offImage.isValid()))
    {
        // Drawn before the opacity is lowered, or the off bitmap would fade with the level too.
        if (!_onImageOnly)
            DrawScaledImage(g, _offImage, 0.0f, 0.0f);
        g.setOpacity(brightness);
        DrawScaledImage(g, _onImage, 0.0f, 0.0f);
        return;
    }
    PaintVectorLamp(g, brightness);
}

void Led::PaintVectorLamp(juce::Graphics& g, float brightness) const
{
    // Before the panel fits the lamp, its own bounds are the frame.
    juce::Rectangle<float> frame = getLocalBounds().toFloat();
    if (GetFrameWidth() > 0 && GetFrameHeight() > 0)
        frame = juce::Rectangle<int>(GetFrameDx(), GetFrameDy(), GetFrameWidth(), GetFrameHeight()).toFloat();
    const float corner = 0.5f * frame.getWidth();

    g.setColour(_colour.darker(4.0f));
    g.fillRoundedRectangle(frame.reduced(0.25f), corner);
    g.setColour(_colour.withAlpha(brightness));
    g.fillRoundedRectangle(frame, corner);
    g.setColour(juce::Colour(0xb0808080));
    g.drawRoundedRectangle(frame.reduced(0.5f), corner, 1.0f);
}

void Led::AdjustBoundsImp()
{
    if (!_onImage.isValid())
        return;
    const int w = DrawnSize(_onImage, _onImage.getWidth());
    const int h = DrawnSize(_onImage, _onImage.getHeight());
    // Half the growth goes to each side: a 20 wide lamp at x 10 with a 26 wide bitmap moves to x
    // 7, keeping its centre at 20.
    setBounds(getX() - (w - getWidth()) / 2, getY() - (h - getHeight()) / 2, w, h);
}

} // namespace VoltariumGUI
