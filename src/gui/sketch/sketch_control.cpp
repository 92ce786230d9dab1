/*
 * Supplies the fallback behaviour of a control: the configuration setters log their name, ignore
 * their arguments and return the control itself, so chained calls keep working. Derived classes
 * override those they support. SetDefinition does real work here: it fills the record fields that
 * SetupControl overrides read, so it has to run before them.
 */
#include "gui/sketch/sketch_control.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <utility>

namespace VoltariumGUI
{

namespace
{

// Both SetRange overloads pass the same name, so the log does not tell them apart.
void ReportUnimplemented(const char* operation)
{
    kx4::os::LogText("SketchControl: called unimplemented %s\n", operation);
}

} // namespace

SketchControl& SketchControl::SetRange(double /*minimum*/, double /*maximum*/)
{
    ReportUnimplemented("SetRange");
    return *this;
}

SketchControl& SketchControl::SetRange(double /*minimum*/, double /*maximum*/, double /*defaultValue*/)
{
    ReportUnimplemented("SetRange");
    return *this;
}

SketchControl& SketchControl::SetValueIncrement(double /*normal*/, double /*fine*/)
{
    ReportUnimplemented("SetValueIncrement");
    return *this;
}

SketchControl& SketchControl::SetDivision(double /*normal*/, double /*fine*/)
{
    ReportUnimplemented("SetDivision");
    return *this;
}

SketchControl& SketchControl::SetQuantizationStep(double /*step*/)
{
    ReportUnimplemented("SetQuantizationStep");
    return *this;
}

SketchControl& SketchControl::SetTaper(int /*taper*/)
{
    ReportUnimplemented("SetTaper");
    return *this;
}

SketchControl& SketchControl::SetupBubble(ValueFormatter* /*first*/, ValueFormatter* /*second*/,
                                          ValueFormatter* /*third*/)
{
    ReportUnimplemented("SetupBubble");
    return *this;
}

SketchControl& SketchControl::SetFormatter(ValueFormatter* /*formatter*/)
{
    ReportUnimplemented("SetFormatter");
    return *this;
}

// A control that does not override this stays unbound.
void SketchControl::SetupControl(void* /*userData*/)
{
    ReportUnimplemented("SetupControl");
}

// The arguments are taken by value and moved, so temporaries are handed over without another copy.
// A second call replaces all the fields.
void SketchControl::SetDefinition(std::string id, std::string type, std::string link, int mod,
                                  std::vector<float> values)
{
    _id = std::move(id);
    _type = std::move(type);
    _link = std::move(link);
    _mod = mod;
    _values = std::move(values);
}

} // namespace VoltariumGUI
