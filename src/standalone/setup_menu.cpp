/*
 * Builds the set-up form and keeps it in step with AudioMidiSetup, which holds the real state.
 * Data runs in a circle: refresh copies that state into the controls, the listener callbacks hand
 * the user's choices to the set-up, and its change message leads to the next refresh. The combo
 * boxes are filled without notifications, so that showing a state is not taken for a choice. A
 * notice at the top moves all the rows down by the space it needs, so its text has to be in place
 * before the form is sized.
 */
#include "standalone/setup_menu.h"

#include "standalone/setup_fonts.h"

#include <algorithm>
#include <optional>

namespace orx
{
namespace
{

const juce::Colour kPanelBackground(245, 245, 245);
const juce::Colour kLabelText(66, 66, 66);
const juce::Colour kBoxBackground(245, 245, 245);
const juce::Colour kBoxOutline(189, 189, 189);
const juce::Colour kBoxText(33, 33, 33);
const juce::Colour kBoxArrow(97, 97, 97);
const juce::Colour kProblemText(170, 20, 20);

/** Where the notice stands: the width of the form's rows, a margin above it and a gap below. */
constexpr int kNoticeX = 17;
// 17 + 246 = 263, which leaves the same margin of 17 on the right of the 280 wide form.
constexpr int kNoticeWidth = 246;
constexpr int kNoticeTop = 10;
constexpr int kNoticeBottom = 4;

/** Fills the box with `names` (ids 1, 2, ...) and selects the last item equal to `current`, or nothing. */
template <typename Names, typename Text>
void fillBox(juce::ComboBox& box, const Names& names, Text&& textOf, int currentIndex)
{
    box.clear(juce::dontSendNotification);
    int id = 1;
    for (const auto& name : names)
        box.addItem(textOf(name), id++);
    // An id is the index plus one, because a ComboBox uses id 0 for no selection: index 2 selects
    // id 3, and -1 gives 0.
    box.setSelectedId(currentIndex >= 0 ? currentIndex + 1 : 0, juce::dontSendNotification);
}

// The search does not stop at the first match, so the last of equal entries wins: "A" in {"A",
// "B", "A"} gives 2. A value that is not there gives -1, which fillBox takes as no selection.
template <typename Values, typename Value>
int lastIndexOf(const Values& values, const Value& value)
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        if (values[static_cast<std::size_t>(i)] == value)
            found = i;
    return found;
}

// Names can hold characters beyond ASCII, so the bytes are decoded as UTF-8 explicitly.
juce::String utf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

/** The whole text as a number; nothing when it does not read as one. */
std::optional<double> numberIn(const juce::String& text)
{
    const juce::String trimmed = text.trim();
    // The characters are tested first because getDoubleValue returns 0 for text without a number
    // and does not report a failure.
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
        return std::nullopt;
    return trimmed.getDoubleValue();
}

} // namespace

SetupMenu::SetupMenu(AudioMidiSetup& audioMidiSetup) : setup(&audioMidiSetup)
{
    notice.setFont(standaloneFont());
    notice.setColour(juce::Label::textColourId, kProblemText);
    // Added hidden, as the Edit button is below: refresh decides whether each is seen.
    addChildComponent(notice);
    addLabel(deviceTypeLabel, "Audio Device");
    addComboBox(deviceTypeBox);
    addLabel(outputDeviceLabel, "Audio Output");
    addComboBox(outputDeviceBox);
    addLabel(outputChannelsLabel, "Output Channels");
    addList(outputChannelsList);
    addLabel(sampleRateLabel, "Sample Rate");
    addComboBox(sampleRateBox);
    addLabel(bufferSizeLabel, "Buffer Size");
    addComboBox(bufferSizeBox);
    addLabel(midiInputsLabel, "MIDI Inputs");
    addList(midiInputsList);

    editButton.setButtonText("Edit");
    closeButton.setButtonText("Close");
    for (juce::TextButton* button : {&editButton, &closeButton})
    {
        button->setColour(juce::TextButton::buttonColourId, kPanelBackground);
        button->setColour(juce::TextButton::buttonOnColourId, kPanelBackground);
        button->setColour(juce::TextButton::textColourOffId, kBoxText);
        button->setColour(juce::TextButton::textColourOnId, kBoxText);
        button->addListener(this);
    }
    addChildComponent(editButton);
    addAndMakeVisible(closeButton);

    // The controls are all in place by now, since setSize lays them out through resized and
    // refresh fills them. The refresh comes last because it may make the form taller for a notice.
    setup->addChangeListener(this);
    setSize(kWidth, kHeight);
    refresh();
}

