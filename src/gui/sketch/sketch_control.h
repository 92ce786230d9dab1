#pragma once

#include <string>
#include <vector>

// Every control a panel builds from its GUI definition file is a SketchControl: one of the panel control classes
// combined with this small interface, through which panel code adjusts controls by name. A control answers the
// setters that make sense for it; the others report that they are not implemented and change nothing.

namespace VoltariumGUI
{

class ValueFormatter;

class SketchControl
{
public:
    virtual ~SketchControl() = default;

    /** The class family's name ("knob", "jack", "led", ...). */
    virtual std::string GetTypeName() = 0;

    virtual SketchControl& SetRange(double minimum, double maximum);
    virtual SketchControl& SetRange(double minimum, double maximum, double defaultValue);
    /** Increments in value units. */
    virtual SketchControl& SetValueIncrement(double normal, double fine);
    /** Increments as fractions 1/normal and 1/fine of the full travel. */
    virtual SketchControl& SetDivision(double normal, double fine);
    virtual SketchControl& SetQuantizationStep(double step);
    virtual SketchControl& SetTaper(int taper);
    /** Up to three bubble lines; null for a line that is not shown. The formatters are not owned. */
    virtual SketchControl& SetupBubble(ValueFormatter* first, ValueFormatter* second, ValueFormatter* third);
    virtual SketchControl& SetFormatter(ValueFormatter* formatter);
    /** Binds the control to the panel's module (a Voltarium::Module*). */
    virtual void SetupControl(void* userData);

    /** The definition record's fields, stored by the loader right after the control is made. */
    void SetDefinition(std::string id, std::string type, std::string link, int mod, std::vector<float> values);

    /** The record's "id": the control's name within its panel. */
    const std::string& GetId() const noexcept { return _id; }
    /** The record's "type": the factory's type name. */
    const std::string& GetType() const noexcept { return _type; }
    /** The record's "link": the module port the control binds to; empty when unbound. */
    const std::string& GetLink() const noexcept { return _link; }
    /** The record's "mod": 0 for the port itself, n >= 1 for modulation amount n of a CV input. */
    int GetMod() const noexcept { return _mod; }
    /** The record's "value" list; empty when absent. */
    const std::vector<float>& GetValues() const noexcept { return _values; }

protected:
    SketchControl() = default;
    SketchControl(const SketchControl&) = delete;
    SketchControl& operator=(const SketchControl&) = delete;

private:
    std::string _id;
    std::string _link;
    std::string _type;
    std::vector<float> _values;
    int _mod = 0;
};

} // namespace VoltariumGUI
