#include "lua_host/gui/dialogs/save_dialog_answer.h"

#include "lua_host/gui/dialogs/save_dialog_name_field.h"
#include "lua_host/gui/dialogs/shown_file_names.h"

#include <utility>

namespace juce
{
// The name as the folder has it of a row of the list: the framework keeps it beside the list (a patch of ours)
// and declares it in no header of its own.
std::string getFileNameOnDisk(const DirectoryContentsList& list, int index);
} // namespace juce

namespace orx
{
namespace
{

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

SaveDialogAnswer::SaveDialogAnswer(juce::Component& dialog, juce::FileBrowserComponent& browser, std::string start)
    : dialog_(dialog), browser_(browser), start_(std::move(start))
{
    browser_.addListener(this);
    // The field keeps Escape to itself: it tells its listeners, and the dialog goes.
    nameField_ = FileNameField(browser_);
    if (nameField_ != nullptr)
        nameField_->addListener(this);
    // A folder listed at once has its start row chosen already.
    selectionChanged();
}

SaveDialogAnswer::~SaveDialogAnswer()
{
    if (nameField_ != nullptr)
        nameField_->removeListener(this);
    browser_.removeListener(this);
}

std::string SaveDialogAnswer::pathOnDisk(const juce::File& chosen) const
{
    if (pick_ && chosen == pick_->file)
    {
        const std::string folder = PathOnDisk(pick_->file.getParentDirectory(), start_.substr(0, start_.rfind('/')));
        return (folder == "/" ? "" : folder) + "/" + pick_->nameOnDisk;
    }
    return PathOnDisk(chosen, start_);
}

void SaveDialogAnswer::selectionChanged()
{
    // Also called as the name field changes: the pick is the list's chosen row, whatever the field holds now.
    auto* list = dynamic_cast<juce::FileListComponent*>(browser_.getDisplayComponent());
    const int row = list != nullptr ? list->getSelectedRow() : -1;
    if (row < 0 || choosesStartRowInstead(*list, row))
        return;
    const std::string name = juce::getFileNameOnDisk(list->directoryContentsList, row);
    if (!name.empty())
        pick_ = Pick{list->directoryContentsList.getFile(row), name};
}

bool SaveDialogAnswer::choosesStartRowInstead(juce::FileListComponent& list, int row)
{
    // The first row chosen is the framework's: the last one shown as the start's name, which can be another file's.
    // The list shows the start's own row chosen instead, or none.
    if (startChoiceSettled_)
        return false;
    startChoiceSettled_ = true;
    if (!showsAsStartButIsNot(list.directoryContentsList, row))
        return false;
    if (const int own = startRow(list.directoryContentsList); own >= 0)
        list.selectRow(own); // comes back to selectionChanged
    else
        list.deselectAllRows();
    return true;
}

bool SaveDialogAnswer::showsAsStartButIsNot(const juce::DirectoryContentsList& contents, int row) const
{
    const std::string startName = NameOf(start_);
    return !start_.empty() && juce::getFileNameOnDisk(contents, row) != startName &&
           contents.getFile(row) == contents.getDirectory().getChildFile(ShownText(startName)) &&
           juce::File(ShownText(start_.substr(0, start_.rfind('/')))) == contents.getDirectory();
}

int SaveDialogAnswer::startRow(const juce::DirectoryContentsList& contents) const
{
    const std::string startName = NameOf(start_);
    for (int row = 0; row < contents.getNumFiles(); ++row)
        if (juce::getFileNameOnDisk(contents, row) == startName)
            return row;
    return -1;
}

void SaveDialogAnswer::fileClicked(const juce::File&, const juce::MouseEvent&) {}

void SaveDialogAnswer::browserRootChanged(const juce::File&)
{
    pick_.reset();
}

void SaveDialogAnswer::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    dialog_.exitModalState(0);
}

} // namespace orx
