/*
 * Draws a row of rounded bars from value pairs in a shared buffer and registers the class with
 * Lua. The constructor fixes the spacing and buffer sizes; each paint then copies the pairs, fades
 * the copy at both ends and maps it to pixels.
 */
#include "lua_widgets/waveform.h"

#include <algorithm>
#include <cmath>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/luaintf/LuaIntf.h"

namespace orx::ui
{

namespace
{
constexpr int kTaperedBars = 4;
// Bar k from either end is scaled by kTaper[k].
constexpr float kTaper[kTaperedBars] = {0.2f, 0.4f, 0.6f, 0.8f};
} // namespace

// Members are initialised in declaration order, so `gap` sees the clamped `barCount`, and its
// divisor is at least 1. Width 63 with 10 bars gives (63 - 30) / 11 = 3 px.
Waveform::Waveform(std::int32_t width_, std::int32_t height_, std::int32_t barCount_)
    : width(width_), height(height_), barCount(std::max<std::int32_t>(barCount_, 0)),
      gap((static_cast<float>(width) - static_cast<float>(barCount) * kBarWidth) / static_cast<float>(barCount + 1)),
      values(std::make_shared<SharedBuffer>(2 * static_cast<std::size_t>(barCount))),
      valueCount(2 * static_cast<std::int64_t>(barCount)), scratch(static_cast<std::size_t>(barCount))
{}

void Waveform::Paint(std::int32_t x, std::int32_t y, juce::Graphics& g)
{
    g.setColour(juce::Colour(kBarColour));

    // Tapering the shared pairs in place would shrink the bars further on every paint.
    const float* pairs = values->data();
    for (std::int32_t j = 0; j < barCount; ++j)
        scratch[static_cast<std::size_t>(j)] = {pairs[2 * j], pairs[2 * j + 1]};

    // With fewer than eight bars the two tapers overlap and both apply; with fewer than four only the bars that
    // exist are touched.
    for (int k = 0; k < std::min(kTaperedBars, barCount); ++k)
    {
        // Both pointers can name the same bar: a single bar is scaled by 0.2 twice, to 0.04.
        for (auto* pair : {&scratch[static_cast<std::size_t>(k)], &scratch[static_cast<std::size_t>(barCount - 1 - k)]})
        {
            pair->first *= kTaper[k];
            pair->second *= kTaper[k];
        }
    }

    const double centre = static_cast<float>(height * 0.5 + y);
    const float fullHeight = static_cast<float>(height);
    // Maps -1 to the top edge and 1 to the bottom. With height 100 and y 10 the centre is 60, so
    // -1 gives 10 and 0.5 gives 85.
    const auto position = [&](float value) {
        return static_cast<float>(static_cast<double>(std::clamp(value, -1.0f, 1.0f) * fullHeight) * 0.5 + centre);
    };

    float left = static_cast<float>(x) + gap;
    for (const auto& [a, b] : scratch)
    {
        const float pa = position(a);
        const float pb = position(b);
        g.fillRoundedRectangle(std::min(left, left + barWidth), std::min(pa, pb), std::abs(barWidth), std::abs(pa - pb),
                               kCornerSize);
        left += gap + barWidth;
    }
}

void Waveform::declare_lua(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginModule("pluginGUI")
        .beginClass<SharedBuffer>("SharedBuffer")
        .endClass()
        .beginClass<Waveform, PainterObject>("createWaveform")
        .addConstructor([](std::int32_t width, std::int32_t height, std::int32_t barCount) {
            return std::make_shared<Waveform>(width, height, barCount);
        })
        .addFunction("GetValues", [](const Waveform& waveform) { return waveform.GetValues(); })
        .endClass()
        .endModule();
}

} // namespace orx::ui
