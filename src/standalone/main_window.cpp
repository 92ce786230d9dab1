#include "standalone/main_window.h"

#include "lua_host/gui/component/lua_component.h"
#include "standalone/key_repeat.h"
#include "standalone/window_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kFrameKnownMilliseconds = 500;

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

/** The screens as the desktop gives them, the primary first. */
std::vector<orx::ScreenArea> screenAreas()
{
    std::vector<orx::ScreenArea> screens;
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* primary = displays.getPrimaryDisplay())
        screens.push_back({primary->userArea, primary->scale});
    for (const auto& display : displays.displays)
        if (!display.isMain)
            screens.push_back({display.userArea, display.scale});
    return screens;
}

} // namespace

AudioAppExampleApplication::MainWindow::MainWindow(const juce::String& name, const ContentFactory& makeContent)
    : juce::DocumentWindow(name, juce::Colours::black,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
{
    // On the desktop only once these are set: the framework shows a window on the desktop at each change of them,
    // and a start would show an empty square in the screen's corner until the engine is up.
    setUsingNativeTitleBar(true);
    // A key held down stays down until its release: the computer keyboard's notes must not stop at each repeat.
    orx::reportKeyRepeatsAsPressesOnly();
    content = makeContent();
    setContentNonOwned(content.get(), true);
    setResizable(true, false);
    // Not shown yet: the engine's editor needs the window's native handle to open in.
    addToDesktop();

    content->startEngine();
    content->onEditorSizeRequest = [this](int width, int height) { askForEditorSize(width, height); };

    placeAtStart();
    setVisible(true);
    // A window manager frames the window a moment after it shows; the limits count the frame once it is known.
    juce::Timer::callAfterDelay(kFrameKnownMilliseconds, [self = SafePointer<MainWindow>(this)] {
        if (self != nullptr)
            self->updateSizeLimits();
    });
    content->repaint(content->getLocalBounds());
    editorFocus = std::make_unique<orx::EmbeddedEditorFocus>(*this);

    // Nothing chosen yet (a first start, or a saved family without its output): the user chooses first.
    if (content->getAudioMidiSetup().isChoiceMissing())
        content->showAudioMidiSetup();
}

AudioAppExampleApplication::MainWindow::~MainWindow()
{
    rememberWindow();
    content->onEditorSizeRequest = nullptr;
    editorFocus.reset();
    clearContentComponent();
    content.reset();
}

void AudioAppExampleApplication::MainWindow::focusGained(FocusChangeType)
{
    if (editorFocus != nullptr)
        editorFocus->windowGainedFocus();
}

void AudioAppExampleApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void AudioAppExampleApplication::MainWindow::resized()
{
    juce::DocumentWindow::resized();
    fitEditorToContent();
    // The window manager's limits are the framework's reckoning of the frame, which can fall short by a few
    // pixels at a fractional desktop scale: a window left smaller than the smallest editor grows back to it.
    const juce::Point<int> smallest = orx::smallestWindow(getZoom());
    if (content != nullptr && (content->getWidth() < smallest.x || content->getHeight() < smallest.y))
        juce::MessageManager::callAsync([self = SafePointer<MainWindow>(this), smallest] {
            if (self != nullptr && self->content != nullptr)
                self->content->setSize(std::max(self->content->getWidth(), smallest.x),
                                       std::max(self->content->getHeight(), smallest.y));
        });
}

double AudioAppExampleApplication::MainWindow::getZoom() const
{
    const orx::LuaComponent* editor = editorComponent();
    return editor != nullptr ? editor->GetScaleFactor() : 1.0;
}

orx::LuaComponent* AudioAppExampleApplication::MainWindow::editorComponent() const
{
    if (content == nullptr || content->getEffect() == nullptr)
        return nullptr;
    // The editor is a window of its own inside this one, in this process: a top-level component of the desktop
    // holds it. Asked through the framework, not the X server, which places the editor's window a moment later.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* wrapper = desktop.getComponent(i); wrapper != this)
            for (juce::Component* child : wrapper->getChildren())
                if (auto* editor = dynamic_cast<orx::LuaComponent*>(child))
                    return editor;
    return nullptr;
}

void AudioAppExampleApplication::MainWindow::placeAtStart()
{
    const std::vector<orx::ScreenArea> screens = screenAreas();
    const orx::StartWindow start = orx::placeAtStart(orx::readStoredWindow(orx::getWindowSettingsFile()), screens);
    if (orx::LuaComponent* editor = editorComponent())
        editor->SetScaleFactor(static_cast<float>(start.zoom));
    updateSizeLimits();
    content->setSize(start.bounds.getWidth(), start.bounds.getHeight() + content->getStatusBarHeight());
    fitEditorToContent();
    setTopLeftPosition(start.bounds.getPosition());
}

void AudioAppExampleApplication::MainWindow::fitEditorToContent()
{
    orx::LuaComponent* editor = fitting ? nullptr : editorComponent();
    if (editor == nullptr)
        return;
    const juce::ScopedValueSetter<bool> inFit(fitting, true);
    const double zoom = editor->GetScaleFactor();
    const int width = std::max(orx::kEditorMinimumWidth, rounded(content->getWidth() / zoom));
    const int height =
        std::max(orx::kEditorMinimumHeight, rounded((content->getHeight() - content->getStatusBarHeight()) / zoom));
    if (width != editor->getWidth() || height != editor->getHeight())
        editor->setSize(width, height);
    updateSizeLimits();
}

void AudioAppExampleApplication::MainWindow::askForEditorSize(int width, int height)
{
    // The zoom came with the request: the window is kept at least as large as the smallest editor at it, and no
    // larger than the screen's user area below its frame.
    updateSizeLimits();
    int allowedWidth = width;
    int allowedHeight = height;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
    {
        const juce::Rectangle<int> room = orx::roomFor({display->userArea, display->scale});
        allowedWidth = std::min(width, room.getWidth());
        allowedHeight = std::min(height, room.getHeight());
    }
    content->setSize(allowedWidth, allowedHeight + content->getStatusBarHeight());
    fitEditorToContent();
    // Grown, the window may reach past the screen's edge: it moves back inside.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
    {
        const juce::Rectangle<int> area = display->userArea;
        const juce::Rectangle<int> bounds = getBounds();
        setTopLeftPosition(std::clamp(bounds.getX(), area.getX(), std::max(area.getX(), area.getRight() - bounds.getWidth())),
                           std::clamp(bounds.getY(), area.getY(), std::max(area.getY(), area.getBottom() - bounds.getHeight())));
    }
}

void AudioAppExampleApplication::MainWindow::updateSizeLimits()
{
    const juce::Point<int> smallest = orx::smallestWindow(getZoom());
    const int statusBar = content != nullptr ? content->getStatusBarHeight() : 0;
    // The framework takes the limits for the window with its frame and gives the window manager the limits of its
    // inside without it: the frame (in the screen's pixels) is added back.
    juce::BorderSize<int> frame = getContentComponentBorder();
    if (const juce::ComponentPeer* peer = getPeer())
    {
        const double scale = peer->getPlatformScaleFactor() * juce::Desktop::getInstance().getGlobalScaleFactor();
        const auto known = peer->getFrameSizeIfPresent();
        const juce::BorderSize<int> native = known ? *known : juce::BorderSize<int>();
        frame = {frame.getTop() + static_cast<int>(std::ceil(native.getTop() / scale)),
                 frame.getLeft() + static_cast<int>(std::ceil(native.getLeft() / scale)),
                 frame.getBottom() + static_cast<int>(std::ceil(native.getBottom() / scale)),
                 frame.getRight() + static_cast<int>(std::ceil(native.getRight() / scale))};
    }
    setResizeLimits(smallest.x + frame.getLeftAndRight(), smallest.y + statusBar + frame.getTopAndBottom(), 1 << 15,
                    1 << 15);
}

void AudioAppExampleApplication::MainWindow::rememberWindow() const
{
    if (editorComponent() == nullptr || isMinimised())
        return;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        return;
    const double scale = display->scale;
    const juce::Rectangle<int> inside = content->getScreenBounds();
    orx::StoredWindow stored;
    stored.x = rounded(inside.getX() * scale);
    stored.y = rounded(inside.getY() * scale);
    stored.width = rounded(inside.getWidth() * scale);
    stored.height = rounded((inside.getHeight() - content->getStatusBarHeight()) * scale);
    stored.zoom = getZoom();
    stored.screenWidth = rounded(display->userArea.getWidth() * scale);
    stored.screenHeight = rounded(display->userArea.getHeight() * scale);
    orx::writeFileAtomically(orx::getWindowSettingsFile(), orx::formatStoredWindow(stored));
}