SetupMenu::~SetupMenu()
{
    // The set-up must still exist here, as the form holds only a pointer to it. Unregistering
    // keeps later change messages from reaching a destroyed form.
    setup->removeChangeListener(this);
    // Undoes what addComboBox and addList set, so that no control still points to `style`, a
    // member of this form, when the members are destroyed.
    for (juce::ComboBox* box : {&deviceTypeBox, &outputDeviceBox, &sampleRateBox, &bufferSizeBox})
        box->setLookAndFeel(nullptr);
    outputChannelsList.setLookAndFeel(nullptr);
    midiInputsList.setLookAndFeel(nullptr);
}

void SetupMenu::addLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(standaloneFont());
    label.setColour(juce::Label::textColourId, kLabelText);
    addAndMakeVisible(label);
}

void SetupMenu::addComboBox(juce::ComboBox& box)
{
    box.setLookAndFeel(&style);
    box.setColour(juce::ComboBox::backgroundColourId, kBoxBackground);
    box.setColour(juce::ComboBox::outlineColourId, kBoxOutline);
    box.setColour(juce::ComboBox::textColourId, kBoxText);
    box.setColour(juce::ComboBox::arrowColourId, kBoxArrow);
    box.addListener(this);
    addAndMakeVisible(box);
}

void SetupMenu::addList(MultiSelectionList& list)
{
    list.setLookAndFeel(&style);
    list.addListener(this);
    addAndMakeVisible(list);
}

void SetupMenu::paint(juce::Graphics& g)
{
    g.fillAll(kPanelBackground);
}

void SetupMenu::resized()
{
    // All rows are placed relative to the space of the notice. Without one, top is 0 and the
    // notice's height, 0 - 10 - 4, is raised to 0. With a text 30 high, top is 44 and the notice
    // gets its 30 back.
    const int top = getNoticeSpace();
    notice.setBounds(kNoticeX, kNoticeTop, kNoticeWidth, std::max(0, top - kNoticeTop - kNoticeBottom));
    deviceTypeLabel.setBounds(17, top + 10, 80, 15);
    deviceTypeBox.setBounds(20, top + 28, 240, 20);
    outputDeviceLabel.setBounds(17, top + 58, 80, 15);
    outputDeviceBox.setBounds(20, top + 76, 240, 20);
    outputChannelsLabel.setBounds(17, top + 106, 120, 15);
    outputChannelsList.setBounds(20, top + 124, 240, 100);
    sampleRateLabel.setBounds(17, top + 234, 80, 15);
    sampleRateBox.setBounds(20, top + 252, 240, 20);
    bufferSizeLabel.setBounds(17, top + 282, 80, 15);
    bufferSizeBox.setBounds(20, top + 300, 240, 20);
    midiInputsLabel.setBounds(17, top + 330, 80, 15);
    midiInputsList.setBounds(20, top + 348, 240, 100);
    // Shares the line of the first label and ends flush with the box below it: 20 + 240 - 30 puts
    // it at x 230.
    editButton.setBounds(deviceTypeBox.getRight() - 30, top + 10, 30, 15);
    closeButton.setBounds(getWidth() - 50, getHeight() - 30, 40, 20);
}

void SetupMenu::changeListenerCallback(juce::ChangeBroadcaster*)
{
    refresh();
}

int SetupMenu::getNoticeSpace() const
{
    if (!notice.isVisible())
        return 0;
    return kNoticeTop + notice.getHeightForWidth(kNoticeWidth) + kNoticeBottom;
}

int SetupMenu::getPreferredHeight() const
{
    return kHeight + getNoticeSpace();
}

void SetupMenu::showNotice(const juce::String& text)
{
    // An empty text with the notice hidden counts as unchanged too, so a form without a problem
    // keeps its present size.
    if (text == notice.getText() && notice.isVisible() == text.isNotEmpty())
        return;
    // Nothing chosen yet is an invitation, not a fault.
    notice.setColour(juce::Label::textColourId, setup->isChoiceMissing() ? kLabelText : kProblemText);
    notice.setText(text, juce::dontSendNotification);
    // Text and visibility are set before the form is sized, because getPreferredHeight measures
    // the one and tests the other.
    notice.setVisible(text.isNotEmpty());
    setSize(kWidth, getPreferredHeight());
    resized(); // the same height can hold another text
}

