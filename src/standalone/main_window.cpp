#include "standalone/main_window.h"

AudioAppExampleApplication::MainWindow::MainWindow(const juce::String& name, const ContentFactory& makeContent)
    : juce::DocumentWindow(name, juce::Colours::black,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(true);
    content = makeContent();
    setContentNonOwned(content.get(), true);
    setResizable(false, false);

    content->startEngine();

    centreWithSize(getWidth(), getHeight());
    setVisible(true);
    content->repaint(content->getLocalBounds());

    if (!content->getAudioMidiSetup().isSettingsLoaded())
        content->showAudioMidiSetup();
}

AudioAppExampleApplication::MainWindow::~MainWindow()
{
    clearContentComponent();
    content.reset();
}

void AudioAppExampleApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}
