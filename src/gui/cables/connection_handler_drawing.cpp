#include "gui/cables/cable_colours.h"
#include "gui/cables/connection_handler.h"

#include "platform/os/os_log.h"
#include "resources/data_files/image_factory.h"
#include "resources/look/draw_scaled_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The cables over the panels: the resting cables from a picture drawn at twice the size (redrawn only after a
// change), the plugs at their ends, the cables of the hovered jack at full strength whatever the wire opacity, and
// during a pull the grey pulled cable with its companions and the multi-channel hint. Message thread only.

namespace VoltariumGUI
{
namespace
{

constexpr const char* kHintNToN = "voltarium-kx4-multi-channel-connection-hint-n-to-n";
constexpr const char* kHint1ToN = "voltarium-kx4-multi-channel-connection-hint-1-to-n";

constexpr float kSag = 50.0f;
constexpr float kLowestBendAboveBottom = 4.0f;
constexpr float kShadowDrop = 4.0f;
constexpr juce::uint32 kShadowColour = 0x44000000;
constexpr juce::uint32 kProducerPlugHole = 0xff282828;

/** A picture of the product's bitmaps; none while no bitmap folder is set (a rack without product data). */
juce::Image BitmapNamed(const char* name)
{
    const juce::String& folder = ImageFactory::GetBitmapPath();
    return folder.isEmpty() ? juce::Image() : ImageFactory::GetImage(folder, name, -1);
}

juce::Colour Faded(juce::Colour colour, float factor)
{
    const float alpha = std::round(static_cast<float>(colour.getAlpha()) * factor);
    return colour.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0.0f, 255.0f)));
}

juce::PathStrokeType Stroke(float width)
{
    return {width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}

std::uint64_t PlugKey(float x, float y)
{
    const auto fixed = [](float value) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value * 64.0f)));
    };
    return (fixed(y) << 32) | fixed(x);
}

juce::Point<int> PositionInParent(const ConnectionHandler::IOControl* jack)
{
    const auto* component = dynamic_cast<const juce::Component*>(jack);
    return component != nullptr ? component->getPosition() : juce::Point<int>();
}

} // namespace

void ConnectionHandler::LoadHints()
{
    _hintNToN = BitmapNamed(kHintNToN);
    _hint1ToN = BitmapNamed(kHint1ToN);
    _hintWidth =
        _hintNToN.isValid()
            ? static_cast<int>(std::ceil(static_cast<float>(_hintNToN.getWidth()) * GetImageScaling(_hintNToN)))
            : 0;
    _hintHeight =
        _hint1ToN.isValid()
            ? static_cast<int>(std::ceil(static_cast<float>(_hint1ToN.getHeight()) * GetImageScaling(_hint1ToN)))
            : 0;
}

juce::Point<float> ConnectionHandler::AnchorInRack(IOControl* jack) const
{
    const juce::Point<float> anchor = jack->GetWireAnchor();
    auto* component = dynamic_cast<juce::Component*>(jack);
    auto* rack = GetRackComponent();
    return component != nullptr && rack != nullptr ? rack->getLocalPoint(component, anchor) : anchor;
}

const CableColour& ConnectionHandler::ColourOf(const IOControl* producer, const IOControl* consumer)
{
    // Only the jacks' places on their panels count, so a cable keeps its colour when its panels move.
    const juce::Point<int> p = PositionInParent(producer);
    const juce::Point<int> c = PositionInParent(consumer);
    const std::uint32_t sum = static_cast<std::uint32_t>(p.x) + static_cast<std::uint32_t>(p.y) +
                              static_cast<std::uint32_t>(c.x) + static_cast<std::uint32_t>(c.y);
    return CableColours()[(sum >> 1) & 7u];
}

// ---- Cache and dirty flags ----

void ConnectionHandler::SetCacheSize(int width, int height)
{
    if (width > 0 && height > 0)
    {
        _wireCache = juce::Image(juce::Image::ARGB, 2 * width, 2 * height, true);
        _wireCache.getProperties()->set("scaling", 0.5);
    }
    else
    {
        _wireCache = juce::Image();
    }
    MarkWiresDirty(false);
}

