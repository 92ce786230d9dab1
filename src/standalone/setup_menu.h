#pragma once

#include "standalone/audio_midi_setup.h"
#include "standalone/multi_selection_list.h"
#include "standalone/setup_menu_style.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The content of the "Setup" dialog: a fixed 280 × 490 form for the audio device type, output device, output
    stereo pair, sample rate and buffer size, the MIDI input switches, the driver's own panel ("Edit", shown only
    when the device has one) and "Close". It shows what the set-up holds and refreshes on each of its change
    messages; every choice goes through the set-up to the device manager and comes back as such a message.
    When the saved device could not be opened at start, the form is taller by kProblemHeight and says why at its
    top, for as long as it is open. */
class SetupMenu : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ComboBox::Listener,
                  public juce::Button::Listener,
                  public MultiSelectionList::Listener
{
public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 490;
    static constexpr int kProblemHeight = 64;

    explicit SetupMenu(AudioMidiSetup& setup);
    ~SetupMenu() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void selectionChanged(MultiSelectionList& list) override;
    void buttonClicked(juce::Button* button) override;

private:
    void refresh();
    void addLabel(juce::Label& label, const juce::String& text);
    void addComboBox(juce::ComboBox& box);
    void addList(MultiSelectionList& list);
    void applyOutputPairSelection();

    AudioMidiSetup* setup;
    SetupMenuStyle style;
    juce::Label problemLabel;
    juce::Label deviceTypeLabel;
    juce::ComboBox deviceTypeBox;
    juce::Label outputDeviceLabel;
    juce::ComboBox outputDeviceBox;
    juce::Label outputChannelsLabel;
    MultiSelectionList outputChannelsList;
    juce::Label sampleRateLabel;
    juce::ComboBox sampleRateBox;
    juce::Label bufferSizeLabel;
    juce::ComboBox bufferSizeBox;
    juce::Label midiInputsLabel;
    MultiSelectionList midiInputsList;
    juce::TextButton editButton;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SetupMenu)
};

} // namespace orx
