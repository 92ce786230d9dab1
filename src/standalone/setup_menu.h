#pragma once

#include "standalone/audio_midi_setup.h"
#include "standalone/multi_selection_list.h"
#include "standalone/setup_menu_style.h"
#include "standalone/setup_notice.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The content of the "Setup" dialog: a fixed 280 × 490 form for the audio device type, output device, output
    stereo pair, sample rate and buffer size, the MIDI input switches, the driver's own panel ("Edit", shown only
    when the device has one) and "Close". It shows what the set-up holds and refreshes on each of its change
    messages; every choice goes through the set-up to the device manager and comes back as such a message.
    While no sound can play (nothing chosen yet, the saved device missing, a family without outputs) the form
    is taller and says why at its top; the line goes, and the form shrinks, once a device plays. */
class SetupMenu : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ComboBox::Listener,
                  public juce::Button::Listener,
                  public MultiSelectionList::Listener
{
public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 490;

    explicit SetupMenu(AudioMidiSetup& setup);
    ~SetupMenu() override;

    /** The form's height: the fixed form and, while it shows one, the notice at its top. */
    int getPreferredHeight() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void selectionChanged(MultiSelectionList& list) override;
    void buttonClicked(juce::Button* button) override;

private:
    void refresh();
    /** Shows the text at the top (none when empty) and sizes the form to it. */
    void showNotice(const juce::String& text);
    /** The height the notice takes above the form's first row, its margins included; 0 without one. */
    int getNoticeSpace() const;
    void addLabel(juce::Label& label, const juce::String& text);
    void addComboBox(juce::ComboBox& box);
    void addList(MultiSelectionList& list);
    void applyOutputPairSelection();

    AudioMidiSetup* setup;
    SetupMenuStyle style;
    SetupNotice notice;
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
