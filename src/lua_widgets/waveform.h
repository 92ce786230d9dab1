#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "lua_host/gui/drawing/painter_object.h"
#include "lua_widgets/shared_buffer.h"

namespace orx::ui
{

/** A row of equally spaced vertical bars, one per value pair of a shared buffer. Pair j holds the two ends of
    bar j (either order, nominally -1 to 1; -1 is the top edge, +1 the bottom); the four bars at each end are
    scaled down towards the centre line so the row fades out at its sides.

    Scripts make one with `pluginGUI.createWaveform(width, height, barCount)`; the Lua value owns it. */
class Waveform final : public PainterObject
{
public:
    /** Registers `pluginGUI.SharedBuffer`, then `pluginGUI.createWaveform` (derived from
        `pluginGUI.PainterObject`, which must be declared first) with `GetValues`. */
    static void declare_lua(lua_State* L);

    static constexpr float kBarWidth = 3.0f;
    static constexpr float kCornerSize = 3.0f;
    static constexpr std::uint32_t kBarColour = 0xffdbddde;

    /** A display of `barCount` bars (a negative count gives none), all of height 0. */
    Waveform(std::int32_t width, std::int32_t height, std::int32_t barCount);

    /** Always true: the data may change at any time, so a polling script repaints on every pass. */
    bool NeedsUpdate() override { return true; }
    void Paint(std::int32_t x, std::int32_t y, juce::Graphics& g) override;

    /** The value pairs shown, 2 × barCount floats; painting never writes them. */
    const std::shared_ptr<SharedBuffer>& GetValues() const noexcept { return values; }

    std::int32_t GetBarCount() const noexcept { return barCount; }
    /** Horizontal space between two bars and at both ends; negative when the bars do not fit. */
    float GetGap() const noexcept { return gap; }

private:
    std::int32_t width;
    std::int32_t height;
    std::int32_t barCount;
    float gap;
    float barWidth = kBarWidth;
    std::shared_ptr<SharedBuffer> values;
    std::int64_t valueCount;
    // Tapered copy of the pairs, sized once so painting never allocates.
    std::vector<std::pair<float, float>> scratch;
};

} // namespace orx::ui
