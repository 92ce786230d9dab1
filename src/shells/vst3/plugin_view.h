#pragma once

// The engine's own editor inside a VST 3 view. The host embeds it into an X11 window. A view counts its
// references; the last release frees it, and the plug-in forgets it then. While attached, the view asks the
// host's run loop for a timer that gives the engine its editor idle and delivers queued edits. The host may resize
// the view (never below the editor's smallest size; the editor is laid out anew in it) and give its scale for
// its windows; a zoom chosen in the editor asks the host's frame for the new size.

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <atomic>

namespace Steinberg::Vst
{

class GenericVst3Plugin;

class View final : public IPlugView, public IPlugViewContentScaleSupport, public Linux::ITimerHandler
{
public:
    explicit View(GenericVst3Plugin* plugin);

    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API getSize(ViewRect* size) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool state) override;
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override;
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override;

    // IPlugViewContentScaleSupport: the host's scale, which the engine's editors take as the scale of the display.
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // Linux::ITimerHandler
    void PLUGIN_API onTimer() override;

    /** The engine asks for a new editor size: 1 when the host's frame took it, else 0. */
    int requestResize(int width, int height);

private:
    ~View();
    void stopTimer();

    std::atomic<uint32> references_{1};
    GenericVst3Plugin* plugin_; // holds a reference: the plug-in outlives its views
    IPlugFrame* frame_ = nullptr;
    IPtr<Linux::IRunLoop> runLoop_;
    bool attached_ = false;
    bool resizing_ = false;
    bool sizeAcknowledged_ = false;
};

} // namespace Steinberg::Vst
