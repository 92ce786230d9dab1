/*
 * Paints the control images in code and writes them as PNG files. The painter functions return
 * closures that draw in points from the image's top left corner; GetControlImages pairs each with
 * a name and a size in points, and WriteImage renders a painter of that size at twice the pixels.
 * The painters have their measures built in, so a size changed in the table needs its painter
 * changed too. GetImageNamesForControlType lists names that have to match those in the table
 * letter for letter.
 */
#include "control_images.h"

#include "art_fonts.h"
#include "art_style.h"

#include <cstdio>
#include <map>

namespace VoltariumArt
{

namespace
{

using Paint = std::function<void(juce::Graphics&, const ArtFonts&)>;

/** A round light of the given colour, its lens filling the image: the panel paints the dark socket beneath, the
    LED fades this image in with its value. */
Paint RoundLight(juce::Colour colour)
{
    return [colour](juce::Graphics& g, const ArtFonts&) {
        const juce::Rectangle<float> area(0.0f, 0.0f, 10.0f, 10.0f);
        // The halo is radial, from the centre (5, 5) to a radius of 5, so it has faded to nothing
        // where the image ends and shows no cut edge.
        g.setGradientFill(
            juce::ColourGradient(colour.withAlpha(0.55f), 5.0f, 5.0f, colour.withAlpha(0.0f), 10.0f, 5.0f, true));
        g.fillEllipse(area);
        // The gradient's centre lies up and left of the lens's own, at (4.2, 4.0), which together
        // with the white spot below makes the light look domed.
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.9f), 4.2f, 4.0f, colour, 8.0f, 8.0f, true));
        // The lens is 10 - 2 x 1.75 = 6.5 points across; the halo stays visible in the ring around
        // it.
        g.fillEllipse(area.reduced(1.75f));
        g.setColour(juce::Colours::white.withAlpha(0.55f));
        g.fillEllipse(3.4f, 3.2f, 2.0f, 1.6f);
    };
}

/** A square light for the level ladders. */
Paint SquareLight(juce::Colour colour)
{
    return [colour](juce::Graphics& g, const ArtFonts&) {
        // The translucent square fills the image and shows as a rim 1.5 points wide around the
        // solid one.
        g.setColour(colour.withAlpha(0.35f));
        g.fillRoundedRectangle(0.0f, 0.0f, 10.0f, 10.0f, 2.0f);
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.7f), 5.0f, 3.0f, colour, 5.0f, 9.0f, false));
        g.fillRoundedRectangle(1.5f, 1.5f, 7.0f, 7.0f, 1.2f);
    };
}

/** A square push button of 16 points inside a margin of 12 on every side, where the lit button glows. */
Paint PushButton(juce::Colour colour, bool down)
{
    return [colour, down](juce::Graphics& g, const ArtFonts&) {
        // The cap runs from 12 to 28 on both axes, so its centre is (20, 20) in an image of 12 +
        // 16 + 12 = 40 points; the gradients below use these numbers directly and have to move
        // with it.
        const juce::Rectangle<float> cap(12.0f, 12.0f, 16.0f, 16.0f);
        if (down)
        {
            // The glow's radius is 20 - 2 = 18 points while the circle's is 20: beyond the
            // gradient's end its last, transparent colour goes on, so the glow is gone before the
            // image's edge.
            g.setGradientFill(
                juce::ColourGradient(colour.withAlpha(0.5f), 20.0f, 20.0f, colour.withAlpha(0.0f), 20.0f, 2.0f, true));
            g.fillEllipse(0.0f, 0.0f, 40.0f, 40.0f);
        }
        g.setColour(Style::kKnobEdge);
        g.fillRoundedRectangle(cap.expanded(1.0f), 4.0f);
        // The same colour serves both states: up, darker(1.6) scales its channels by 1 / 2.6,
        // about 0.38, so the button looks unlit but keeps its hue.
        const juce::Colour face = down ? colour.brighter(0.25f) : colour.darker(1.6f);
        g.setGradientFill(
            juce::ColourGradient(face.brighter(0.3f), 20.0f, 12.0f, face.darker(0.3f), 20.0f, 28.0f, false));
        g.fillRoundedRectangle(cap, 3.0f);
        g.setColour(juce::Colours::white.withAlpha(down ? 0.45f : 0.12f));
        g.drawRoundedRectangle(cap.reduced(1.0f), 2.5f, 0.75f);
    };
}

