/*
 * Paints the still artwork of a module's panel from its definition: body, title, a plate behind
 * each labelled output jack, sockets and wells for the controls, and the label texts.
 * PaintPanelBackground turns the definition's array into Records, asks the module which knobs are
 * bipolar, then walks the same list three times, for plates, bodies and labels. LabelArea serves
 * both the plate pass and the label pass, so a plate always lies under the text it was measured
 * for. The painters share the current colour of the Graphics, so each sets its own before it
 * fills. The port name lookup is also used on its own to list a module's ports.
 */
#include "panel_background.h"

#include "art_fonts.h"
#include "art_style.h"
#include "object_strip.h"
#include "panel_list.h"

#include "core/module.h"

#include <cmath>

namespace VoltariumArt
{

namespace
{

/** One control record as the art reads it. */
struct Record
{
    std::string type;
    std::string link;
    // Above zero marks a knob as a modulation amount: its scale shows a centre zero and it gets a
    // label only if the definition gives one.
    int mod = 0;
    juce::Rectangle<float> bounds;
    // Kept apart from the text because a label given as empty suppresses the label, while a
    // missing one falls back to the port's display name.
    bool hasLabel = false;
    std::string label;
    // "below", "left" or "right"; any other value, the empty default included, puts the label
    // above the control.
    std::string side;
    std::string art;
    bool bipolar = false; ///< a knob whose travel has its zero at the centre
};

// A missing key and a value of another kind both read as empty text, so a number given where text
// belongs is silently ignored.
std::string TextOf(const orx::Llon& record, const char* key)
{
    const auto found = record.keys.find(key);
    return found != record.keys.end() && found->second.kind == orx::Llon::kString ? found->second.string : "";
}

// Fractions are cut off towards zero, so 12.9 becomes 12; a missing key or a value that is not a
// number gives 0.
int IntegerOf(const orx::Llon& record, const char* key)
{
    const auto found = record.keys.find(key);
    return found != record.keys.end() && found->second.kind == orx::Llon::kNumber
               ? static_cast<int>(found->second.number)
               : 0;
}

// Leaves bipolar at false, since that depends on the module as well as the definition;
// PaintPanelBackground fills it in afterwards.
Record ReadRecord(const orx::Llon& value)
{
    Record record;
    record.type = TextOf(value, "type");
    record.link = TextOf(value, "link");
    record.mod = IntegerOf(value, "mod");
    record.bounds = {static_cast<float>(IntegerOf(value, "x")), static_cast<float>(IntegerOf(value, "y")),
                     static_cast<float>(IntegerOf(value, "w")), static_cast<float>(IntegerOf(value, "h"))};
    // Tests for the key alone, so a label that is present but not a string counts as an empty
    // label.
    record.hasLabel = value.keys.contains("label");
    record.label = TextOf(value, "label");
    record.side = TextOf(value, "side");
    record.art = TextOf(value, "art");
    return record;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// never scanned.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool IsJack(const Record& r)
{
    return StartsWith(r.type, "jack-");
}

// Looks anywhere in the type because a size comes first in names such as "1x-knob-light-grey" and
// "2x-effect-knob".
bool IsKnob(const Record& r)
{
    return r.type.find("knob") != std::string::npos;
}

bool IsLabelledButton(const Record& r)
{
    return StartsWith(r.type, "push-button-") || StartsWith(r.type, "play-button-");
}

void PaintBody(juce::Graphics& g, const juce::Rectangle<float>& panel, bool titleStrip)
{
    g.setGradientFill(
        juce::ColourGradient(Style::kPanelTop, 0.0f, 0.0f, Style::kPanelBottom, 0.0f, panel.getBottom(), false));
    g.fillRect(panel);
    // Sets the colour for the left edge, which is filled after the branch; the branch has to set
    // it again because the title strip changes the current colour.
    g.setColour(Style::kPanelEdgeLight);
    if (titleStrip)
    {
        g.setColour(Style::kTitleStrip);
        g.fillRect(panel.withHeight(Style::kTitleStripHeight));
        g.setColour(Style::kPanelEdgeLight);
        g.fillRect(0.0f, Style::kTitleStripHeight, panel.getWidth(), 0.5f);
    }
    g.fillRect(0.0f, 0.0f, 0.5f, panel.getHeight());
    g.setColour(Style::kPanelEdgeDark);
    g.fillRect(panel.getRight() - 0.5f, 0.0f, 0.5f, panel.getHeight());
    g.fillRect(0.0f, panel.getBottom() - 0.5f, panel.getWidth(), 0.5f);
}

void PaintTitle(juce::Graphics& g, const juce::Rectangle<float>& panel, const std::string& title, const ArtFonts& fonts)
{
    if (title.empty())
        return;
    const juce::String text = juce::String::fromUTF8(title.c_str());
    const auto strip = panel.withHeight(Style::kTitleStripHeight).reduced(3.0f, 0.0f).toNearestInt();
    juce::Font font = fonts.Medium(Style::kTitleHeight);
    // A title too wide for a narrow panel goes onto two smaller lines rather than being squeezed.
    const bool wraps = font.getStringWidthFloat(text) > static_cast<float>(strip.getWidth());
    if (wraps)
        font = fonts.Medium(Style::kTitleHeight - 2.5f);
    g.setColour(Style::kTitleText);
    g.setFont(font);
    const int space = text.lastIndexOfChar(' ');
    // A wide title without a space cannot be split, so it stays on one line in the smaller font
    // and may still be narrowed to 70 percent.
    if (!wraps || space < 0)
    {
        g.drawFittedText(text, strip, juce::Justification::centred, 1, 0.7f);
        return;
    }
    // The split is at the last space, so a title of three words puts two on the upper line and one
    // on the lower. The two lines together are centred on the strip's height.
    const auto lines = strip.withSizeKeepingCentre(strip.getWidth(), 2 * static_cast<int>(font.getHeight()));
    g.drawFittedText(text.substring(0, space), lines.withHeight(lines.getHeight() / 2), juce::Justification::centred, 1,
                     0.8f);
    g.drawFittedText(text.substring(space + 1), lines.withTrimmedTop(lines.getHeight() / 2),
                     juce::Justification::centred, 1, 0.8f);
}

void PaintJack(juce::Graphics& g, const Record& r)
{
    // The jack has a fixed size and the record's rectangle only sets its centre. From outside in,
    // the circles are 18, 16, 10 and 7.5 points across.
    const auto area = r.bounds.withSizeKeepingCentre(16.0f, 16.0f);
    g.setColour(Style::kJackRim);
    g.fillEllipse(area.expanded(1.0f));
    g.setGradientFill(juce::ColourGradient(Style::kJackNutLight, area.getCentreX(), area.getY(), Style::kJackNutDark,
                                           area.getCentreX(), area.getBottom(), false));
    g.fillEllipse(area);
    g.setColour(Style::kJackRim);
    g.fillEllipse(area.reduced(3.0f));
    g.setColour(Style::kJackHole);
    g.fillEllipse(area.reduced(4.25f));
}

/** The travel of every knob: -150 to 150 degrees from straight up. */
void PaintKnobScale(juce::Graphics& g, const juce::Rectangle<float>& area, bool bipolar)
{
    const float radius = area.getWidth() * 0.5f;
    const auto centre = area.getCentre();
    g.setColour(Style::kKnobScale);
    // Eleven ticks 30 degrees apart: step 0 is at -150, step 5 straight up at 0 and step 10 at
    // 150.
    for (int step = 0; step <= 10; ++step)
    {
        const float angle = juce::degreesToRadians(-150.0f + 30.0f * static_cast<float>(step));
        // The centre of a bipolar knob, its zero, stands out further than the ends.
        const bool zero = bipolar && step == 5;
        const bool major = step == 0 || step == 10 || zero;
        // For a knob 40 points wide the ticks start 22 points from the centre and end at 24, at 25
        // for the two ends, or at 27 for a bipolar zero.
        const float inner = radius + 2.0f, outer = radius + (zero ? 7.0f : major ? 5.0f : 4.0f);
        // The angle runs clockwise from straight up and y grows downwards, hence sine for x and
        // negated cosine for y. At -150 degrees this gives (-0.5, 0.87), the lower left.
        const float s = std::sin(angle), c = -std::cos(angle);
        g.drawLine(centre.x + s * inner, centre.y + c * inner, centre.x + s * outer, centre.y + c * outer,
                   zero ? 1.5f : major ? 1.25f : 0.75f);
    }
}

void PaintKnob(juce::Graphics& g, const Record& r)
{
    const auto area = r.bounds;
    // Small knobs get neither scale nor cap, and LabelArea makes the same test so that their
    // labels sit closer.
    const bool small = r.type.rfind("1x-", 0) == 0;
    const bool lightGrey = r.type == "1x-knob-light-grey";
    const bool effect = r.type == "2x-effect-knob";
    if (!small)
        PaintKnobScale(g, area, r.bipolar);
    g.setColour(Style::kKnobEdge);
    g.fillEllipse(area.expanded(small ? 0.75f : 1.0f));
    if (effect)
    {
        // The effect knob draws its own light ring and outlined pointer over a plain dark face.
        g.setColour(juce::Colour(0xff303236));
        g.fillEllipse(area);
        return;
    }
    const juce::Colour top =
        lightGrey ? juce::Colour(0xffd9dadc) : (small ? juce::Colour(0xff62656b) : Style::kKnobBodyLight);
    const juce::Colour bottom =
        lightGrey ? juce::Colour(0xffa9abae) : (small ? juce::Colour(0xff3a3c40) : Style::kKnobBodyDark);
    g.setGradientFill(
        juce::ColourGradient(top, area.getCentreX(), area.getY(), bottom, area.getCentreX(), area.getBottom(), false));
    g.fillEllipse(area);
    if (!small)
    {
        // A cap inset, lit from above, gives the knob its depth.
        const auto cap = area.reduced(area.getWidth() * 0.14f);
        // The cap runs the body's two colours the other way round, dark at its top edge, so that
        // it stands out from the body around it.
        g.setGradientFill(juce::ColourGradient(bottom, cap.getCentreX(), cap.getY(), top.brighter(0.1f),
                                               cap.getCentreX(), cap.getBottom(), false));
        g.fillEllipse(cap);
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.drawEllipse(cap, 0.75f);
    }
}

void PaintLedSocket(juce::Graphics& g, const Record& r)
{
    const bool square = StartsWith(r.type, "level-led-");
    const auto area = r.bounds.withSizeKeepingCentre(10.0f, 10.0f);
    juce::Colour lens = juce::Colour(0xff3a3d42);
    // The first matching colour word decides the tint of the lens, and a type naming none of them
    // keeps the neutral grey. "led-2d" has to match as a whole.
    if (r.type.find("red") != std::string::npos)
        lens = juce::Colour(0xff4a2522);
    else if (r.type.find("orange") != std::string::npos)
        lens = juce::Colour(0xff4a3822);
    else if (r.type.find("green") != std::string::npos)
        lens = juce::Colour(0xff2c4223);
    else if (r.type == "led-2d")
        lens = juce::Colour(0xff223d4a);
    g.setColour(Style::kKnobEdge);
    if (square)
    {
        g.fillRoundedRectangle(area.expanded(0.75f), 2.5f);
        g.setColour(lens);
        g.fillRoundedRectangle(area.reduced(1.5f), 1.2f);
    }
    else
    {
        g.fillEllipse(area.expanded(0.75f));
        g.setColour(lens);
        g.fillEllipse(area.reduced(1.75f));
    }
}

// The corner radius grows by the same 1.5 points as the rectangle, which keeps the rim evenly wide
// around the control's rounded corners.
void PaintWell(juce::Graphics& g, const juce::Rectangle<float>& area, float corner)
{
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillRoundedRectangle(area.expanded(1.5f), corner + 1.5f);
}

void PaintDisplay(juce::Graphics& g, const Record& r)
{
    g.setColour(Style::kDisplayFrame);
    g.fillRoundedRectangle(r.bounds.expanded(1.5f), 3.0f);
    g.setGradientFill(juce::ColourGradient(Style::kDisplayFace, r.bounds.getX(), r.bounds.getY(),
                                           Style::kDisplayFace.darker(0.15f), r.bounds.getX(), r.bounds.getBottom(),
                                           false));
    g.fillRoundedRectangle(r.bounds, 2.0f);
}

/** A piano key under a button that the panel image shows: white or black, lit from above. */
void PaintKey(juce::Graphics& g, const Record& r, bool white)
{
    const juce::Colour face = white ? juce::Colour(0xffeeeeee) : juce::Colour(0xff1c1d20);
    g.setColour(Style::kKnobEdge);
    g.fillRoundedRectangle(r.bounds.expanded(0.75f), 3.0f);
    g.setGradientFill(juce::ColourGradient(face.brighter(white ? 0.05f : 0.4f), r.bounds.getCentreX(),
                                           r.bounds.getY(), face.darker(white ? 0.12f : 0.2f),
                                           r.bounds.getCentreX(), r.bounds.getBottom(), false));
    g.fillRoundedRectangle(r.bounds, 2.5f);
}

void PaintInvisibleButton(juce::Graphics& g, const Record& r)
{
    // Only these two art names draw a key; with any other value, or none, the button gets a plain
    // raised face in the knob colours.
    if (r.art == "white-key" || r.art == "black-key")
    {
        PaintKey(g, r, r.art == "white-key");
        return;
    }
    g.setColour(Style::kKnobEdge);
    g.fillRoundedRectangle(r.bounds.expanded(1.0f), 4.0f);
    g.setGradientFill(juce::ColourGradient(Style::kKnobBodyLight, r.bounds.getCentreX(), r.bounds.getY(),
                                           Style::kKnobBodyDark, r.bounds.getCentreX(), r.bounds.getBottom(), false));
    g.fillRoundedRectangle(r.bounds, 3.5f);
}

/** A placeholder is the panel class's own component; "art" names what goes under it. */
void PaintPlaceholder(juce::Graphics& g, const Record& r)
{
    // PaintObjectStrip draws an edge one point outside its origin, so this shift puts the outer
    // edge on the placeholder's corner.
    if (r.art == "object-strip")
        PaintObjectStrip(g, r.bounds.getTopLeft() + juce::Point<float>(1.0f, 1.0f));
    else if (r.art == "well")
        PaintWell(g, r.bounds, 2.0f);
}

// The first matching branch wins, so order matters: "push-button-invisible" must come before the
// general "push-button-" test, or it would get just a well. A type that matches nothing paints no
// body, but can still get a label.
void PaintControl(juce::Graphics& g, const Record& r)
{
    if (r.type == "placeholder")
        PaintPlaceholder(g, r);
    else if (IsJack(r))
        PaintJack(g, r);
    else if (IsKnob(r))
        PaintKnob(g, r);
    else if (r.type.find("led-") != std::string::npos && !StartsWith(r.type, "mini-level"))
        PaintLedSocket(g, r);
    else if (StartsWith(r.type, "text-display"))
        PaintDisplay(g, r);
    else if (StartsWith(r.type, "mini-level"))
        PaintWell(g, r.bounds, 1.0f);
    else if (r.type == "push-button-invisible")
        PaintInvisibleButton(g, r);
    else if (StartsWith(r.type, "push-button-"))
        PaintWell(g, r.bounds, 3.0f);
    else if (StartsWith(r.type, "play-button-"))
        g.setColour(juce::Colours::black.withAlpha(0.45f)), g.fillEllipse(r.bounds.expanded(1.5f));
    else if (r.type == "white-key" || r.type == "black-key")
        PaintWell(g, r.bounds, 3.0f);
}

/** Where a control's label goes: a band of label height beside the control's rectangle. */
juce::Rectangle<float> LabelArea(const Record& r, const juce::Rectangle<float>& panel)
{
    const float band = Style::kLabelBand;
    const bool knob = IsKnob(r) && r.type.rfind("1x-", 0) != 0;
    const float gap = knob ? 6.0f : 2.0f; // knobs keep clear of their scale
    // The band is wider than the control to leave room for text: a 16 point jack gets the minimum
    // of 48 points, a 40 point knob gets 64.
    const float halfWidth = std::max(r.bounds.getWidth() * 0.5f + 12.0f, 24.0f);
    const float cx = r.bounds.getCentreX();
    if (r.side == "below")
        return {cx - halfWidth, r.bounds.getBottom() + gap - 1.0f, 2.0f * halfWidth, band};
    // The band ends 3 points before the control and starts at most 58 before it, but never closer
    // than 2 points to the panel's edge. With x at 100 it runs from 42 to 97; with x at 40 it runs
    // from 2 to 37.
    if (r.side == "left")
        return {std::max(2.0f, r.bounds.getX() - 58.0f), r.bounds.getCentreY() - band * 0.5f,
                r.bounds.getX() - 3.0f - std::max(2.0f, r.bounds.getX() - 58.0f), band};
    // Up to 55 points wide, cut short 2 points before the panel's right edge: on a 90 point panel,
    // a control ending at 60 leaves 25.
    if (r.side == "right")
        return {r.bounds.getRight() + 3.0f, r.bounds.getCentreY() - band * 0.5f,
                std::min(55.0f, panel.getRight() - 2.0f - r.bounds.getRight() - 3.0f), band};
    return {cx - halfWidth, r.bounds.getY() - gap - band + 1.0f, 2.0f * halfWidth, band};
}

// Text beside a control is pushed towards it, so a short label does not drift to the far end of
// its band.
juce::Justification LabelJustification(const Record& r)
{
    if (r.side == "left")
        return juce::Justification::centredRight;
    if (r.side == "right")
        return juce::Justification::centredLeft;
    return juce::Justification::centred;
}

/** The LED that shows an output: its link is the output's with "Led" inserted or appended (outSine and
    outSineLed, outCompare1 and outCompareLed1), or the start of the output's with "Led" appended. */
bool IsLedOf(const Record& led, const Record& output)
{
    const auto at = led.link.find("Led");
    if (at == std::string::npos)
        return false;
    // Takes "Led" out of the link: outCompareLed1 becomes outCompare1. The looser match on the
    // start of a name applies only when "Led" ends the link, so outCompareLed1 does not also claim
    // outCompare12.
    const std::string shown = led.link.substr(0, at) + led.link.substr(at + 3);
    // outPlayLed shows outPlayGate: an LED may also name the output's first word.
    return shown == output.link || (at == led.link.size() - 3 && output.link.rfind(shown, 0) == 0);
}

/** Outputs sit on a lighter plate that takes in their label and their LED, so that they read apart from the
    inputs. */
void PaintOutputPlate(juce::Graphics& g, const Record& r, const juce::Rectangle<float>& label,
                      const std::vector<Record>& records, float textWidth)
{
    // Wide enough for jack and text, but no wider than the label band: a 24 point jack with 40
    // points of text gets max(34, 46), so 46 of the 48 available.
    const float plateWidth = std::min(label.getWidth(), std::max(r.bounds.getWidth() + 10.0f, textWidth + 6.0f));
    auto plate = r.bounds.expanded(4.0f).getUnion(label.withSizeKeepingCentre(plateWidth, label.getHeight()));
    if (r.side == "left" || r.side == "right")
    {
        // A label beside the jack: the plate takes in the text only, not the whole band it may use.
        const float width = std::min(label.getWidth(), textWidth + 2.0f);
        // Keeps the end of the band next to the jack, which is where LabelJustification places the
        // text.
        const auto text = r.side == "left" ? label.withLeft(label.getRight() - width) : label.withWidth(width);
        plate = r.bounds.expanded(4.0f).getUnion(text.expanded(2.0f, 0.0f));
    }
    // The plate is one rectangle around everything it takes in, so an LED placed far from its jack
    // stretches it across whatever lies between.
    for (const Record& led : records)
    {
        if (led.type.find("led-") != std::string::npos && IsLedOf(led, r))
            plate = plate.getUnion(led.bounds.expanded(3.0f));
    }
    g.setColour(Style::kOutputPlate);
    g.fillRoundedRectangle(plate, 3.0f);
}

/** Modulation amounts turn both ways, and so do pan knobs and knobs over a range such as -5 to 5: their scale
    marks the centre. */
bool IsBipolarKnob(Voltarium::Module& module, const Record& r)
{
    if (!IsKnob(r))
        return false;
    if (r.mod > 0)
        return true;
    const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(r.link);
    // The limits must mirror each other exactly: -5 to 5 counts, 0 to 10 does not. A pan knob
    // counts whatever its limits, as long as it has a range; a link without a descriptor never
    // does.
    return desc != nullptr && desc->HasRange() &&
           (desc->controlKind == Voltarium::kControlPanKnob || (desc->maximum > 0.0f && desc->minimum == -desc->maximum));
}

} // namespace

// The first port list that knows the link decides, with LEDs asked last. A link found nowhere
// gives an empty name, which the label pass then skips.
std::string GetPortDisplayName(Voltarium::Module& module, const std::string& link)
{
    const auto name = [&link](const auto& ports) -> const std::string* {
        const auto* desc = ports.Find(link);
        return desc != nullptr ? &desc->displayName : nullptr;
    };
    for (const std::string* found :
         {name(module.GetCVInputs()), name(module.GetAudioInputs()), name(module.GetCVOutputs()),
          name(module.GetAudioOutputs()), name(module.GetMidiInputs()), name(module.GetMidiOutputs()),
          name(module.GetLeds())})
    {
        if (found != nullptr)
            return *found;
    }
    return {};
}

// Works in points, with the panel's top left at the origin; the caller supplies a Graphics already
// scaled for the image. An empty title leaves out the title strip as well as the text.
void PaintPanelBackground(juce::Graphics& g, const PanelEntry& panel, const std::string& title,
                          const orx::Llon& definition, Voltarium::Module& module, const ArtFonts& fonts)
{
    const juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(panel.width), static_cast<float>(panel.height));
    PaintBody(g, area, !title.empty());
    PaintTitle(g, area, title, fonts);

