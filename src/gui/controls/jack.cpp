/*
 * Turns a mouse press on a panel socket into a cable action. mouseDown first asks IsLinkedToAPort
 * whether the module has the port, and only then hands over to ShowCableMenu or StartPullingWire.
 * The wire anchor is counted from the jack's own corner, so it stays the same when the jack moves.
 */
#include "gui/controls/jack.h"

#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <exception>

namespace VoltariumGUI
{

Jack::Jack(int size) : _size(size)
{
    setSize(size, size);
}

Jack::~Jack() = default;

juce::Point<float> Jack::GetWireAnchor()
{
    const float centre = static_cast<float>(_size) * 0.5f;
    return {centre, centre};
}

bool Jack::IsLinkedToAPort() const
{
    if (!IsLinked())
        return false;
    const Voltarium::Module* module = GetModule();
    if (module == nullptr)
        return true;
    if (IsProducer())
    {
        const std::string& name = GetOutputName();
        return module->GetCVOutputs().Has(name) || module->GetAudioOutputs().Has(name) ||
               module->GetMidiOutputs().Has(name);
    }
    const std::string& name = GetInputName();
    const std::int64_t index = GetModulationIndex();
    if (index == 0)
        return module->GetCVInputs().Has(name) || module->GetAudioInputs().Has(name) ||
               module->GetMidiInputs().Has(name);
    const Voltarium::VarInputDesc* desc = module->GetCVInputs().Find(name);
    if (desc == nullptr || index < 0)
        return false;
    // Slots count from 1, index 0 being the plain input: with two slots, 1 and 2 pass and 3 fails.
    // Negative values are turned away above, before the cast to an unsigned type.
    return static_cast<std::size_t>(index) <= desc->slots.size();
}

void Jack::mouseDown(const juce::MouseEvent& e)
{
    // Comes before the link check, so a press on an unlinked socket takes the keyboard focus away
    // too.
    juce::Component::unfocusAllComponents();
    // A socket whose definition named no port of its module has nothing to connect.
    if (!IsLinkedToAPort())
    {
        const std::string name = getName().isNotEmpty() ? getName().toStdString()
                                 : IsProducer()         ? GetOutputName()
                                                        : GetInputName();
        ORX_LOG("jack '%s' is linked to no input or output.", name.c_str());
        return;
    }
    try
    {
        if (e.mods.isRightButtonDown())
            ShowCableMenu(e.getScreenX(), e.getScreenY());
        else
            StartPullingWire(e);
    }
    catch (const std::exception& error)
    {
        ORX_LOG("%s", error.what());
    }
    catch (...)
    {
        ORX_LOG("unknown error");
    }
}

} // namespace VoltariumGUI
