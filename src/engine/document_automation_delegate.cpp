#include "engine/document.h"
#include "product_common/engine_interface/orx_parameter_controller_interface.h"

namespace Voltarium
{

void Document::AutomationDelegate::BeginParameterChange(std::uint64_t index)
{
    if (_controller != nullptr)
        _controller->BeginParameterChange(index);
}

void Document::AutomationDelegate::EndParameterChange(std::uint64_t index)
{
    if (_controller != nullptr)
        _controller->EndParameterChange(index);
}

void Document::AutomationDelegate::ParameterChanged(std::uint64_t index, double value)
{
    // The controller takes the engine's parameter value, which for a linked control is its host value 0..1.
    if (_controller != nullptr)
        _controller->SetParameter(index, static_cast<float>(value));
}

} // namespace Voltarium