void ConnectionHandler::MarkWiresDirty(bool repaint)
{
    _wiresDirty = true;
    _plugsDirty = true;
    if (repaint)
        RepaintRackSystem();
}

void ConnectionHandler::RedrawWireCache()
{
    if (!_wireCache.isValid())
        return;
    _wireCache.clear(_wireCache.getBounds());
    juce::Graphics g(_wireCache);
    g.addTransform(juce::AffineTransform::scale(2.0f));
    DrawAllWires(g, false, true, 1.0f);
    _wiresDirty = false;
}

void ConnectionHandler::RebuildPlugMap()
{
    _plugMap.clear();
    for (const auto& [consumer, producer] : _connections)
    {
        const juce::Point<float> in = AnchorInRack(consumer);
        const juce::Point<float> out = AnchorInRack(producer);
        const CableColour* colour = &ColourOf(producer, consumer);
        // Where several cable ends meet (an output with several cables), the first one recorded shows.
        _plugMap.try_emplace(PlugKey(in.x, in.y), Plug{in.x, in.y, true, colour});
        _plugMap.try_emplace(PlugKey(out.x, out.y), Plug{out.x, out.y, false, colour});
    }
}

// ---- Drawing ----

void ConnectionHandler::DrawPlugs(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    for (const auto& [key, plug] : _plugMap)
    {
        const auto area = juce::Rectangle<int>::leftTopRightBottom(
            static_cast<int>(plug.x - 11.125f), static_cast<int>(plug.y - 11.125f), static_cast<int>(plug.x + 11.625f),
            static_cast<int>(plug.y + 11.625f));
        if (!area.intersects(clip))
            continue;
        const CableColour& colour = *plug.colour;
        const float left = plug.x - 8.5f;
        const float top = plug.y - 8.5f;
        const juce::Image image = BitmapNamed(plug.consumerEnd ? colour.fullPlugImage : colour.holePlugImage);
        if (image.isValid())
        {
            DrawScaledImage(g, image, left, top, true);
            continue;
        }
        // Without the picture the plug is drawn: three rings, and the filled plug or the dark hole.
        g.setColour(colour.outline);
        g.drawEllipse(left, top, 17.0f, 17.0f, 5.25f);
        g.setColour(colour.dark);
        g.drawEllipse(left, top, 17.0f, 17.0f, 4.25f);
        g.setColour(colour.light);
        g.drawEllipse(left, top, 17.0f, 17.0f, 2.25f);
        if (plug.consumerEnd)
        {
            g.setColour(colour.dark);
            g.fillEllipse(plug.x - 7.375f, plug.y - 7.375f, 14.75f, 14.75f);
        }
        else
        {
            g.setColour(juce::Colour(kProducerPlugHole));
            g.fillEllipse(plug.x - 5.875f, plug.y - 5.875f, 11.75f, 11.75f);
        }
    }
}

void ConnectionHandler::DrawWire(juce::Graphics& g, juce::Point<float> start, juce::Point<float> end, float limitHeight,
                                 const CableColour& colour, float alpha, bool dashed)
{
    // The cable hangs 50 pixels below its lower end, but its bend stays inside the rack system.
    juce::Path path;
    path.startNewSubPath(start);
    path.quadraticTo((start.x + end.x) * 0.5f,
                     std::min(limitHeight - kLowestBendAboveBottom, std::max(start.y, end.y) + kSag), end.x, end.y);

    if (dashed)
    {
        const float dashes[] = {4.0f, 8.0f};
        juce::Path outline;
        Stroke(2.25f).createDashedStroke(outline, path, dashes, 2);
        g.setColour(Faded(colour.light, alpha));
        g.fillPath(outline);
        return;
    }
    g.setColour(Faded(juce::Colour(kShadowColour), alpha));
    g.strokePath(path, Stroke(2.0f), juce::AffineTransform::translation(0.0f, kShadowDrop));
    g.setColour(Faded(colour.outline, alpha));
    g.strokePath(path, Stroke(5.25f));
    g.setColour(Faded(colour.dark, alpha));
    g.strokePath(path, Stroke(4.25f));
    g.setColour(Faded(colour.light, alpha));
    g.strokePath(path, Stroke(2.25f));
}

