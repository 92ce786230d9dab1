#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orx
{

/** Asks for the name of a new folder and makes it. It is drawn inside the window that shows it, over all of that
    window's content, which it dims and keeps from input while it is open: a window of its own would get the
    keyboard only once the desktop had shown it, and what was typed before that would be lost. Its field has the
    keyboard focus from the start. Return or Create Folder makes the folder, Escape or Cancel closes the box; a
    name that cannot be made keeps the box open, and the box says why. Drawn in the look of the window it is in. */
class NewFolderBox final : public juce::Component
{
public:
    /** Opens a box over the whole of `owner`, for a folder in `parent`; `made` gets the new folder after the box
        has closed. The box is owned by the modal component manager and deleted once it closes. */
    static NewFolderBox& Show(juce::Component& owner, const juce::File& parent,
                              std::function<void(const juce::File&)> made);

    /** The name as it stands in the field. */
    juce::String Name() const;
    /** What the box says about the name last tried: empty before a try, and again once the name is changed. */
    juce::String Reason() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void inputAttemptWhenModal() override;

private:
    NewFolderBox(const juce::File& parent, std::function<void(const juce::File&)> made);

    /** The panel in the middle that holds the box's text, field and buttons. */
    juce::Rectangle<int> Panel() const;
    void Create();
    void Close();

    juce::File parent_;
    std::function<void(const juce::File&)> made_;
    juce::String tried_;
    juce::Label title_, prompt_, reason_;
    juce::TextEditor field_;
    juce::TextButton create_{"Create Folder"}, cancel_{"Cancel"};
};

/** Makes the New Folder button of the framework's save dialog open a NewFolderBox over the dialog, in place of the
    framework's own question. A folder made there is entered in the browser, so that the file is saved into it.
    False when the dialog has no such button. */
bool UseNewFolderBox(juce::FileChooserDialogBox& dialog, juce::FileBrowserComponent& browser);

} // namespace orx
