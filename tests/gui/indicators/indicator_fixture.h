#pragma once

#include "core/llon/llon.h"
#include "core/undo_redo_manager.h"
#include "core/update_group.h"
#include "resources/data_files/image_factory.h"
#include "support/screenshot.h"
#include "support/temp_data_folder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kx4::testing
{

/** An engine whose patch is always there, so every click bracket records a command. */
class RecordingEngine : public Voltarium::UndoRedoManager
{
protected:
    Snapshot GetFullPatch() override { return std::make_shared<orx::Llon>(); }
};

/** Counts a whole gesture: begin, change, end. */
struct GestureCounter
{
    orx::UpdateGroup group{false};
    int begins = 0, changes = 0, ends = 0;

    GestureCounter()
    {
        group.SetCallbacks([this](orx::UpdateGroupMember*) { ++changes; },
                           [this](orx::UpdateGroupMember*) { ++begins; }, [this](orx::UpdateGroupMember*) { ++ends; });
    }
};

/** A press at (x, y) on the component, as the mouse source would deliver it. */
inline juce::MouseEvent PressAt(juce::Component& component, float x, float y,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, modifiers, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, now, {x, y}, now, 1, false);
}

/** Writes a round lamp image of the given colour as "<name>@2x.png" (drawn at half its pixel size). */
inline void WriteLampImage(const TempDataFolder& folder, const juce::String& name, int pixels, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, pixels, pixels, true);
    {
        juce::Graphics g(image);
        g.setColour(colour);
        g.fillEllipse(image.getBounds().toFloat());
    }
    const juce::File file = folder.Root().getChildFile(name + "@2x.png");
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out));
}

/** Paints the component alone at the scale, writes it to the screenshots folder and answers it. */
inline juce::Image Shoot(juce::Component& component, const char* name, float scale)
{
    return ShootComponent(component, name, scale);
}

} // namespace kx4::testing