/** A round play button of the given diameter inside a margin, green when down. */
Paint PlayButton(float diameter, float margin, bool down)
{
    return [diameter, margin, down](juce::Graphics& g, const ArtFonts&) {
        const juce::Colour green(0xff6fd34a);
        // This has to equal the image size given in GetControlImages: 42 + 2 x 9 = 60 for the big
        // button, 34 + 2 x 8 = 50 for the small one.
        const float size = diameter + 2.0f * margin;
        const juce::Rectangle<float> body(margin, margin, diameter, diameter);
        if (down)
        {
            g.setGradientFill(juce::ColourGradient(green.withAlpha(0.45f), size * 0.5f, size * 0.5f,
                                                   green.withAlpha(0.0f), size * 0.5f, 0.0f, true));
            g.fillEllipse(0.0f, 0.0f, size, size);
        }
        g.setColour(Style::kKnobEdge);
        g.fillEllipse(body.expanded(1.0f));
        g.setGradientFill(juce::ColourGradient(Style::kKnobBodyLight, body.getCentreX(), body.getY(),
                                               Style::kKnobBodyDark, body.getCentreX(), body.getBottom(), false));
        g.fillEllipse(body);
        // Half the triangle's height, in proportion to the button: 42 x 0.22 = 9.24 points for the
        // big one. The triangle reaches 0.7 r to the left and 1.0 r to the right, since most of
        // its area is at its left side and it would look off centre if both were equal.
        const float r = diameter * 0.22f;
        juce::Path triangle;
        triangle.addTriangle(body.getCentreX() - r * 0.7f, body.getCentreY() - r, body.getCentreX() - r * 0.7f,
                             body.getCentreY() + r, body.getCentreX() + r * 1.0f, body.getCentreY());
        g.setColour(down ? green.brighter(0.3f) : juce::Colour(0xffb8bbc1));
        g.fillPath(triangle);
        g.setColour(down ? green : juce::Colour(0xff5b5e64));
        // The stroke is centred on its outline, so the ring covers 0.75 to 2.25 points inside the
        // body's edge and leaves the dark edge around it free.
        g.drawEllipse(body.reduced(1.5f), 1.5f);
    };
}

/** A piano key of 22 points inside a margin of 4. */
Paint Key(bool white, bool down)
{
    return [white, down](juce::Graphics& g, const ArtFonts&) {
        // The key runs from 4 to 26 on both axes, which are the ends of the gradient below, in an
        // image of 4 + 22 + 4 = 30 points.
        const juce::Rectangle<float> key(4.0f, 4.0f, 22.0f, 22.0f);
        const juce::Colour face = white ? (down ? juce::Colour(0xffa9c8ef) : juce::Colour(0xffeeeeee))
                                        : (down ? juce::Colour(0xff3f6497) : juce::Colour(0xff1c1d20));
        g.setColour(Style::kKnobEdge);
        g.fillRoundedRectangle(key.expanded(0.75f), 3.0f);
        // A white face has hardly any room to get lighter, so it takes a small step (0.05) where
        // the dark one needs a large one (0.4) for its top to show.
        g.setGradientFill(juce::ColourGradient(face.brighter(white ? 0.05f : 0.4f), 15.0f, 4.0f,
                                               face.darker(white ? 0.12f : 0.2f), 15.0f, 26.0f, false));
        g.fillRoundedRectangle(key, 2.5f);
    };
}

/** A cable plug head, 17 points across, in the cable's colours; the hole form marks a producer end. */
Paint Plug(juce::Colour light, juce::Colour dark, bool hole)
{
    return [light, dark, hole](juce::Graphics& g, const ArtFonts&) {
        const juce::Rectangle<float> area(0.0f, 0.0f, 17.0f, 17.0f);
        g.setColour(juce::Colour(0xff262626));
        g.fillEllipse(area);
        g.setGradientFill(juce::ColourGradient(light, 8.5f, 1.0f, dark, 8.5f, 16.0f, false));
        g.fillEllipse(area.reduced(1.25f));
        g.setColour(hole ? juce::Colour(0xff282828) : dark.darker(0.25f));
        // The hole is 17 - 2 x 4.25 = 8.5 points across and nearly black in every cable colour;
        // the full form has a centre of 11 points in a darker shade of the cable, with a light
        // ring of 7 points in it. The ends thus differ in shape as well as in colour.
        g.fillEllipse(area.reduced(hole ? 4.25f : 3.0f));
        if (!hole)
        {
            g.setColour(light.withAlpha(0.6f));
            g.drawEllipse(area.reduced(5.0f), 1.0f);
        }
    };
}

