#pragma once

#include "core/undo_redo_manager.h"
#include "core/update_group.h"
#include "gui/knob/knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// An engine whose patch is a counter that every snapshot request reads.
class FakePatchEngine : public Voltarium::UndoRedoManager
{
public:
    int edits = 0;

protected:
    Snapshot GetFullPatch() override { return std::make_shared<orx::Llon>(std::to_string(edits)); }
};

// Logs the begin, change and end notifications a knob sends to its groups.
struct GroupLog
{
    explicit GroupLog(orx::UpdateGroupMember& member) : group(false)
    {
        group.SetCallbacks([this](orx::UpdateGroupMember*) { events.push_back("change"); },
                           [this](orx::UpdateGroupMember*) { events.push_back("begin"); },
                           [this](orx::UpdateGroupMember*) { events.push_back("end"); });
        group.AddMember(&member);
    }
    orx::UpdateGroup group;
    std::vector<std::string> events;
};

// A knob style without a body bitmap, so no image look-up happens.
inline VoltariumGUI::KnobStyle PlainStyle()
{
    VoltariumGUI::KnobStyle style = VoltariumGUI::DefaultKnobStyle();
    style.imageName.clear();
    return style;
}

// Sends synthesized mouse events to a component, as the framework would.
class MouseDriver
{
public:
    explicit MouseDriver(juce::Component& target) : _target(target) {}

    void Down(float x, float y, int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        _down = {x, y};
        _clicks = clicks;
        _target.mouseDown(Event(x, y, mods, false));
    }
    void Drag(float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        _target.mouseDrag(Event(x, y, mods, true));
    }
    void Up(float x, float y) { _target.mouseUp(Event(x, y, {}, true)); }
    void DoubleClick(float x, float y)
    {
        Down(x, y, 1);
        Up(x, y);
        Down(x, y, 2);
        Up(x, y);
    }

    juce::MouseEvent Event(float x, float y, juce::ModifierKeys mods, bool dragged) const
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &_target, &_target, juce::Time::getCurrentTime(), _down,
                                juce::Time::getCurrentTime(), _clicks, dragged);
    }

private:
    juce::Component& _target;
    juce::Point<float> _down;
    int _clicks = 1;
};
