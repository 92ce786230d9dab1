/*
 * Passes the host's input buffers on to a module's nd4 object as one message carrying the channel
 * count and the buffer pointers, after finding the Module this object belongs to; a failed cast or
 * a zero reply is logged.
 */
#include "core/module_services.h"

#include "core/voltarium_module.h"
#include "duredod4/ports/messages.h"
#include "platform/os/os_log.h"

namespace Voltarium
{

void AudioInputModule::SetInputBuffers(float** buffers, std::size_t channels) noexcept
{
    if (_module == nullptr)
        _module = dynamic_cast<Module*>(this);
    Module* const module = _module;
    if (module == nullptr)
    {
        kx4::os::LogTextRealTime(
            "Error in AudioInputModule::SetInputBuffers: object isn't a subclass of Module\n");
        return;
    }
    if (module->GetDSPBase()->Message(nd4::kSetInputBuffersKey, static_cast<double>(channels), buffers) == 0)
    {
        kx4::os::LogTextRealTime("Error in AudioInputModule::SetInputBuffers: io.setInputBuffers returned 0\n");
    }
}

} // namespace Voltarium