void SetupMenu::refresh()
{
    juce::AudioDeviceManager& manager = setup->getDeviceManager();
    showNotice(utf8(setup->describeProblem()));

    // A family or output that plays nothing is shown faded and not ticked, so that choosing it again (a server
    // started since) is a choice.
    const bool playing = setup->isPlaying();
    const std::string type = manager.getCurrentAudioDeviceType().toStdString();
    const auto typeNames = setup->getDeviceTypeNames();
    // With -1 the box has no selected item, and the name appears through the text for an empty
    // selection, which SetupMenuStyle draws in grey. If the item were selected, picking it again
    // would send no change, and the user could not retry it.
    fillBox(deviceTypeBox, typeNames, utf8, playing ? lastIndexOf(typeNames, type) : -1);
    deviceTypeBox.setTextWhenNothingSelected(playing ? juce::String() : utf8(type));

    const std::string output = setup->getOutputDeviceName();
    const auto outputNames = setup->getOutputDeviceNames();
    fillBox(outputDeviceBox, outputNames, utf8, playing ? lastIndexOf(outputNames, output) : -1);
    outputDeviceBox.setTextWhenNothingSelected(playing ? juce::String() : utf8(output));

    const auto rates = setup->getSampleRates();
    // The fraction is dropped for display, 44100.0 showing as 44100, and comboBoxChanged reads the
    // rate back from this text.
    fillBox(
        sampleRateBox, rates, [](double rate) { return juce::String(static_cast<juce::int64>(rate)); },
        lastIndexOf(rates, setup->getSampleRate()));

    const auto sizes = setup->getBufferSizes();
    fillBox(
        bufferSizeBox, sizes, [](int size) { return juce::String(size); }, lastIndexOf(sizes, setup->getBufferSize()));

    midiInputsList.setItems(setup->getMidiInputNames());
    for (int row = 0; row < midiInputsList.getNumRows(); ++row)
        if (setup->isMidiInputEnabled(midiInputsList.getItems()[static_cast<std::size_t>(row)]))
            midiInputsList.selectRow(row, true, false);

    // Row numbers are pair indexes, and applyOutputPairSelection relies on this when it hands a
    // selected row to the set-up.
    outputChannelsList.setItems(setup->getOutputPairNames());
    for (int pair = 0; pair < outputChannelsList.getNumRows(); ++pair)
        if (setup->isOutputPairActive(pair))
            outputChannelsList.selectRow(pair, true, false);

    juce::AudioIODevice* device = manager.getCurrentAudioDevice();
    // There may be no current device, so the pointer is tested before the device is asked about
    // its panel.
    editButton.setVisible(playing && device != nullptr && device->hasControlPanel());
}

void SetupMenu::comboBoxChanged(juce::ComboBox* box)
{
    // The choice is read from the shown text, not from the item's id, so names and numbers must
    // appear in the form the set-up is to receive.
    const juce::String text = box->getText();
    if (box == &deviceTypeBox)
        setup->setDeviceType(text.toStdString());
    else if (box == &outputDeviceBox)
        setup->setOutputDevice(text.toStdString());
    else if (box == &sampleRateBox)
    {
        if (const auto rate = numberIn(text))
            setup->setSampleRate(*rate);
    }
    else if (box == &bufferSizeBox)
    {
        // A buffer size must consist of digits alone. numberIn would also accept "1e3" or "2.5";
        // here both are ignored, while "512" passes.
        if (const auto size = numberIn(text); size && text.trim().containsOnly("0123456789"))
            setup->setBufferSize(static_cast<int>(*size));
    }
}

void SetupMenu::selectionChanged(MultiSelectionList& list)
{
    if (&list == &midiInputsList)
    {
        const auto& rows = list.getItems();
        // Goes through every row and not just the changed one, since the callback does not say
        // which row that was. Inputs whose state stays the same are passed on as well.
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
            setup->switchMidiInput(rows[static_cast<std::size_t>(row)], list.isRowSelected(row));
    }
    else if (&list == &outputChannelsList)
    {
        applyOutputPairSelection();
    }
}

// The pairs behave as a single choice: the last remaining pair cannot be deselected, and choosing another one
// replaces the current one.
void SetupMenu::applyOutputPairSelection()
{
    const int current = setup->getOutputPairIndex();
    // An empty selection means that the user clicked the selected pair off, so the pair in effect
    // is selected again. When the set-up reports a negative index there is no pair to restore, and
    // the list stays empty.
    if (outputChannelsList.getNumSelectedRows() == 0)
    {
        if (current >= 0)
            outputChannelsList.selectRow(current, false, true);
        return;
    }
    // Two rows are the old pair and the newly clicked one. With pair 0 in effect, a click on row 2
    // selects 0 and 2; row 0 is dropped, and row 2 is left as the choice.
    if (outputChannelsList.getNumSelectedRows() == 2)
        outputChannelsList.deselectRow(current);
    // The pair in effect selected again (the form showing it) is no choice.
    const int chosen = outputChannelsList.getSelectedRow(0);
    if (chosen >= 0 && chosen != current)
        setup->setOutputPair(chosen);
}

void SetupMenu::buttonClicked(juce::Button* button)
{
    if (button == &editButton)
    {
        // The device is fetched again, because it can have changed since refresh showed the
        // button.
        juce::AudioIODevice* device = setup->getDeviceManager().getCurrentAudioDevice();
        if (device != nullptr && device->hasControlPanel())
            device->showControlPanel();
    }
    else if (button == &closeButton)
    {
        // Close takes what plays, the Offline device that opened by itself included; Escape and the title bar's
        // close take nothing.
        setup->acceptPlayingDevice();
        // Accepting comes before leaving the modal state. Outside a DialogWindow there is nothing
        // to close, and only the acceptance takes effect.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState(0);
    }
}

} // namespace orx
