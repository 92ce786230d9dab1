#pragma once

// The bitmaps the definition controls look for, drawn the way the generated panel art will draw them, and the
// displays' font, in a data folder of the test binary's own that becomes the bitmap and font folder. The caches
// keep every name they were asked for (found or not) for the whole process, so a binary installs this before it
// makes its first control.

#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

namespace VoltariumGUI::Testing
{

/** One lamp bitmap: its name, its colour (the colour of its centre) and its drawn size in points. */
struct LampArt
{
    const char* name;
    juce::uint32 colour;
    int size;
};

inline constexpr std::array kLampArt{
    LampArt{"sketch-led-2d-on", 0xffff4a3d, 10},
    LampArt{"sketch-led-red-modern-on", 0xffff3b30, 14},
    LampArt{"sketch-led-orange-modern-on", 0xffff9f1c, 14},
    LampArt{"sketch-led-green-modern-on", 0xff5ee05a, 14},
    LampArt{"voltarium-kx4-level-led-green-on", 0xff9be14c, 10},
    LampArt{"voltarium-kx4-level-led-orange-on", 0xffefa658, 10},
    LampArt{"voltarium-kx4-level-led-red-on", 0xffe43636, 10},
};

/** One push button's "-up"/"-down" pair: its base name, its drawn size in points, the rectangle of its cap
    within that, and the colour of the cap's centre when up. */
struct ButtonArt
{
    const char* name;
    int size;
    int inset;
    juce::uint32 upColour;
    juce::uint32 downColour;
    enum Shape
    {
        roundCap,
        playCap,
        key
    } shape;
};

inline constexpr std::array kButtonArt{
    ButtonArt{"sketch-push-button-green-modern", 40, 12, 0xff3d6b35, 0xff8cf26e, ButtonArt::roundCap},
    ButtonArt{"sketch-push-button-orange-modern", 40, 12, 0xff7a5228, 0xffffb347, ButtonArt::roundCap},
    ButtonArt{"sketch-play-button-big", 60, 9, 0xff3b4a3e, 0xff5a8f4e, ButtonArt::playCap},
    ButtonArt{"sketch-play-button-small", 50, 8, 0xff3b4a3e, 0xff5a8f4e, ButtonArt::playCap},
    ButtonArt{"voltarium-kx4-keyboard-white", 30, 4, 0xffeceae4, 0xffc9c6bd, ButtonArt::key},
    ButtonArt{"voltarium-kx4-keyboard-black", 30, 4, 0xff26272b, 0xff4a4c52, ButtonArt::key},
};

namespace Detail
{

inline void WriteImage(const kx4::testing::TempDataFolder& folder, const juce::String& name,
                       const juce::Image& image)
{
    juce::FileOutputStream out(folder.Root().getChildFile(name + "@2x.png"));
    ASSERT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out)) << name;
}

// A lamp lit from within: a solid core and a glow fading into the panel.
inline juce::Image DrawLamp(const LampArt& lamp)
{
    const int pixels = lamp.size * 2;
    juce::Image image(juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g(image);
    const juce::Colour colour(lamp.colour);
    const float centre = static_cast<float>(pixels) * 0.5f;
    juce::ColourGradient glow(colour, centre, centre, colour.withAlpha(0.0f), 0.0f, centre, true);
    glow.addColour(0.45, colour);
    glow.addColour(0.6, colour.withAlpha(0.55f));
    g.setGradientFill(glow);
    g.fillEllipse(image.getBounds().toFloat());
    // A highlight off the centre, so the centre keeps the lamp's own colour.
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    g.fillEllipse(centre - 0.42f * centre, centre - 0.42f * centre, 0.22f * centre, 0.22f * centre);
    return image;
}

inline juce::Image DrawButton(const ButtonArt& art, bool down)
{
    const int pixels = art.size * 2;
    juce::Image image(juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g(image);
    const juce::Rectangle<float> cap =
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(pixels), static_cast<float>(pixels))
            .reduced(static_cast<float>(art.inset * 2));
    const juce::Colour face(down ? art.downColour : art.upColour);
    if (art.shape == ButtonArt::key)
    {
        g.setColour(juce::Colour(0xff111214));
        g.fillRoundedRectangle(cap, 4.0f);
        g.setColour(face);
        g.fillRoundedRectangle(cap.reduced(2.0f), 3.0f);
        return image;
    }
    g.setColour(juce::Colour(0xff141517));
    g.fillEllipse(cap);
    g.setColour(face);
    g.fillEllipse(cap.reduced(cap.getWidth() * 0.08f));
    if (art.shape == ButtonArt::playCap)
    {
        // The play symbol sits right of the centre, which keeps the cap's colour.
        const float r = cap.getWidth() * 0.2f;
        const float cx = cap.getCentreX() + r * 0.6f;
        const float cy = cap.getCentreY();
        juce::Path triangle;
        triangle.addTriangle(cx - r * 0.3f, cy - r, cx - r * 0.3f, cy + r, cx + r * 1.2f, cy);
        g.setColour(down ? juce::Colour(0xffeafbe4) : juce::Colour(0xff9be14c));
        g.fillPath(triangle);
    }
    else if (down)
    {
        g.setColour(juce::Colours::white.withAlpha(0.35f));
        g.fillEllipse(cap.reduced(cap.getWidth() * 0.3f).translated(-cap.getWidth() * 0.08f, -cap.getWidth() * 0.08f));
    }
    return image;
}

} // namespace Detail

/** Writes every bitmap and makes their folder the bitmap folder for the rest of the process. */
class SketchArtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        _folder = std::make_unique<kx4::testing::TempDataFolder>();
        for (const LampArt& lamp : kLampArt)
            Detail::WriteImage(*_folder, lamp.name, Detail::DrawLamp(lamp));
        for (const ButtonArt& button : kButtonArt)
        {
            Detail::WriteImage(*_folder, juce::String(button.name) + "-up", Detail::DrawButton(button, false));
            Detail::WriteImage(*_folder, juce::String(button.name) + "-down", Detail::DrawButton(button, true));
        }
        ImageFactory::SetBitmapPath(_folder->Path());

        const juce::File medium("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf");
        ASSERT_TRUE(medium.copyFileTo(_folder->Root().getChildFile("Roboto-Droid-Medium.ttf")));
        FontFactory::SetFontPath(_folder->Path());
    }

    void TearDown() override { _folder.reset(); }

private:
    std::unique_ptr<kx4::testing::TempDataFolder> _folder;
};

} // namespace VoltariumGUI::Testing
