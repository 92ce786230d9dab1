#include <cmath>

#include "lua_host/gui/drawing/gc_operands.h"
#include "lua_host/gui/drawing/gc_operations.h"
#include "resources/look/draw_scaled_image.h"

// The opacity these operations set is the alpha of the context's fill; it scales the image's alpha and stays in
// force until an operation sets a colour or a gradient. None of them sets the resampling quality.

namespace orx
{

namespace
{

void SetOpacity(juce::Graphics& g, float opacity)
{
    g.setOpacity(juce::jlimit(0.0f, 1.0f, opacity));
}

// Draws the source rectangle (operands 6 to 9) of the image into the destination rectangle (operands 2 to 5);
// nothing when the destination lies outside the clip.
void DrawMappedImage(juce::Graphics& g, const GCOperands& in, const juce::Image& image, bool fillAlphaWithColour)
{
    g.drawImage(image, in.integer(2), in.integer(3), in.integer(4), in.integer(5), in.integer(6), in.integer(7),
                in.integer(8), in.integer(9), fillAlphaWithColour);
}

} // namespace

void DrawImage(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Image& image = in.bitmap(1, "DrawImage");
    SetOpacity(call.g, static_cast<float>(in.integer(10)) / 255.0f);
    DrawMappedImage(call.g, in, image, false);
}

void FillImageAlpha(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Image& image = in.bitmap(1, "FillImageAlpha");
    call.g.setColour(in.colour(10));
    DrawMappedImage(call.g, in, image, true);
}

void DrawImageAt(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const float x = in.number(1);
    const float y = in.number(2);
    const juce::Image& image = in.image(3);
    SetOpacity(call.g, in.number(4));
    VoltariumGUI::DrawScaledImage(call.g, image, x, y, false);
}

void DrawImageFitted(const GCOperationCall& call)
{
    const GCOperands& in = call.operands;
    const juce::Rectangle<float> box = in.area(1);
    const juce::Image& image = in.image(5);
    SetOpacity(call.g, in.number(6));
    if (!image.isValid())
    {
        return;
    }

    // Fit with the aspect ratio kept, centred along the spare axis.
    const float scaling = VoltariumGUI::GetImageScaling(image);
    const float width = static_cast<float>(image.getWidth()) * scaling;
    const float height = static_cast<float>(image.getHeight()) * scaling;
    const float kx = box.getWidth() / width;
    const float ky = box.getHeight() / height;
    float scale = kx;
    juce::Point<float> shift;
    if (kx < ky)
    {
        shift.y = (box.getHeight() - height * kx) / 2.0f;
    }
    else if (kx > ky)
    {
        scale = ky;
        shift.x = (box.getWidth() - width * ky) / 2.0f;
    }

    // A box without area (or a NaN in it) leaves nothing to draw, and no transform can map onto it.
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(shift.x) || !std::isfinite(shift.y))
    {
        return;
    }
    juce::Graphics::ScopedSaveState saved(call.g);
    call.g.addTransform(juce::AffineTransform::scale(scale).translated(box.getPosition() + shift));
    VoltariumGUI::DrawScaledImage(call.g, image, 0.0f, 0.0f, false);
}

} // namespace orx
