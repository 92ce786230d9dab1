#include "lua_host/gui/dialogs/lua_dialog_window.h"

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/dialogs/dialog_look.h"

namespace orx
{
namespace
{
constexpr int kReleaseCheckMilliseconds = 15;
constexpr juce::uint32 kReleaseWaitMilliseconds = 1000;

/** The screen's pixels to one unit of the component: the desktop's scale, the window's own and any transforms. */
float ScreenPixelsPerUnit(const juce::Component& component)
{
    float scale = juce::Component::getApproximateScaleFactorForComponent(&component) *
                  juce::Desktop::getInstance().getGlobalScaleFactor();
    if (auto* peer = component.getPeer())
        scale *= static_cast<float>(peer->getPlatformScaleFactor());
    return scale;
}
} // namespace

void DeleteLuaComponentWhenFree(LuaComponent* component)
{
    if (component == nullptr)
        return;
    if (!component->IsInEvent())
    {
        delete component;
        return;
    }
    const void* address = component;
    juce::MessageManager::callAsync([address] {
        // A nested loop inside the component's event may still be running: try again once it has unwound.
        if (LuaComponent::IsLiveComponent(address))
            DeleteLuaComponentWhenFree(static_cast<LuaComponent*>(const_cast<void*>(address)));
    });
}

LuaDialogWindow::LuaDialogWindow(const juce::String& title, std::unique_ptr<LuaComponentModalState> modalState)
    : juce::DialogWindow(title, DialogBodyColour(), false, false), modalState_(std::move(modalState))
{
}

LuaDialogWindow::~LuaDialogWindow()
{
    juce::PopupMenu::dismissAllActiveMenus();
    FireResult(-1);
    if (auto* content = content_)
    {
        ReleaseLuaContent();
        DeleteLuaComponentWhenFree(content);
    }
}

void LuaDialogWindow::SetLuaContent(LuaComponent* content)
{
    ReleaseLuaContent();
    content_ = content;
    if (content_ == nullptr)
        return;
    content_->addComponentListener(this);
    setContentNonOwned(content_, true);
}

void LuaDialogWindow::ReleaseLuaContent()
{
    if (content_ == nullptr)
        return;
    content_->removeComponentListener(this);
    if (getContentComponent() == content_)
        clearContentComponent();
    content_ = nullptr;
}

void LuaDialogWindow::FireResult(int result)
{
    if (modalState_ != nullptr)
        modalState_->modalStateFinished(result);
}

void LuaDialogWindow::DeleteAfterTheRelease(int result, LuaComponent* closed)
{
    // What the content shows now, taken before the scripts hear the end and stop painting it as theirs, at the
    // screen's pixels: at one image pixel per unit it would show blurred on a scaled desktop.
    auto still = std::make_unique<juce::ImageComponent>();
    if (content_ != nullptr)
    {
        still->setImage(content_->createComponentSnapshot(content_->getLocalBounds(), true,
                                                          ScreenPixelsPerUnit(*content_)));
        still->setSize(content_->getWidth(), content_->getHeight());
    }
    still->setInterceptsMouseClicks(false, false);
    FireResult(result);
    if (auto* content = content_)
    {
        ReleaseLuaContent();
        // The closed component is the caller's to delete; a content around it goes as with the window.
        if (content != closed)
            DeleteLuaComponentWhenFree(content);
    }
    setContentOwned(still.release(), false);
    releaseWaitStart_ = juce::Time::getMillisecondCounter();
    startTimer(kReleaseCheckMilliseconds);
}

void LuaDialogWindow::timerCallback()
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() &&
        juce::Time::getMillisecondCounter() - releaseWaitStart_ < kReleaseWaitMilliseconds)
        return;
    stopTimer();
    delete this;
}

void LuaDialogWindow::closeButtonPressed()
{
    FireResult(-1);
    DeleteContentSoon();
    // The framework deletes the window once it has left its modal state; this object may be gone after the call.
    exitModalState(-1);
}

void LuaDialogWindow::DeleteContentSoon()
{
    auto* content = content_;
    ReleaseLuaContent();
    if (content == nullptr)
        return;
    const void* address = content;
    juce::MessageManager::callAsync([address] {
        if (LuaComponent::IsLiveComponent(address))
            DeleteLuaComponentWhenFree(static_cast<LuaComponent*>(const_cast<void*>(address)));
    });
}

void LuaDialogWindow::focusGained(FocusChangeType)
{
    if (content_ != nullptr && content_->isShowing())
        content_->grabKeyboardFocus();
}

void LuaDialogWindow::componentBeingDeleted(juce::Component& component)
{
    if (&component != content_)
        return;
    // The content's state may close soon after its last component: the scripts hear the end now or never.
    FireResult(-1);
    if (modalState_ != nullptr)
        modalState_->Forget();
    content_->removeComponentListener(this);
    content_ = nullptr;
}

void LuaDialogWindow::DeleteAllModal()
{
    auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return;
    juce::Array<juce::Component::SafePointer<LuaDialogWindow>> windows;
    for (int index = 0; index < manager->getNumModalComponents(); ++index)
        if (auto* window = dynamic_cast<LuaDialogWindow*>(manager->getModalComponent(index)))
            windows.add(window);
    for (auto& window : windows)
        window.deleteAndZero();
}

LuaDialogWindow* LuaDialogWindow::Enclosing(juce::Component& component)
{
    return component.findParentComponentOfClass<LuaDialogWindow>();
}

} // namespace orx
