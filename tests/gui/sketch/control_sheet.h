/*
 * Builds a component from one table of entries and turns it into a picture. The constructor
 * creates a control for each entry, places it, gives it its state and then lets the meters settle,
 * so Shoot can be called right away. Painting walks the same table to draw the art, which lands
 * beneath the controls because a component paints itself before its children. A new control type
 * therefore needs a table entry, and a branch in SetState or PaintArt only if it has a value to
 * show or art below it.
 */
#pragma once

// Every definition control type on one small panel, drawn over stand-ins for the panel art that the controls sit
// on (knob bodies, sockets, display windows; the controls draw only their moving parts), each in a state that
// shows it working. The paint tests write it at 1x and 2x.

#include "gui/buttons/momentary_button.h"
#include "gui/definitions/gui_definition_loader.h"
#include "gui/indicators/led.h"
#include "gui/indicators/mini_level.h"
#include "gui/indicators/text.h"
#include "gui/knob/knob.h"
#include "gui/sketch/sketch_control.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace VoltariumGUI::Testing
{

// Needs a running JUCE GUI, and the image and font paths set beforehand, since the controls are
// created and painted in the constructor.
class ControlSheet : public juce::Component
{
public:
    static constexpr juce::uint32 kPanelColour = 0xff2d3035;
    static constexpr juce::uint32 kWindowColour = 0xffd5dac8;

    // One control on the sheet. The rectangle is in sheet coordinates and serves both the control
    // and the art under it, so the two stay aligned.
    struct Entry
    {
        const char* type;
        juce::Rectangle<int> rect; // the definition rectangle
        // How it is read depends on the control: knobs here use 0 to 1, lamps and meters go up to
        // 10, and text displays ignore it.
        float state;               // knob position, lamp or meter value; 1 presses a button
        const char* text = "";
    };

    static const std::vector<Entry>& Entries()
    {
        // Built on first use and shared by all sheets, so painting can walk it on each frame
        // without building it again.
        static const std::vector<Entry> entries{
            {"3x-knob-modern", {12, 12, 38, 38}, 0.3f},
            {"2x-knob-modern", {62, 17, 28, 28}, 0.75f},
            {"3x-knob-vintage", {104, 12, 38, 38}, 0.0f},
            {"2x-knob-vintage", {154, 17, 28, 28}, 1.0f},
            {"1x-knob-light-grey", {196, 23, 16, 16}, 0.5f},
            {"1x-knob-dark-grey", {222, 23, 16, 16}, 0.2f},
            {"2x-effect-knob", {250, 16, 29, 29}, 0.6f},
            {"led-2d", {12, 68, 10, 10}, 10.0f},
            {"led-red", {30, 68, 10, 10}, 10.0f},
            {"led-orange", {48, 68, 10, 10}, 10.0f},
            {"led-green", {66, 68, 10, 10}, 4.0f},
            {"level-led-green", {88, 68, 10, 10}, 10.0f},
            {"level-led-orange", {100, 68, 10, 10}, 10.0f},
            {"level-led-red", {112, 68, 10, 10}, 0.0f},
            {"jack-orange", {134, 65, 16, 16}, 0.0f},
            {"jack-blue", {158, 65, 16, 16}, 0.0f},
            {"jack-grey", {182, 65, 16, 16}, 0.0f},
            {"mini-level-green-positive", {208, 65, 6, 16}, 7.0f},
            {"mini-level-green-negative", {218, 65, 6, 16}, 7.0f},
            {"mini-level-green-bipolar", {228, 65, 6, 16}, 8.0f},
            {"mini-level-orange-positive", {240, 65, 6, 16}, 4.0f},
            {"mini-level-orange-negative", {250, 65, 6, 16}, 9.0f},
            {"mini-level-orange-bipolar", {260, 65, 6, 16}, 2.0f},
            {"mini-level-red-positive", {272, 65, 6, 16}, 10.0f},
            {"mini-level-red-negative", {282, 65, 6, 16}, 5.0f},
            {"mini-level-red-bipolar", {292, 65, 6, 16}, 5.0f},
            {"push-button-green", {14, 112, 16, 16}, 1.0f},
            {"push-button-orange", {40, 112, 16, 16}, 0.0f},
            {"play-button-green-big", {66, 99, 42, 42}, 0.0f},
            {"play-button-green-small", {116, 103, 34, 34}, 1.0f},
            {"white-key", {160, 109, 22, 22}, 0.0f},
            {"black-key", {186, 109, 22, 22}, 1.0f},
            {"text-display-center", {218, 98, 80, 12}, 0.0f, "440.0 Hz"},
            {"text-display-right", {218, 114, 80, 12}, 0.0f, "-6.02 dB"},
            {"text-display-left", {218, 130, 80, 12}, 0.0f, "Saw"},
            {"push-button-invisible", {12, 90, 10, 10}, 0.0f},
            {"placeholder", {0, 0, 0, 0}, 0.0f},
        };
        return entries;
    }

    ControlSheet()
    {
        // The rightmost entries end at x = 298 and the lowest at y = 142, which leaves a margin of
        // 12 and 10 pixels. The fallback paint test expects pictures 310 times the scale wide, so
        // a new width has to be changed there too.
        setSize(310, 152);
        for (const Entry& entry : Entries())
        {
            SketchControl* made = GUIDefinitionLoader::CreateControl(entry.type, nullptr);
            // A type the loader cannot make is reported by name and skipped, so one failure still
            // leaves a sheet with the others. A fatal assertion cannot be used in a constructor.
            EXPECT_NE(made, nullptr) << entry.type;
            if (made == nullptr)
                continue;
            // Ownership is taken before the cast below, so a control that is no component is still
            // freed. Adding a child to a JUCE component does not pass ownership.
            _controls.emplace_back(made);
            auto* component = dynamic_cast<juce::Component*>(made);
            if (component == nullptr)
                continue;
            addAndMakeVisible(component);
            // The definition rectangle has to be set before AdjustBounds, which works on the
            // bounds the control has by then. The art keeps using the rectangle from the table,
            // whatever the control makes of its own.
            component->setBounds(entry.rect);
            if (auto* fitted = dynamic_cast<AdjustableBounds*>(made))
                fitted->AdjustBounds();
            SetState(*made, entry);
        }
        // Runs once all controls have their values, because each of its frames paints the whole
        // sheet.
        SettleMeters();
    }

    /** Paints the sheet at the scale into the screenshots folder and answers the picture. */
    juce::Image Shoot(const char* name, float scale)
    {
        return kx4::testing::ShootComponent(*this, name, scale);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(kPanelColour));
        for (const Entry& entry : Entries())
            PaintArt(g, entry);
    }

private:
    // A meter paints a fading trail of its last levels; a still picture shows it after it has held its level for
    // half a second.
    void SettleMeters()
    {
        // Sixteen ticks at the 33 milliseconds of the service provider's timer make 528
        // milliseconds. Only meters are ticked: the pressed buttons stay lit for just a few ticks
        // and would be dark in the picture.
        for (int frame = 0; frame < 16; ++frame)
        {
            // The picture is thrown away; only the painting matters, as it comes between two ticks
            // just as on a live panel.
            createComponentSnapshot(getLocalBounds());
            for (const auto& control : _controls)
                if (auto* meter = dynamic_cast<MiniLevel*>(control.get()))
                    meter->ControlTimerTick();
        }
    }

    void SetState(SketchControl& control, const Entry& entry)
    {
        // Lamps, meters and buttons are handed a pointer to this number, so it has to outlive the
        // call. Each number has its own allocation, which keeps its address when the vector grows.
        _values.push_back(std::make_unique<float>(entry.state));
        float* value = _values.back().get();
        // The first matching type wins and the rest are not tried. A control that matches none, or
        // a button with state 0, stays as it was created.
        if (auto* knob = dynamic_cast<Knob*>(&control))
            knob->SetValue(entry.state, false);
        else if (auto* led = dynamic_cast<Led*>(&control))
            led->SetLedValue(value);
        else if (auto* meter = dynamic_cast<MiniLevel*>(&control))
            meter->SetLevelValue(value);
        else if (auto* text = dynamic_cast<Text*>(&control))
            text->SetText(entry.text);
        else if (auto* button = dynamic_cast<MomentaryButton*>(&control); button != nullptr && entry.state > 0.0f)
        {
            // A click lights the button for a few ticks.
            button->SetTarget(value);
            const auto now = juce::Time::getCurrentTime();
            const juce::Point<float> centre = button->getLocalBounds().getCentre().toFloat();
            // A single left click in the middle of the button, with no drag: press position and
            // press time equal those of the event itself.
            const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), centre,
                                         juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, button,
                                         button, now, centre, now, 1, false);
            button->mouseDown(press);
            button->mouseUp(press);
        }
    }

    // What the panel image shows under the controls.
    static void PaintArt(juce::Graphics& g, const Entry& entry)
    {
        const std::string type = entry.type;
        const juce::Rectangle<float> r = entry.rect.toFloat();
        // Knob types carry the word in the middle or at the end, so it is searched for anywhere.
        // The other groups are matched at the start of the name, which keeps level-led-green out
        // of the mini-level branch. Lamps, buttons and keys match nothing and get no art.
        if (type.find("knob") != std::string::npos)
        {
            const bool light = type == "1x-knob-light-grey";
            // Light grey is tested first, then vintage; the modern, dark grey and effect knobs
            // share the last colour.
            const juce::Colour body(light                                       ? 0xffc9cbce
                                    : type.find("vintage") != std::string::npos ? 0xff17181a
                                                                                : 0xff464a50);
            g.setColour(juce::Colour(0x60000000));
            g.fillEllipse(r.translated(0.0f, 1.5f));
            g.setGradientFill(juce::ColourGradient(body.brighter(0.35f), r.getCentreX(), r.getY(), body.darker(0.3f),
                                                   r.getCentreX(), r.getBottom(), false));
            g.fillEllipse(r);
            g.setColour(body.darker(0.8f));
            // Pulled in by half a pixel, so the one pixel line lies inside the edge of the body.
            g.drawEllipse(r.reduced(0.5f), 1.0f);
        }
        else if (type.rfind("jack", 0) == 0)
        {
            const juce::Colour ring(type == "jack-orange" ? 0xffe08a2c : type == "jack-blue" ? 0xff3d8fd6 : 0xff9a9ea5);
            g.setColour(ring);
            g.fillEllipse(r);
            g.setColour(juce::Colour(0xff0c0d0e));
            // A 16 pixel jack keeps a ring 4 pixels wide around a hole of 8 pixels.
            g.fillEllipse(r.reduced(4.0f));
        }
        else if (type.rfind("text-display", 0) == 0)
        {
            g.setColour(juce::Colour(kWindowColour));
            // One pixel more on each side turns 80 by 12 into 82 by 14. The displays stand 16
            // pixels apart, so 2 pixels of panel still show between the windows.
            g.fillRoundedRectangle(r.expanded(1.0f, 1.0f), 2.0f);
        }
        else if (type.rfind("mini-level", 0) == 0)
        {
            g.setColour(juce::Colour(0xff121315));
            g.fillRect(r.expanded(1.0f));
        }
    }

    // Owns the controls, which the component base class knows only as children. They are destroyed
    // before that base class and take themselves off the sheet as they go.
    std::vector<std::unique_ptr<SketchControl>> _controls;
    std::vector<std::unique_ptr<float>> _values;
};

} // namespace VoltariumGUI::Testing
