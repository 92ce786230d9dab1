#pragma once

// The host's frame around a VST 3 view on Linux, which is also the run loop the view asks its frame for (timers and
// descriptors served from the host's idle). This base answers for both interfaces; the host's class does the
// resizing and the serving. It lives on the host's stack, so it counts no references.

#include "pluginterfaces/gui/iplugview.h"

namespace vst3_test
{

class RunLoopFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (iidEqual(iid, Steinberg::IPlugFrame::iid) || iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *object = static_cast<Steinberg::IPlugFrame*>(this);
            return Steinberg::kResultOk;
        }
        if (iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            *object = static_cast<Steinberg::Linux::IRunLoop*>(this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace vst3_test
