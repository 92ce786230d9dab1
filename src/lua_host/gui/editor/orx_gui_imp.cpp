// The editor window host: building the editor inside the host's window, moving it out and back, host keys.

#include "lua_host/gui/editor/orx_gui_imp.h"

#include <algorithm>

#include "lua_host/gui/component/lua_component.h"
#include "lua_host/gui/dialogs/lua_dialog_window.h"
#include "lua_host/gui/editor/gui_reference_count.h"
#include "lua_host/gui/editor/host_key_table.h"

namespace
{

constexpr const char* kEditorStartChunk = "require 'app'";
constexpr int kMinimumWindowOffset = 20;

} // namespace

OrxGUIImp::OrxGUIImp(const std::string& supportScriptPath, const orx::HostText& hostText, lua_State* L,
                     orx::MutexHandle lock, int width, int height, float scale, unsigned keyFlag, void* parentWindow)
    : luaState_(L), luaLock_(lock)
{
    wrapper_ = std::make_unique<ScalableWrapperComponent>();
    editorComponent_ = std::make_unique<orx::LuaComponent>(supportScriptPath.c_str(), &hostText, kEditorStartChunk,
                                                           width, height, scale, L, false, lock);
    editorComponent_->SetRepaintObserver(this);
    editorComponent_->setOpaque(true);
    editorComponent_->setVisible(true);
    wrapper_->addChildComponent(*editorComponent_, -1);

    // The scripts may have chosen their own size and scale while the component was made.
    const auto scaled = ScalableWrapperComponent::ScaledBounds(
        editorComponent_->GetLogicalWidth(), editorComponent_->GetLogicalHeight(), editorComponent_->GetScaleFactor());
    {
        const juce::ScopedValueSetter<bool> following(wrapper_->followingComponent_, true);
        wrapper_->setSize(scaled.getWidth(), scaled.getHeight());
    }
    wrapper_->setOpaque(true);
    wrapper_->setVisible(false);

    // Resizable: a fixed window publishes its size as both least and largest in its size hints, and hosts that
    // read them (an LV2 host's X11 embedding) would then never let the user resize the editor.
    embeddedStyleFlags_ = juce::ComponentPeer::windowIsResizable |
                          ((keyFlag & 1u) != 0 ? 0 : juce::ComponentPeer::windowIgnoresKeyPresses);
    if (parentWindow != nullptr)
        wrapper_->addToDesktop(embeddedStyleFlags_, parentWindow);
    else
        PlaceAsOwnWindow(width, height);
    wrapper_->setVisible(true);
    PaintFirstFrameNow();
    if (parentWindow != nullptr)
        wrapper_->PublishSmallestSize(); // after the first paint, which writes the window's size hints afresh
}

void OrxGUIImp::PaintFirstFrameNow()
{
    // The framework's first paint of a new window puts the window back to the size it last gave it: a host that
    // resized the window before that paint would lose its size. Painting now, before the host has the window,
    // leaves nothing to put back.
    if (auto* peer = wrapper_->getPeer())
    {
        wrapper_->repaint();
        peer->performAnyPendingRepaintsNow();
    }
}

OrxGUIImp::~OrxGUIImp()
{
    wrapper_->removeChildComponent(editorComponent_.get());
    editorComponent_.reset();
    wrapper_.reset();
}

void OrxGUIImp::RepaintRegion(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void OrxGUIImp::PlaceAsOwnWindow(int width, int height)
{
    wrapper_->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton |
                           juce::ComponentPeer::windowAppearsOnTaskbar);
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(editorComponent_->getScreenBounds().getCentre());
    if (display == nullptr)
        return;
    const auto area = display->userArea;
    wrapper_->setTopLeftPosition(std::max((area.getWidth() - width) / 2, kMinimumWindowOffset),
                                 std::max((area.getHeight() - height) / 2, kMinimumWindowOffset));
}

void OrxGUIImp::Detach(OrxGUIImp* host)
{
    if (host == nullptr)
        return;
    if (host->editorComponent_ != nullptr)
        host->editorComponent_->CloseModalWindows();
    // The scripts' modal windows go now, while the state they call back is surely there.
    orx::LuaDialogWindow::DeleteAllModal();
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();
    // The host may destroy its window after the close: the editor's window must not be inside it then.
    host->wrapper_->setVisible(false);
    host->wrapper_->removeFromDesktop();
}

void OrxGUIImp::Attach(OrxGUIImp* host, void* parentWindow)
{
    if (host == nullptr)
        return;
    host->wrapper_->addToDesktop(host->embeddedStyleFlags_, parentWindow);
    host->wrapper_->setVisible(true);
    host->PaintFirstFrameNow();
    host->wrapper_->PublishSmallestSize(); // the new window has none, and the first paint wrote its hints afresh
}

void OrxGUIImp::ResetPosition(OrxGUIImp* host)
{
    if (host == nullptr || host->wrapper_ == nullptr || host->editorComponent_ == nullptr)
        return;
    host->wrapper_->setTopLeftPosition(0, 0);
}

int OrxGUIImp::ForwardHostKey(OrxGUIImp* host, const HostKeyRecord& key)
{
    if (host == nullptr || host->editorComponent_ == nullptr)
        return 0;
    auto* peer = host->wrapper_->getPeer();
    if (peer == nullptr)
        return 0;
    const juce::KeyPress press(orx::JuceKeyCodeForHostVirtualKey(key.virtualKey),
                               juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                               static_cast<juce::juce_wchar>(key.character));
    // Keys go to the focused component inside the editor, else to the editor component itself: the wrapper
    // around it has no use for keys.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* editor = host->editorComponent_.get();
    if (focused != nullptr && (focused == editor || editor->isParentOf(focused)))
        return peer->handleKeyPress(press) ? 1 : 0;
    return editor->keyPressed(press) ? 1 : 0;
}