/** The picture shown above a jack while several cables would connect at once. */
Paint Hint(const juce::String& text)
{
    return [text](juce::Graphics& g, const ArtFonts& fonts) {
        // The half point of inset keeps the outline whole: a stroke 1 point wide around 0.5 to
        // 47.5 covers exactly 0 to 48, the image's width, and likewise 0 to 18 in height.
        const juce::Rectangle<float> bubble(0.5f, 0.5f, 47.0f, 17.0f);
        g.setColour(juce::Colour(0xf0202125));
        g.fillRoundedRectangle(bubble, 4.0f);
        g.setColour(juce::Colour(0xffdadada));
        g.drawRoundedRectangle(bubble, 4.0f, 1.0f);
        // This is the one painter that uses the fonts; the others take them just to share the
        // Paint signature.
        g.setFont(fonts.Medium(11.0f));
        g.drawText(text, bubble, juce::Justification::centred);
    };
}

/** The body of the style knob that plain knobs show when no preset replaces it. */
void DefaultKnob(juce::Graphics& g, const ArtFonts&)
{
    const juce::Rectangle<float> area(0.0f, 0.0f, 34.0f, 34.0f);
    g.setColour(Style::kKnobEdge);
    g.fillEllipse(area);
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff7fb2e6), 17.0f, 2.0f, juce::Colour(0xff2f5f93), 17.0f, 32.0f, false));
    g.fillEllipse(area.reduced(1.0f));
}

// The word ends the names of the two plug images of a colour, so changing it renames their files;
// light and dark are ARGB values, the top and bottom of the plug's gradient.
struct CableColourArt
{
    const char* word;
    juce::uint32 light;
    juce::uint32 dark;
};

// The cable colours, in the cable handler's order.
constexpr CableColourArt kCableColours[] = {
    {"jaune", 0xFFFCCF82, 0xFFD69320}, {"bleu", 0xFF8FD1E9, 0xFF4995B0}, {"mauve", 0xFFD8B8FB, 0xFF9F69DB},
    {"teal", 0xFF41EBD1, 0xFF0A8C75},  {"gris", 0xFFDADADA, 0xFFB2B2B2}, {"rouge", 0xFFF3807A, 0xFFE4443C},
    {"vert", 0xFF79DF7E, 0xFF2D9D32},  {"rose", 0xFFEF98D4, 0xFFDE3FAD},
};

} // namespace