    std::vector<Record> records;
    for (const orx::Llon& value : definition.array)
    {
        records.push_back(ReadRecord(value));
        // Has to follow ReadRecord, because the test needs the record's type, link and modulation
        // number.
        records.back().bipolar = IsBipolarKnob(module, records.back());
    }

    const juce::Font labelFont = fonts.Medium(Style::kLabelHeight);
    const auto labelText = [&module](const Record& r) {
        return juce::String::fromUTF8((r.hasLabel ? r.label : GetPortDisplayName(module, r.link)).c_str());
    };

    // Plates first, then the controls' bodies, then the labels over everything.
    for (const Record& r : records)
    {
        // A label explicitly set to empty also removes the plate. A jack that merely has no name
        // to show keeps one, sized by the jack alone.
        if (IsJack(r) && StartsWith(r.link, "out") && !(r.hasLabel && r.label.empty()))
            PaintOutputPlate(g, r, LabelArea(r, area), records, labelFont.getStringWidthFloat(labelText(r)));
    }
    for (const Record& r : records)
        PaintControl(g, r);

    g.setFont(labelFont);
    for (const Record& r : records)
    {
        // Jacks, labelled buttons and knobs that are not modulation amounts are labelled by
        // default. Anything else, such as an LED or a display, needs a label in its definition.
        const bool labelled = IsJack(r) || (IsKnob(r) && r.mod == 0) || IsLabelledButton(r) || r.hasLabel;
        if (!labelled)
            continue;
        const juce::String text = labelText(r);
        if (text.isEmpty())
            continue;
        // Repeats the plate pass's test for outputs, so the two have to change together or the
        // text colour will no longer suit what lies behind it.
        g.setColour(IsJack(r) && StartsWith(r.link, "out") ? Style::kOutputLabelText : Style::kLabelText);
        // Text too long for its band is kept to one line and narrowed to no less than 75 percent
        // of its width.
        g.drawFittedText(text, LabelArea(r, area).toNearestInt(), LabelJustification(r), 1, 0.75f);
    }
}

} // namespace VoltariumArt
