/*
 * Declares panel controls for a module's CV inputs. Each function registers the port through
 * DeclareCVInput and then fills in the control kind, range, default or value list in the
 * description it gets back. That same description is returned by reference, so a module can adjust
 * it further after the declaration.
 */
#include "core/voltarium_module.h"

namespace Voltarium
{

namespace
{

VarInputDesc& MakeKnob(VarInputDesc& desc, std::uint32_t kind, float minimum, float maximum)
{
    desc.controlKind = kind;
    desc.minimum = minimum;
    desc.maximum = maximum;
    // Starts without a default; WithDefault must run after this to set one.
    desc.hasDefault = false;
    // A smooth input takes the quick path in TryGatherPlain only once its slew has settled on the
    // wanted value.
    desc.smooth = true;
    return desc;
}

// Only records the reset value: it is neither checked against the range nor written to value.
VarInputDesc& WithDefault(VarInputDesc& desc, float defaultValue)
{
    desc.hasDefault = true;
    desc.defaultValue = defaultValue;
    return desc;
}

} // namespace

VarInputDesc& Module::DeclareKnob(const std::string& displayName, nd4::InputVar& port, float minimum, float maximum)
{
    return MakeKnob(DeclareCVInput(displayName, port), kControlKnob, minimum, maximum);
}

VarInputDesc& Module::DeclareKnob(const std::string& displayName, nd4::InputVar& port, float minimum, float maximum,
                                  float defaultValue)
{
    return WithDefault(DeclareKnob(displayName, port, minimum, maximum), defaultValue);
}

// Same range, different travel: over 0 to 10, a knob position of 0.5 gives 2.5 here and 5 on the
// linear knob.
VarInputDesc& Module::DeclareSquareLawKnob(const std::string& displayName, nd4::InputVar& port, float minimum,
                                           float maximum)
{
    return MakeKnob(DeclareCVInput(displayName, port), kControlSquareLawKnob, minimum, maximum);
}

VarInputDesc& Module::DeclareSquareLawKnob(const std::string& displayName, nd4::InputVar& port, float minimum,
                                           float maximum, float defaultValue)
{
    return WithDefault(DeclareSquareLawKnob(displayName, port, minimum, maximum), defaultValue);
}

VarInputDesc& Module::DeclarePanKnob(const std::string& displayName, nd4::InputVar& port, float minimum, float maximum,
                                     float defaultValue)
{
    return WithDefault(MakeKnob(DeclareCVInput(displayName, port), kControlPanKnob, minimum, maximum), defaultValue);
}

VarInputDesc& Module::DeclareButton(const std::string& displayName, nd4::InputVar& port)
{
    VarInputDesc& desc = DeclareCVInput(displayName, port);
    desc.controlKind = kControlButton;
    desc.hasDefault = false;
    return desc;
}

VarInputDesc& Module::DeclareSelector(const std::string& displayName, nd4::InputVar& port,
                                      const std::vector<float>& values)
{
    VarInputDesc& desc = DeclareCVInput(displayName, port);
    desc.controlKind = kControlSelector;
    desc.hasDefault = false;
    // The steps are copied into the description; minimum and maximum are not derived from them.
    desc.valueList = values;
    return desc;
}

VarInputDesc& Module::DeclareTwoPositionSwitch(const std::string& displayName, nd4::InputVar& port)
{
    return DeclareSelector(displayName, port, {0.0f, 10.0f});
}

} // namespace Voltarium
