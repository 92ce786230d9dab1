/*
 * Presents the engine's editor to a VST 3 host as an embeddable view, turning the host's calls
 * into VST2 opcodes sent through the plug-in's dispatch. attached opens the editor and, when the
 * host's frame offers a run loop, registers a timer; onTimer then idles the editor and delivers
 * queued edits until removed stops it. For that timer to start, setFrame has to come before
 * attached. Sizes flow both ways: the host's arrive through onSize, the engine's leave through
 * requestResize, and two flags tie the two together.
 */
#include "shells/vst3/plugin_view.h"

#include "product_common/vst2_adapter/own_shell_protocol.h"
#include "shells/vst3/generic_vst3_plugin.h"

#include <cstdint>
#include <cstring>

namespace Steinberg::Vst
{
namespace
{
namespace protocol = orx::vst2_protocol;

// How often the engine's editor gets its idle: the engine pumps its message loop there while an editor is open.
constexpr Linux::TimerInterval kIdleMilliseconds = 15;
} // namespace

View::View(GenericVst3Plugin* plugin) : plugin_(plugin)
{
    plugin_->addRef();
}

View::~View()
{
    // The timer goes first, so that no tick reaches a half-destroyed view, and the plug-in's
    // reference goes last, because viewDestroyed is still called through it.
    stopTimer();
    plugin_->viewDestroyed(this);
    plugin_->release();
}

tresult PLUGIN_API View::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    // View reaches FUnknown through three bases, so a direct cast to it would be ambiguous; the
    // IPlugView one serves as the object's identity.
    if (FUnknownPrivate::iidEqual(iid, IPlugView::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *object = static_cast<IPlugView*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport::iid))
    {
        addRef();
        *object = static_cast<IPlugViewContentScaleSupport*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid))
    {
        addRef();
        *object = static_cast<Linux::ITimerHandler*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API View::addRef()
{
    return ++references_;
}

uint32 PLUGIN_API View::release()
{
    // The count is kept in a local because references_ is gone once the object has deleted itself.
    const uint32 left = --references_;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API View::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API View::attached(void* parent, FIDString type)
{
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || attached_)
        return kResultFalse;
    // The engine embeds its editor into the host's X11 window, whose id comes as the pointer's value.
    if (plugin_->dispatch(effEditOpen, 0, 0, parent) == 0)
        return kResultFalse;
    attached_ = true;
    if (frame_ != nullptr)
    {
        Linux::IRunLoop* runLoop = nullptr;
        if (frame_->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) == kResultOk &&
            runLoop != nullptr)
        {
            // queryInterface already handed over a reference, so owned takes it without adding
            // another.
            runLoop_ = owned(runLoop);
            runLoop_->registerTimer(this, kIdleMilliseconds);
        }
    }
    return kResultOk;
}

tresult PLUGIN_API View::removed()
{
    // Stopped before the editor closes, so no idle follows effEditClose. A second call finds
    // attached_ false and runLoop_ empty and does nothing.
    stopTimer();
    if (attached_)
    {
        attached_ = false;
        plugin_->dispatch(effEditClose);
    }
    return kResultOk;
}

void View::stopTimer()
{
    if (runLoop_)
    {
        runLoop_->unregisterTimer(this);
        runLoop_ = nullptr;
    }
}

void PLUGIN_API View::onTimer()
{
    if (attached_)
        plugin_->dispatch(effEditIdle);
    plugin_->deliverQueuedEdits();
}

tresult PLUGIN_API View::onWheel(float)
{
    return kResultFalse;
}

tresult PLUGIN_API View::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    // The character goes as the index, the key code as the value and the modifiers as the float; a
    // non-zero answer from the engine becomes kResultTrue.
    return plugin_->dispatch(effEditKeyDown, key, keyCode, nullptr, static_cast<float>(modifiers)) != 0
               ? kResultTrue
               : kResultFalse;
}

tresult PLUGIN_API View::onKeyUp(char16, int16, int16)
{
    return kResultFalse;
}

tresult PLUGIN_API View::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    ERect* rect = nullptr;
    if (plugin_->dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return kResultFalse;
    size->top = rect->top;
    size->left = rect->left;
    size->bottom = rect->bottom;
    size->right = rect->right;
    return kResultOk;
}

tresult PLUGIN_API View::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    // Arriving inside resizeView, this call is the host's acceptance, which requestResize reads
    // once resizeView returns.
    if (resizing_)
        sizeAcknowledged_ = true;
    // The host resized its window (on its own, or as the engine asked): the editor is laid out anew in it.
    if (attached_)
    {
        protocol::EditorSize size{newSize->getWidth(), newSize->getHeight()};
        plugin_->dispatch(effVendorSpecific, protocol::kEditorHostSize, 0, &size);
    }
    return kResultOk;
}

tresult PLUGIN_API View::onFocus(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API View::setFrame(IPlugFrame* frame)
{
    frame_ = frame;
    return kResultOk;
}

tresult PLUGIN_API View::canResize()
{
    return kResultTrue;
}

tresult PLUGIN_API View::checkSizeConstraint(ViewRect* rect)
{
    if (rect == nullptr)
        return kInvalidArgument;
    protocol::EditorSize smallest{0, 0};
    if (plugin_->dispatch(effVendorSpecific, protocol::kEditorMinimumSize, 0, &smallest) == 0)
        return kResultTrue; // the editor was never opened: any size will do until it is
    // The left and top edges stay and the others move: with a smallest width of 600, a rect from
    // 10 to 310 becomes 10 to 610.
    if (rect->getWidth() < smallest.width)
        rect->right = rect->left + smallest.width;
    if (rect->getHeight() < smallest.height)
        rect->bottom = rect->top + smallest.height;
    return kResultTrue;
}

tresult PLUGIN_API View::setContentScaleFactor(ScaleFactor factor)
{
    if (plugin_->dispatch(effVendorSpecific, protocol::kHostScale, 0, nullptr, factor) == 0)
        return kResultFalse;
    // The editor's size in pixels changed with the scale: the host's window follows.
    ViewRect size{};
    if (attached_ && getSize(&size) == kResultOk)
        requestResize(size.getWidth(), size.getHeight());
    return kResultTrue;
}

int View::requestResize(int width, int height)
{
    if (frame_ == nullptr)
        return 0;
    ViewRect rect(0, 0, width, height);
    resizing_ = true;
    frame_->resizeView(this, &rect);
    resizing_ = false;
    // The answer is whether onSize came during resizeView, not what resizeView returned; a host
    // that calls onSize later gives 0. The flag is then cleared for the next request.
    const bool acknowledged = sizeAcknowledged_;
    sizeAcknowledged_ = false;
    return acknowledged ? 1 : 0;
}

} // namespace Steinberg::Vst
