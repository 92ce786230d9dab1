/*
 * Turns mouse presses, outside holds and linked values into writes to one shared float. In gate
 * mode buttonStateChanged and SetHeld raise the value at once, while the fall after a release is a
 * countdown that ControlTimerTick finishes. In cycle mode clicked takes the step instead. These
 * paths store the value first, then notify, then hand it to MMPCSetValue; MMPCApplyValue, the
 * receiving end, stores and notifies only.
 */
#include "gui/buttons/momentary_button.h"
#include "core/shared_value.h"

#include "core/undo_command_scope.h"
#include "platform/os/os_log.h"
#include "resources/data_files/image_factory.h"
#include "resources/look/draw_scaled_image.h"

#include <cstdio>

namespace VoltariumGUI
{

namespace
{

constexpr int kFlashTicks = 4;
constexpr int kReleaseTicks = 2;
constexpr float kGateHigh = 10.0f;

} // namespace

MomentaryButton::MomentaryButton() : juce::Button({})
{
    setSize(20, 20);
    setTriggeredOnMouseDown(true);
}

void MomentaryButton::SetImage(const juce::String& name, int dx, int dy, int width, int height)
{
    const juce::String upName = name + "-up";
    const juce::String downName = name + "-down";
    _upImage = ImageFactory::GetImage(ImageFactory::GetBitmapPath(), upName, -1);
    _downImage = ImageFactory::GetImage(ImageFactory::GetBitmapPath(), downName, -1);
    // The pair is kept whole or dropped whole, which is why HasImages can look at the up image
    // alone.
    if (!_upImage.isValid() || !_downImage.isValid())
    {
        const juce::String& missing = _upImage.isValid() ? downName : upName;
        kx4::os::LogText("MomentaryButton::SetImage: failed to load %s\n", missing.toRawUTF8());
        _upImage = {};
        _downImage = {};
    }
    else if (_upImage.getBounds() != _downImage.getBounds())
    {
        kx4::os::LogText("MomentaryButton::SetImage: %s and %s don't have the same size.\n", upName.toRawUTF8(),
                               downName.toRawUTF8());
        _upImage = {};
        _downImage = {};
    }
    _imageDx = dx;
    _imageDy = dy;
    setSize(width > 0 ? width : getWidth(), height > 0 ? height : getHeight());
}

void MomentaryButton::SetTarget(float* target, const std::vector<float>& values)
{
    _target = target;
    _values = values;
}

void MomentaryButton::SetTarget(float* target)
{
    _target = target;
    _values.clear();
}

void MomentaryButton::AssignButtonGroup(const ButtonSet& set)
{
    // Each member gets its own copy, so a drag that starts on one of them can reach the others.
    for (MomentaryButton* button : set)
        if (&button->_buttonSet != &set)
            button->_buttonSet = set;
}

bool MomentaryButton::IsLit() const
{
    // IsGate comes first because it also rules out a null target before the load.
    return getState() == buttonDown || _flashTicks > 0 || (IsGate() && Voltarium::LoadShared(*_target) > 0.0f);
}

void MomentaryButton::SetHeld(bool held)
{
    if (!IsGate() || held == _held)
        return;
    _held = held;
    if (held)
    {
        _flashTicks = kFlashTicks;
        _releaseTicks = 0;
        // The gate may already be high from a mouse press or a release still counting down; then
        // nothing is written or announced again.
        if (Voltarium::LoadShared(*_target) != kGateHigh)
        {
            Voltarium::StoreShared(*_target, kGateHigh);
            NotifyValueChanged(false);
            MMPCSetValue(kGateHigh);
        }
    }
    else if (getState() != buttonDown)
    {
        // Reached only when the mouse is not pressing. If it is, its own release starts the
        // countdown in buttonStateChanged, since _held is already false by then.
        _releaseTicks = kReleaseTicks;
    }
    repaint();
}

void MomentaryButton::ControlTimerTick()
{
    // Set to 4, the count goes 3, 2, 1 and reaches 0 at the fourth tick, the only one that
    // repaints for the flash.
    if (_flashTicks > 1)
        --_flashTicks;
    else if (_flashTicks == 1)
    {
        _flashTicks = 0;
        repaint();
    }

    // Set to 2, the first tick leaves 1 and the second lets the gate fall.
    if (_releaseTicks > 1)
        --_releaseTicks;
    else if (_releaseTicks == 1)
    {
        _releaseTicks = 0;
        // SetTarget may have put in a null target while the countdown ran.
        if (_target != nullptr && Voltarium::LoadShared(*_target) != 0.0f)
            Voltarium::StoreShared(*_target, 0.0f);
        repaint();
        NotifyValueChanged(false);
        MMPCSetValue(0.0);
    }
}

void MomentaryButton::MMPCApplyValue(double value)
{
    // A value equal to the current one is neither stored nor announced. A new positive one also
    // flashes the button, as a press would.
    if (_target != nullptr && static_cast<float>(value) != Voltarium::LoadShared(*_target))
    {
        if (value > 0.0)
            _flashTicks = kFlashTicks;
        Voltarium::StoreShared(*_target, static_cast<float>(value));
        NotifyValueChanged(false);
    }
    repaint();
}

void MomentaryButton::buttonStateChanged()
{
    const bool down = getState() == buttonDown;
    if (down)
    {
        _flashTicks = kFlashTicks;
        // A new press cancels the fall still pending from the last release, so a held gate stays high.
        _releaseTicks = 0;
    }
    repaint();

    // A computer key holding the gate keeps it up through the mouse's own presses, releases and passing over.
    if (!IsGate() || _held)
        return;
    // A press writes 10 at once. Leaving the pressed state with the gate high only starts the
    // countdown, and with the gate already at 0 no countdown is needed.
    if (Voltarium::LoadShared(*_target) == 0.0f || down)
    {
        Voltarium::StoreShared(*_target, down ? kGateHigh : 0.0f);
        NotifyValueChanged(false);
        MMPCSetValue(Voltarium::LoadShared(*_target));
    }
    else
        _releaseTicks = kReleaseTicks;
}

// Needs a non-empty list and a target, which clicked checks. With {0, 5, 10}, 0 gives 5 and 5
// gives 10; the last entry is not searched, so 10 falls through to the front, as does a value that
// is not in the list. With duplicates the first match counts.
float MomentaryButton::NextCycleValue() const
{
    for (std::size_t i = 0; i + 1 < _values.size(); ++i)
        if (_values[i] == Voltarium::LoadShared(*_target))
            return _values[i + 1];
    return _values.front();
}

void MomentaryButton::clicked()
{
    // Gate buttons have no values and leave here, so they open no undo command.
    if (_values.empty() || _target == nullptr)
        return;
    // Opened before the store and alive until the method returns, so the write and its
    // notifications happen within it.
    Voltarium::ScopedFullPatchCommand command(GetUndoRedoManager(), "Button Push");
    Voltarium::StoreShared(*_target, NextCycleValue());
    NotifyBeginChange(false);
    NotifyValueChanged(false);
    NotifyEndChange(false);
    MMPCSetValue(Voltarium::LoadShared(*_target));
}

void MomentaryButton::mouseDown(const juce::MouseEvent& event)
{
    juce::Button::mouseDown(event);
    if (!_buttonSet.empty())
        _heldButton = this;
}

void MomentaryButton::mouseDrag(const juce::MouseEvent& event)
{
    juce::Button::mouseDrag(event);
    // The framework keeps sending the drag to the button first pressed, so that button looks for
    // the member under the pointer and keeps track of it in its own _heldButton.
    for (MomentaryButton* member : _buttonSet)
    {
        const auto local = member->getLocalPoint(this, event.position).roundToInt();
        if (!member->getLocalBounds().contains(local) || !member->hitTest(local.x, local.y))
            continue;
        if (member != _heldButton)
        {
            // The old member is released before the new one is pressed. Each setState runs that
            // button's buttonStateChanged, which moves its gate.
            if (_heldButton != nullptr)
                _heldButton->setState(buttonNormal);
            member->setState(buttonDown);
            _heldButton = member;
        }
        return;
    }
}

void MomentaryButton::mouseUp(const juce::MouseEvent& event)
{
    juce::Button::mouseUp(event);
    // The member reached by gliding gets no mouse-up of its own, so it is released from here.
    if (_heldButton != nullptr)
    {
        _heldButton->setState(buttonNormal);
        _heldButton = nullptr;
    }
}

bool MomentaryButton::hitTest(int x, int y)
{
    // The far edges are excluded: a frame 20 wide starting at 0 takes x = 19 but not x = 20.
    return x >= GetFrameDx() && x < GetFrameDx() + GetFrameWidth() && y >= GetFrameDy() &&
           y < GetFrameDy() + GetFrameHeight();
}

void MomentaryButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool lit = IsLit();
    if (_upImage.isValid() && _downImage.isValid())
        DrawScaledImage(g, lit ? _downImage : _upImage, 0.0f, 0.0f);
    else
        PaintVectorButton(g, lit);
}

