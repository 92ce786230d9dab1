#pragma once

namespace VoltariumGUI
{

/** A control that fits itself into the rectangle its definition gives it. The panel sets the rectangle as the
    control's bounds and then calls AdjustBounds once; the control may then move or resize itself (for example to
    the size of its bitmap) and keeps the rectangle it was given as its frame, relative to its own origin, to
    paint and hit-test against. The object must also be a juce::Component. */
class AdjustableBounds
{
public:
    AdjustableBounds() = default;
    virtual ~AdjustableBounds() = default;

    /** Undoes an earlier fit, then fits the control and records the frame. Throws std::runtime_error when the
        object is not a juce::Component. */
    void AdjustBounds();
    /** Gives the control back the bounds it had before the fit; nothing when it is not fitted. Throws like
        AdjustBounds. */
    void RestoreBounds();

    bool IsBoundsAdjusted() const noexcept { return _applied; }
    int GetFrameDx() const noexcept { return _frameDx; }
    int GetFrameDy() const noexcept { return _frameDy; }
    int GetFrameWidth() const noexcept { return _frameWidth; }
    int GetFrameHeight() const noexcept { return _frameHeight; }

protected:
    /** What the control does to fit itself; the default keeps its bounds. */
    virtual void AdjustBoundsImp() {}

    /** Before the first fit the frame is (0, 0, 0, 0); controls that paint against it set it to their own size
        when they are resized unfitted. */
    void SetFrame(int dx, int dy, int width, int height) noexcept
    {
        _frameDx = dx;
        _frameDy = dy;
        _frameWidth = width;
        _frameHeight = height;
    }

private:
    bool _applied = false;
    int _frameDx = 0;
    int _frameDy = 0;
    int _frameWidth = 0;
    int _frameHeight = 0;
};

} // namespace VoltariumGUI
