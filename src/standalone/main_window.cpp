#include "standalone/main_window.h"

#include "lua_host/gui/component/lua_component.h"
#include "standalone/key_repeat.h"
#include "standalone/window_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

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
    // The editor is a window of its own inside this one, in this process: its top-level component holds it.
    juce::Component* wrapper = orx::findEmbeddedEditor(const_cast<MainWindow&>(*this));
    if (wrapper == nullptr)
        return nullptr;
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
        const int top = static_cast<int>(std::ceil(orx::kFrameTop / display->scale));
        const int side = static_cast<int>(std::ceil(orx::kFrameSide / display->scale));
        allowedWidth = std::min(width, display->userArea.getWidth() - 2 * side);
        allowedHeight = std::min(height, display->userArea.getHeight() - top - side);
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
    const juce::BorderSize<int> border = getContentComponentBorder();
    setResizeLimits(smallest.x + border.getLeftAndRight(), smallest.y + statusBar + border.getTopAndBottom(),
                    1 << 15, 1 << 15);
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
