#pragma once

// What the built-in Save dialog answers, as a path on the disk. A name that is not UTF-8 is listed as shown, with
// U+FFFD for a bad byte, and can look exactly like another file's name: a row the user picks is answered by that
// row's own name as the folder has it, never by a name rebuilt from the text shown. Escape in the file name field
// leaves the dialog, as it does everywhere else in it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

namespace orx
{

class SaveDialogAnswer final : private juce::FileBrowserListener, private juce::TextEditor::Listener
{
public:
    /** Follows the browser inside `dialog` from now until it goes. `start` is the path (bytes) the dialog started
        at; the list shows its own row chosen, not one that only looks like it. */
    SaveDialogAnswer(juce::Component& dialog, juce::FileBrowserComponent& browser, std::string start);
    ~SaveDialogAnswer() override;

    SaveDialogAnswer(const SaveDialogAnswer&) = delete;
    SaveDialogAnswer& operator=(const SaveDialogAnswer&) = delete;

    /** The path on the disk of the file the dialog answered (as shown): the row picked, while the name field
        still holds its name; else the name as PathOnDisk (shown_file_names.h) leads it back. */
    std::string pathOnDisk(const juce::File& chosen) const;

private:
    struct Pick
    {
        juce::File file;        // as shown
        std::string nameOnDisk; // its own name, as the folder has it
    };

    void selectionChanged() override;
    void fileClicked(const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked(const juce::File&) override {}
    void browserRootChanged(const juce::File&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    /** Chooses the start's own row in place of the framework's first choice when that is another file shown alike
        (none when the start is not listed); whether it did. */
    bool choosesStartRowInstead(juce::FileListComponent& list, int row);
    /** Whether the row shows as the name of the file the dialog started at, in its folder, but is another file. */
    bool showsAsStartButIsNot(const juce::DirectoryContentsList& contents, int row) const;
    /** The row of the file the dialog started at; -1 when it is not listed. */
    int startRow(const juce::DirectoryContentsList& contents) const;

    juce::Component& dialog_;
    juce::FileBrowserComponent& browser_;
    juce::TextEditor* nameField_ = nullptr;
    std::string start_;
    bool startChoiceSettled_ = false;
    std::optional<Pick> pick_;
};

} // namespace orx
