/*
 * Runs a rotary control from mouse press to module variable. The mouse handlers feed presses and
 * moves to the drag model of KnobBase, which calls back into the knob as its own listener; the
 * value callback writes the variable, tells the update groups and refreshes the bubble. In the
 * other direction UpdateFromAutomation pulls a changed variable back into the model. A press that
 * starts a drag notes the value and opens an undo command when there is a manager, and the release
 * uses _valueAtPress and _commandOpen to decide whether to finalize or cancel it.
 */
#include "gui/knob/knob.h"
#include "core/shared_value.h"

#include "core/undo_redo_manager.h"
#include "gui/bubble/value_bubble.h"
#include "platform/os/os_log.h"
#include "resources/data_files/image_factory.h"
#include "resources/look/draw_scaled_image.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

namespace VoltariumGUI
{

namespace
{

constexpr float kRadiansPerDegree = 0.017453292f;

// Mouse handlers are called by the framework, which must never see an exception. Reports name the handler.
template <typename Action>
void Guarded(Action&& action, const std::source_location& caller = std::source_location::current())
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        // The default argument is evaluated where Guarded is called, so the report names mouseDown
        // or mouseUp, not Guarded itself.
        kx4::os::LogFrom(caller.function_name(), "%s", error.what());
    }
    catch (...)
    {
        kx4::os::LogFrom(caller.function_name(), "unknown error");
    }
}

} // namespace

Knob::Knob(const KnobStyle& style) : _style(style)
{
    setSize(_style.diameter, _style.diameter);
    if (!_style.imageName.empty())
        _image = ImageFactory::GetImage(ImageFactory::GetBitmapPath(), juce::String(_style.imageName), -1);
}

// Defined here because the header only forward-declares ValueBubble, and unique_ptr needs the full
// type to delete it.
Knob::~Knob() = default;

void Knob::AttachValue(float* value, double minimum, double maximum)
{
    _automatedValue = value;
    // The qualified call bypasses the knob's own SetRange, which would read the variable once
    // more. The range goes in before the value so that the value is taken under the new limits.
    KnobBase::SetRange(minimum, maximum);
    if (_automatedValue != nullptr)
        SetValue(Voltarium::LoadShared(*_automatedValue), false);
}

void Knob::SetRange(double minimum, double maximum)
{
    KnobBase::SetRange(minimum, maximum);
    if (_automatedValue != nullptr)
        SetValue(Voltarium::LoadShared(*_automatedValue), false);
}

void Knob::SetRange(double minimum, double maximum, double defaultValue)
{
    SetRange(minimum, maximum);
    SetKnobDefaultValue(defaultValue);
}

void Knob::SetAngleRange(float startAngle, float endAngle)
{
    _style.startAngle = startAngle;
    _style.endAngle = endAngle;
    repaint();
}

void Knob::SetupBubble(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third)
{
    // Replaces an earlier bubble, so a pointer got from GetBubble before this call dangles.
    _bubble = std::make_unique<ValueBubble>();
    _bubble->SetFormatters(first, second, third);
}

void Knob::UpdateFromAutomation(bool notify)
{
    // Compared as floats because the variable holds a float: a knob at 0.1 stores 0.1f, which
    // differs from the double 0.1, so comparing doubles would set the value again on every call.
    if (_automatedValue != nullptr && Voltarium::LoadShared(*_automatedValue) != static_cast<float>(GetValue()))
        SetValue(Voltarium::LoadShared(*_automatedValue), notify);
}

void Knob::KnobValueChanged(KnobBase* /*knob*/, double value)
{
    // Stored before the groups are told, so a member that reads the variable in response finds the
    // new value.
    if (_automatedValue != nullptr)
        Voltarium::StoreShared(*_automatedValue, static_cast<float>(value));
    orx::UpdateGroupMember::NotifyValueChanged(false);
    if (_bubble != nullptr)
        _bubble->UpdateText(value, GetPosition());
}

void Knob::KnobDragStarted(KnobBase* /*knob*/)
{
    orx::UpdateGroupMember::NotifyBeginChange(false);
    if (_bubble != nullptr)
    {
        // The text is set before the bubble appears, so it doesn't open with the last gesture's
        // value.
        _bubble->UpdateText(GetValue(), GetPosition());
        _bubble->ShowNextTo(this);
    }
}

void Knob::KnobDragEnded(KnobBase* /*knob*/)
{
    orx::UpdateGroupMember::NotifyEndChange(false);
    if (_bubble != nullptr)
        _bubble->setVisible(false);
}

void Knob::ValueChanged(orx::UpdateGroupMember* /*sender*/)
{
    repaint();
}

void Knob::mouseDown(const juce::MouseEvent& e)
{
    Guarded([&] {
        juce::Component::unfocusAllComponents();
        _commandOpen = false;
        // Presses 2 and 4 of a quick series reset; presses 1 and 3 start drags. After a reset
        // _commandOpen stays false, so the release leaves undo alone.
        if (e.getNumberOfClicks() % 2 == 0)
        {
            ResetWithUndo();
            return;
        }
        e.source.enableUnboundedMouseMovement(true, false);
        _valueAtPress = GetValue();
        if (auto* manager = GetUndoRedoManager())
        {
            manager->BeginFullPatchCommand(kUndoLabel);
            // Set only once the command has begun, so a throw above leaves the release nothing to
            // close.
            _commandOpen = true;
        }
        BeginDrag(e.x, e.y);
    });
}