// Both axes use the width, so the shape stays round in a button that is not square. A width of 20
// gives s = 18 and an inner face 16 across.
void MomentaryButton::PaintVectorButton(juce::Graphics& g, bool lit) const
{
    // Lit, the button sits half a point lower without its shadow, as if pressed in.
    const float s = static_cast<float>(getWidth() - 2);
    if (lit)
    {
        g.setColour(_colour.brighter(1.0f));
        g.fillEllipse(1.0f, 0.5f, s, s);
        g.setColour(_colour);
        g.fillEllipse(2.0f, 1.5f, s - 2.0f, s - 2.0f);
        return;
    }
    // Shadow, rim and face are painted in this order because each covers part of the one before.
    g.setColour(_colour.darker(0.5f));
    g.fillEllipse(1.5f, 1.5f, s - 1.0f, s - 1.0f);
    g.setColour(_colour.brighter(1.0f));
    g.fillEllipse(1.0f, 0.0f, s, s);
    g.setColour(_colour);
    g.fillEllipse(2.0f, 1.0f, s - 2.0f, s - 2.0f);
}

void MomentaryButton::AdjustBoundsImp()
{
    if (!_upImage.isValid() || !_downImage.isValid())
        return;
    // The offset is taken from the current position, so this belongs after each fresh placement: x
    // = 100 with an offset of 3 becomes 97, and a second call would make it 94.
    const float scaling = GetImageScaling(_upImage);
    setBounds(getX() - _imageDx, getY() - _imageDy, static_cast<int>(static_cast<float>(_upImage.getWidth()) * scaling),
              static_cast<int>(static_cast<float>(_upImage.getHeight()) * scaling));
}

} // namespace VoltariumGUI