std::vector<ControlImage> GetControlImages()
{
    const juce::Colour red(0xffff4b3e), orange(0xffffa53d), green(0xff86e34f), blue(0xff63d2ff);
    std::vector<ControlImage> images = {
        {"sketch-led-2d-on", 10, 10, RoundLight(blue)},
        {"sketch-led-red-modern-on", 10, 10, RoundLight(red)},
        {"sketch-led-orange-modern-on", 10, 10, RoundLight(orange)},
        {"sketch-led-green-modern-on", 10, 10, RoundLight(green)},
        {"voltarium-kx4-level-led-green-on", 10, 10, SquareLight(green)},
        {"voltarium-kx4-level-led-orange-on", 10, 10, SquareLight(orange)},
        {"voltarium-kx4-level-led-red-on", 10, 10, SquareLight(red)},
        {"sketch-push-button-green-modern-up", 40, 40, PushButton(green, false)},
        {"sketch-push-button-green-modern-down", 40, 40, PushButton(green, true)},
        {"sketch-push-button-orange-modern-up", 40, 40, PushButton(orange, false)},
        {"sketch-push-button-orange-modern-down", 40, 40, PushButton(orange, true)},
        {"sketch-play-button-big-up", 60, 60, PlayButton(42.0f, 9.0f, false)},
        {"sketch-play-button-big-down", 60, 60, PlayButton(42.0f, 9.0f, true)},
        {"sketch-play-button-small-up", 50, 50, PlayButton(34.0f, 8.0f, false)},
        {"sketch-play-button-small-down", 50, 50, PlayButton(34.0f, 8.0f, true)},
        {"voltarium-kx4-keyboard-white-up", 30, 30, Key(true, false)},
        {"voltarium-kx4-keyboard-white-down", 30, 30, Key(true, true)},
        {"voltarium-kx4-keyboard-black-up", 30, 30, Key(false, false)},
        {"voltarium-kx4-keyboard-black-down", 30, 30, Key(false, true)},
        {"voltarium-kx4-multi-channel-connection-hint-n-to-n", 48, 18, Hint("n : n")},
        {"voltarium-kx4-multi-channel-connection-hint-1-to-n", 48, 18, Hint("1 : n")},
        {"knob-blue", 34, 34, DefaultKnob},
    };
    // Each colour adds a full and a hole plug, such as jack-connected-full-bleu and
    // jack-connected-hole-bleu: 22 images above and 2 x 8 here make 38.
    for (const CableColourArt& colour : kCableColours)
    {
        const juce::Colour light(colour.light), dark(colour.dark);
        images.push_back({std::string("jack-connected-full-") + colour.word, 17, 17, Plug(light, dark, false)});
        images.push_back({std::string("jack-connected-hole-") + colour.word, 17, 17, Plug(light, dark, true)});
    }
    return images;
}

// For a control with two states the names come in a fixed order, up before down. A type that is
// not in the map gives an empty list, not an error; plugs, hints and the plain knob have no entry.
std::vector<std::string> GetImageNamesForControlType(const std::string& type)
{
    static const std::map<std::string, std::vector<std::string>> images = {
        {"led-2d", {"sketch-led-2d-on"}},
        {"led-red", {"sketch-led-red-modern-on"}},
        {"led-orange", {"sketch-led-orange-modern-on"}},
        {"led-green", {"sketch-led-green-modern-on"}},
        {"level-led-green", {"voltarium-kx4-level-led-green-on"}},
        {"level-led-orange", {"voltarium-kx4-level-led-orange-on"}},
        {"level-led-red", {"voltarium-kx4-level-led-red-on"}},
        {"push-button-green", {"sketch-push-button-green-modern-up", "sketch-push-button-green-modern-down"}},
        {"push-button-orange", {"sketch-push-button-orange-modern-up", "sketch-push-button-orange-modern-down"}},
        {"play-button-green-big", {"sketch-play-button-big-up", "sketch-play-button-big-down"}},
        {"play-button-green-small", {"sketch-play-button-small-up", "sketch-play-button-small-down"}},
        {"white-key", {"voltarium-kx4-keyboard-white-up", "voltarium-kx4-keyboard-white-down"}},
        {"black-key", {"voltarium-kx4-keyboard-black-up", "voltarium-kx4-keyboard-black-down"}},
    };
    const auto found = images.find(type);
    return found != images.end() ? found->second : std::vector<std::string>{};
}

// The painter takes no fonts here, so a caller holding a Paint has to bind them first. On failure
// the file's path goes to the error stream and the result is false.
bool WriteImage(const juce::File& folder, const std::string& name, int width, int height,
                const std::function<void(juce::Graphics&)>& paint)
{
    // The bitmap starts out transparent, so the margins and corners a painter leaves alone stay
    // clear.
    juce::Image image(juce::Image::ARGB, width * 2, height * 2, true);
    {
        // The inner block ends the graphics context before the image is encoded, so that all
        // drawing has reached the pixels by then.
        juce::Graphics g(image);
        // Lets the painters keep to points: a plug of 17 points fills 34 pixels, which the @2x in
        // the file name stands for.
        g.addTransform(juce::AffineTransform::scale(2.0f));
        paint(g);
    }
    const juce::File file = folder.getChildFile(juce::String(name) + "@2x.png");
    // A file output stream opens an existing file at its end; without the delete, a second run
    // would append the new picture behind the old one, and readers would go on showing the old
    // one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
        std::fprintf(stderr, "panel art: could not write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

} // namespace VoltariumArt