void Knob::ResetWithUndo()
{
    auto* manager = GetUndoRedoManager();
    if (manager == nullptr)
    {
        ResetToDefault();
        return;
    }
    const double before = GetValue();
    manager->BeginFullPatchCommand(kUndoLabel);
    try
    {
        ResetToDefault();
    }
    catch (...)
    {
        // A failed reset must not leave the command open; the exception then goes on to Guarded,
        // which logs it.
        manager->CancelFullPatchCommand();
        throw;
    }
    if (GetValue() == before)
        manager->CancelFullPatchCommand();
    else
        manager->FinalizeFullPatchCommand(kUndoLabel, {});
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    Guarded([&] {
        const bool fine = e.mods.isShiftDown() || e.mods.isCtrlDown();
        Drag(e.x, e.y, fine);
    });
}

void Knob::mouseUp(const juce::MouseEvent& e)
{
    Guarded([&] {
        const bool commandOpen = std::exchange(_commandOpen, false);
        EndDrag(e.x, e.y);
        auto* manager = GetUndoRedoManager();
        if (!commandOpen || manager == nullptr)
            return;
        if (GetValue() == _valueAtPress)
            manager->CancelFullPatchCommand();
        else
            manager->FinalizeFullPatchCommand({}, {});
    });
}

void Knob::paint(juce::Graphics& g)
{
    const float d = static_cast<float>(_style.diameter);
    const float frameWidth = static_cast<float>(GetFrameWidth());
    const float frameHeight = static_cast<float>(GetFrameHeight());
    const float dx = static_cast<float>(GetFrameDx());
    const float dy = static_cast<float>(GetFrameDy());

    float cx = frameWidth * 0.5f + dx;
    const float cy = frameHeight * 0.5f + dy;
    const float top = (frameHeight - d) * 0.5f + dy;
    float left = (frameWidth - d) * 0.5f + dx;
    // Makes the gap left of the body equal to the gap above it: a 60 by 40 frame with d 30 and no
    // offset moves left from 15 to 5 and cx from 30 to 20.
    if (_leftAligned && cx > cy)
    {
        left = top;
        cx = cy;
    }

    const bool hasRing = _style.ringThickness > 0.0f && _style.ringColour != 0;
    if (_image.isValid() && _style.ringThickness == 0.0f && _style.ringColour == 0)
        DrawScaledImage(g, _image, left, top);
    else if (!_image.isValid() && !_style.imageName.empty() && !hasRing)
        PaintMissingBody(g, {left, top, d, d});

    if (hasRing)
    {
        const float t = _style.ringThickness;
        // The stroke straddles the outline, so insetting by half of t keeps it inside the
        // diameter: d 30 and t 4 give a 26 wide ellipse whose stroke reaches 30.
        const juce::Rectangle<float> ring(left + t * 0.5f, top + t * 0.5f, d - t, d - t);
        const juce::Colour colour(_style.ringColour);
        g.setColour(colour);
        g.fillEllipse(ring);
        g.setColour(colour.darker(1.0f));
        g.drawEllipse(ring, t);
    }

    // 0 degrees points straight up and angles grow clockwise: with a travel from -135 to 135,
    // position 0.5 gives 0 and position 1 gives 135, down to the right.
    const float angle =
        (static_cast<float>(GetPosition()) * (_style.endAngle - _style.startAngle) + _style.startAngle) *
        kRadiansPerDegree;
    const float radius = d * 0.5f;
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    const float outer = _style.pointerStart;
    // A pointer of zero length would draw nothing at all; keep a dot.
    const float inner = _style.pointerStart == _style.pointerEnd ? _style.pointerEnd - 0.00001f : _style.pointerEnd;
    juce::Path pointer;
    pointer.startNewSubPath(cx + radius * outer * sine, cy - radius * outer * cosine);
    pointer.lineTo(cx + radius * inner * sine, cy - radius * inner * cosine);
    g.setColour(juce::Colour(_style.pointerColour));
    g.strokePath(pointer, juce::PathStrokeType(_style.pointerThickness, juce::PathStrokeType::mitered,
                                               _style.pointerRoundCaps ? juce::PathStrokeType::rounded
                                                                       : juce::PathStrokeType::butt));
}

void Knob::PaintMissingBody(juce::Graphics& g, juce::Rectangle<float> body) const
{
    // The pointer must read on the stand-in body whatever its colour: a dark pointer gets a light body.
    const juce::Colour pointer(_style.pointerColour);
    const juce::Colour fill(pointer.getPerceivedBrightness() < 0.5f ? 0xffc4c7cc : 0xff44484e);
    g.setGradientFill(juce::ColourGradient(fill.brighter(0.2f), body.getCentreX(), body.getY(), fill.darker(0.25f),
                                           body.getCentreX(), body.getBottom(), false));
    g.fillEllipse(body.reduced(0.5f));
    g.setColour(fill.darker(0.9f));
    g.drawEllipse(body.reduced(0.5f), 1.0f);
}

void Knob::AdjustBoundsImp()
{
    if (!_image.isValid())
        return;
    if (_style.diameter > getHeight())
        kx4::os::LogText("Knob::AdjustBoundsImp: knob diameter doesn't fit the component's frame vertically.\n");
    if (_style.diameter > getWidth())
        kx4::os::LogText(
            "Knob::AdjustBoundsImp: knob diameter doesn't fit the component's frame horizontally.\n");
    const float height = static_cast<float>(_image.getHeight()) * GetImageScaling(_image);
    // Rounds the missing height up: a 46.5 high bitmap in a 40 high knob adds 7, giving 47.
    if (height > static_cast<float>(getHeight()))
        setSize(getWidth(), getHeight() + static_cast<int>(std::ceil(height - static_cast<float>(getHeight()))));
}

void Knob::resized()
{
    // Until the panel fits it, the knob's frame is its own bounds.
    if (!IsBoundsAdjusted())
        SetFrame(0, 0, getWidth(), getHeight());
}

} // namespace VoltariumGUI
