#include "engine/document.h"
#include "engine_interface/orx_parameter_controller_interface.h"

namespace Voltarium
{

void Document::AutomationDelegate::BeginParameterChange(std::uint64_t index)
{
    if (OrxParameterControllerInterface* controller = _controller.load())
        controller->BeginParameterChange(index);
}

void Document::AutomationDelegate::EndParameterChange(std::uint64_t index)
{
    if (OrxParameterControllerInterface* controller = _controller.load())
        controller->EndParameterChange(index);
}

void Document::AutomationDelegate::ParameterChanged(std::uint64_t index, double value)
{
    // The controller takes the engine's parameter value, which for a linked control is its host value 0..1.
    if (OrxParameterControllerInterface* controller = _controller.load())
        controller->SetParameter(index, static_cast<float>(value));
}

} // namespace Voltarium
