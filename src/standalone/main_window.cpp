#include "standalone/main_window.h"

#include "standalone/key_repeat.h"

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
    setResizable(false, false);
    // Not shown yet: the engine's editor needs the window's native handle to open in.
    addToDesktop();

    content->startEngine();

    centreWithSize(getWidth(), getHeight());
    setVisible(true);
    content->repaint(content->getLocalBounds());
    editorFocus = std::make_unique<orx::EmbeddedEditorFocus>(*this);

    // Nothing chosen yet (a first start, or a saved family without its output): the user chooses first.
    if (content->getAudioMidiSetup().isChoiceMissing())
        content->showAudioMidiSetup();
}

AudioAppExampleApplication::MainWindow::~MainWindow()
{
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
