#pragma once

#include "standalone/application.h"
#include "standalone/embedded_editor.h"
#include "standalone/main_content_component.h"

#include <functional>
#include <memory>

/** The program's only window: native title bar, minimise and close buttons, never resized by the user; it
    follows the size of its content, which the engine's editor decides. The keyboard focus it is given goes on to
    that editor. */
class AudioAppExampleApplication::MainWindow : public juce::DocumentWindow
{
public:
    using ContentFactory = std::function<std::unique_ptr<MainContentComponent>()>;

    /** Builds the content, starts the engine inside it, centres and shows the window, and opens the set-up dialog
        when no usable settings file was found. `makeContent` makes the content: the program's own, or a test's.
        Throws what startEngine throws. */
    MainWindow(const juce::String& name, const ContentFactory& makeContent);
    ~MainWindow() override;

    void closeButtonPressed() override;
    /** The window's focus goes on to the engine's editor inside it. */
    void focusGained(FocusChangeType cause) override;

    MainContentComponent& getContent() noexcept { return *content; }

private:
    std::unique_ptr<MainContentComponent> content;
    std::unique_ptr<orx::EmbeddedEditorFocus> editorFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
