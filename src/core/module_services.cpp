#include "core/module_services.h"

#include <cstdio>

#include "core/voltarium_module.h"

namespace Voltarium
{

void AudioInputModule::SetInputBuffers(float** buffers, std::size_t channels) noexcept
{
    auto* module = dynamic_cast<Module*>(this);
    if (module == nullptr)
    {
        std::fputs("Error in AudioInputModule::SetInputBuffers: object isn't a subclass of Module\n", stderr);
        return;
    }
    if (module->_dsp->Message("io.setInputBuffers", static_cast<double>(channels), buffers) == 0)
    {
        std::fputs("Error in AudioInputModule::SetInputBuffers: io.setInputBuffers returned 0\n", stderr);
    }
}

} // namespace Voltarium