void ConnectionHandler::DrawAllWires(juce::Graphics& g, bool hoverOnly, bool uniformAlpha, float alpha)
{
    auto* rack = GetRackComponent();
    const float limitHeight = rack != nullptr ? static_cast<float>(rack->getHeight()) : 0.0f;
    struct Cable
    {
        juce::Point<float> consumerEnd;
        juce::Point<float> producerEnd;
        const CableColour* colour;
        float alpha;
    };
    std::vector<Cable> cables;
    cables.reserve(_connections.size());
    for (const auto& [consumer, producer] : _connections)
    {
        // While a cable is pulled nothing is highlighted.
        const bool highlighted =
            _state == kIdle && _hoveredJack != nullptr && (_hoveredJack == producer || _hoveredJack == consumer);
        if (hoverOnly && !highlighted)
            continue;
        const float cableAlpha = hoverOnly ? 1.0f : uniformAlpha ? alpha : highlighted ? 1.0f : alpha;
        cables.push_back({AnchorInRack(consumer), AnchorInRack(producer), &ColourOf(producer, consumer), cableAlpha});
    }
    for (const Cable& cable : cables)
        DrawWire(g, cable.consumerEnd, cable.producerEnd, limitHeight, *cable.colour, cable.alpha, false);
}

void ConnectionHandler::PaintWires(juce::Graphics& g, bool /*onlyHovered*/, bool /*skipPulled*/)
{
    const float opacity = GetWireOpacity();
    // At opacity 0 the picture stays out of date until the cables are shown again.
    if (_wiresDirty && opacity != 0.0f)
        RedrawWireCache();
    if (_plugsDirty)
    {
        RebuildPlugMap();
        _plugsDirty = false;
    }
    DrawPlugs(g);

    const bool hovering = _hoveredJack != nullptr || GetHoveredPanel() != nullptr;
    if (_wireCache.isValid())
    {
        juce::Graphics::ScopedSaveState keep(g);
        g.setOpacity(opacity);
        if (opacity > 0.0f)
            DrawScaledImage(g, _wireCache, 0.0f, 0.0f);
        // The hovered jack's cables show at full strength whatever the opacity.
        if (hovering)
            DrawAllWires(g, true, false, 1.0f);
    }
    else
    {
        DrawAllWires(g, false, false, opacity);
    }

    if (_state != kFromOutput && _state != kFromInput)
        return;
    std::vector<juce::Line<float>> lines;
    std::vector<JackPair> pairs;
    const bool overMatchingJack = ComputePendingWires(lines, pairs);
    const float limitHeight = static_cast<float>(GetRackComponent() != nullptr ? GetRackComponent()->getHeight() : 0);
    const CableColour& grey = CableColours()[kPulledCableColour];
    // Companions are dashed and faint until Shift would plug them in too.
    const float companionAlpha = _multiChannelMode ? 1.0f : 0.5f;
    for (std::size_t index = lines.size(); index-- > 0;)
    {
        const bool pulled = index == 0;
        DrawWire(g, lines[index].getStart(), lines[index].getEnd(), limitHeight, grey, pulled ? 1.0f : companionAlpha,
                 !pulled && !_multiChannelMode);
    }

    if (!overMatchingJack || pairs.size() < 2)
        return;
    IOControl* target = pairs[0].second;
    if (target == nullptr)
    {
        kx4::os::LogText(
            "Error in ConnectionHandler:PaintWires: there should be a jack under the mouse cursor, but "
            "it could not be found.\n");
        return;
    }
    // One-to-many when the first two cables share an end, else many-to-many.
    const bool oneToMany = pairs[0].first == pairs[1].first || pairs[0].second == pairs[1].second;
    const juce::Point<float> anchor = AnchorInRack(target);
    juce::Graphics::ScopedSaveState keep(g);
    g.setOpacity(1.0f);
    DrawScaledImage(g, oneToMany ? _hint1ToN : _hintNToN,
                    static_cast<float>(std::max(0, static_cast<int>(anchor.x - static_cast<float>(_hintWidth / 2)))),
                    static_cast<float>(static_cast<int>(anchor.y - 10.0f - static_cast<float>(_hintHeight))));
}

} // namespace VoltariumGUI
