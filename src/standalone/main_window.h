#pragma once

#include "standalone/application.h"
#include "standalone/embedded_editor.h"
#include "standalone/main_content_component.h"

#include <functional>
#include <memory>
#include <vector>

namespace orx
{
class LuaComponent;
}

/** The program's only window: native title bar, minimise and close buttons, resizable. The engine's editor fills
    it: a size the user gives the window is the editor's size at its zoom (never below the editor's smallest), and
    a zoom chosen in the editor asks for a window of the new size, as much of it as the screen holds. It opens inside
    the screen (window_placement.h) and remembers its place, size and zoom for the next start (window_settings.h).
    The keyboard focus it is given goes on to that editor. */
class AudioAppExampleApplication::MainWindow : public juce::DocumentWindow
{
public:
    using ContentFactory = std::function<std::unique_ptr<MainContentComponent>()>;

    /** Builds the content, starts the engine inside it, centres and shows the window, and opens the set-up dialog
        when no usable settings file was found. `makeContent` makes the content: the program's own, or a test's.
        Throws what startEngine throws. */
    MainWindow(const juce::String& name, const ContentFactory& makeContent);
    /** Remembers the window for the next start. */
    ~MainWindow() override;

    void closeButtonPressed() override;
    /** The window's focus goes on to the engine's editor inside it. */
    void focusGained(FocusChangeType cause) override;
    void broughtToFront() override;
    void moved() override;
    void resized() override;

    MainContentComponent& getContent() noexcept { return *content; }

    /** The editor's zoom now (1 until the engine's editor is there). */
    double getZoom() const;

private:
    /** The engine's editor component inside the window; null before it opens. */
    orx::LuaComponent* editorComponent() const;
    void placeAtStart();
    /** Gives the editor the window's size at its zoom. */
    void fitEditorToContent();
    /** The window manager's frame around the window's inside, in the program's coordinates (with the window's own
        border); the window's own border alone while no frame is known. */
    juce::BorderSize<int> frameSize();
    /** The room left for a frame before one is known. */
    juce::BorderSize<int> estimatedFrame() const;
    /** Takes a frame the window manager gave or changed: the limits count it, and a first one is kept on screen. */
    void noticeFrame();
    /** The editor asks for a window of that size: as much of it as the screen's user area holds. */
    void askForEditorSize(int width, int height);
    /** True while the window's inside is smaller than the smallest editor at its zoom. */
    bool isSmallerThanEditor() const;
    /** The smallest size the user may give the window: the smallest editor at its zoom. */
    void updateSizeLimits();
    void rememberWindow() const;

    std::unique_ptr<MainContentComponent> content;
    bool fitting = false;
    /** The sizes of the window's inside so far (the latest last, a bounded number). */
    std::vector<juce::Point<int>> sizesHad;
    /** The frame last counted in the limits. */
    juce::BorderSize<int> knownFrame;
    std::unique_ptr<orx::EmbeddedEditorFocus> editorFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
