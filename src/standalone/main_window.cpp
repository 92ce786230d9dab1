#include "standalone/main_window.h"

#include "lua_host/gui/component/lua_component.h"
#include "standalone/key_repeat.h"
#include "standalone/window_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

/** How many of the window's past sizes are kept to tell a late answer from a user's resize. */
constexpr std::size_t kSizesRemembered = 32;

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

void AudioAppExampleApplication::MainWindow::broughtToFront()
{
    juce::DocumentWindow::broughtToFront();
    // The framework finds the component under the mouse among its desktop windows from the front one back: the
    // editor's window, inside this one, stays in front of it, or a wheel over the editor would find this window.
    if (orx::LuaComponent* editor = editorComponent())
        if (juce::Component* wrapper = editor->getParentComponent(); wrapper != nullptr && wrapper->isOnDesktop())
            wrapper->toFront(false);
}

void AudioAppExampleApplication::MainWindow::moved()
{
    juce::DocumentWindow::moved();
    noticeFrame();
}

void AudioAppExampleApplication::MainWindow::resized()
{
    juce::DocumentWindow::resized();
    noticeFrame();
    fitEditorToContent();
    // The window manager's limits are the framework's reckoning of the frame, which can fall short at a
    // fractional desktop scale: a window left smaller than the smallest editor grows back to it. The smallest size
    // is taken when the message runs: the zoom may have changed in between. A size the window had before is no
    // user's: it is the window manager answering an earlier request late (the start's own placement is still on
    // its way), or one that keeps the window smaller (a tiling one) answering again: neither is fought; the
    // editor is then shown cut off at its right and bottom.
    if (content == nullptr)
        return;
    const juce::Point<int> size(content->getWidth(), content->getHeight());
    const bool hadSize = std::find(sizesHad.begin(), sizesHad.end(), size) != sizesHad.end();
    if (!hadSize)
    {
        sizesHad.push_back(size);
        if (sizesHad.size() > kSizesRemembered)
            sizesHad.erase(sizesHad.begin());
    }
    if (!hadSize && editorComponent() != nullptr && isSmallerThanEditor())
        juce::MessageManager::callAsync([self = SafePointer<MainWindow>(this)] {
            if (self == nullptr || self->editorComponent() == nullptr || !self->isSmallerThanEditor())
                return;
            const juce::Point<int> smallest = orx::smallestWindow(self->getZoom());
            const int statusBar = self->content->getStatusBarHeight();
            self->content->setSize(std::max(self->content->getWidth(), smallest.x),
                                   std::max(self->content->getHeight(), smallest.y + statusBar));
        });
}

juce::BorderSize<int> AudioAppExampleApplication::MainWindow::estimatedFrame() const
{
    // Before a window manager has told its frame: the room the start leaves for one.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    const double scale = display != nullptr ? display->scale : 1.0;
    const int top = static_cast<int>(std::ceil(orx::kFrameTop / scale));
    const int side = static_cast<int>(std::ceil(orx::kFrameSide / scale));
    return {top, side, top, side};
}

bool AudioAppExampleApplication::MainWindow::isSmallerThanEditor() const
{
    const juce::Point<int> smallest = orx::smallestWindow(getZoom());
    return content != nullptr &&
           (content->getWidth() < smallest.x || content->getHeight() - content->getStatusBarHeight() < smallest.y);
}

double AudioAppExampleApplication::MainWindow::getZoom() const
{
    const orx::LuaComponent* editor = editorComponent();
    // The editor keeps its scale as a float: taken back to the step it stands for.
    return editor != nullptr ? orx::nearestZoomStep(editor->GetScaleFactor()) : 1.0;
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

juce::BorderSize<int> AudioAppExampleApplication::MainWindow::frameSize()
{
    const juce::BorderSize<int> own = getContentComponentBorder();
    const juce::ComponentPeer* peer = getPeer();
    const juce::ComponentPeer::OptionalBorderSize native =
        peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    if (!native)
        return own;
    // The framework keeps the frame in the platform's pixels; the program's coordinates carry its own scale too.
    const double scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto inProgram = [scale](int side) { return static_cast<int>(std::ceil(side / scale)); };
    return {own.getTop() + inProgram((*native).getTop()), own.getLeft() + inProgram((*native).getLeft()),
            own.getBottom() + inProgram((*native).getBottom()), own.getRight() + inProgram((*native).getRight())};
}

void AudioAppExampleApplication::MainWindow::noticeFrame()
{
    // A window manager frames the window a moment after it shows, and may change its frame later: the limits
    // count the frame, and a frame first known is brought onto the screen where the start's room was too small.
    const juce::BorderSize<int> frame = frameSize();
    if (frame == knownFrame)
        return;
    const bool first = knownFrame == juce::BorderSize<int>();
    knownFrame = frame;
    updateSizeLimits();
    if (first && editorComponent() != nullptr)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
            if (const auto inside = orx::keptOnScreen(getBounds(), frame, display->userArea); inside != getBounds())
                setBounds(inside);
}

void AudioAppExampleApplication::MainWindow::askForEditorSize(int width, int height)
{
    // The zoom came with the request. The window takes as much of the asked size as the screen's user area holds
    // with the frame around it, and moves back inside that area where it grew past its edge. A zoom whose smallest
    // editor the area cannot hold is lowered to one it can: the scripts show the zoom the editor has.
    const juce::BorderSize<int> frame = knownFrame != juce::BorderSize<int>() ? knownFrame : estimatedFrame();
    juce::Rectangle<int> inside = getBounds().withSize(width, height + content->getStatusBarHeight());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
    {
        const juce::Rectangle<int> room = frame.subtractedFrom(display->userArea);
        orx::LuaComponent* editor = editorComponent();
        const double zoom = getZoom();
        const double fitting =
            orx::largestZoomThatFits(zoom, {room.getWidth(), room.getHeight() - content->getStatusBarHeight()});
        if (editor != nullptr && fitting < zoom)
        {
            editor->SetScaleFactor(static_cast<float>(fitting));
            inside.setSize(rounded(width * fitting / zoom),
                           rounded(height * fitting / zoom) + content->getStatusBarHeight());
        }
        inside = orx::keptOnScreen(inside, frame, display->userArea);
    }
    updateSizeLimits();
    setBounds(getContentComponentBorder().addedTo(inside));
    fitEditorToContent();
}

void AudioAppExampleApplication::MainWindow::updateSizeLimits()
{
    const juce::Point<int> smallest = orx::smallestWindow(getZoom());
    const int statusBar = content != nullptr ? content->getStatusBarHeight() : 0;
    // The framework takes the limits for the window with its frame and gives the window manager the limits of its
    // inside without it: the frame is added back.
    const juce::BorderSize<int> frame = frameSize();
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
