#pragma once

#include "gui/knob/knob_base.h"
#include "gui/linking/mmpc_source.h"

#include <map>
#include <string>
#include <vector>

// A knob that counts its repaints and logs what it hears about itself.
class TestKnob : public VoltariumGUI::KnobBase
{
public:
    void RepaintKnob() override { ++repaints; }
    void KnobValueChanged(KnobBase* /*knob*/, double value) override { changes.push_back(value); }
    void KnobDragStarted(KnobBase* /*knob*/) override { events.push_back("started"); }
    void KnobDragEnded(KnobBase* /*knob*/) override { events.push_back("ended"); }

    int repaints = 0;
    std::vector<double> changes;
    std::vector<std::string> events;
};

// A plain linked control that holds a value and counts how often it is asked and set.
class ValueControl : public VoltariumGUI::MMPCControl
{
public:
    explicit ValueControl(double initial = 0.0) : value(initial) {}
    std::string MMPCGetControlId() override { return "value"; }
    double MMPCGetValue() override
    {
        ++reads;
        return value;
    }
    void MMPCApplyValue(double newValue) override
    {
        ++writes;
        value = newValue;
    }

    double value;
    int reads = 0;
    int writes = 0;
};

// A panel stand-in: the link modifier is a flag, and the links are given per control.
class TestSource : public VoltariumGUI::MMPCSource
{
public:
    bool IsLinkModifierDown() override { return modifierDown; }
    std::vector<VoltariumGUI::MMPCControl*> CollectLinkedControls(VoltariumGUI::MMPCControl* control) override
    {
        return links[control];
    }

    bool modifierDown = false;
    std::map<VoltariumGUI::MMPCControl*, std::vector<VoltariumGUI::MMPCControl*>> links;
};
