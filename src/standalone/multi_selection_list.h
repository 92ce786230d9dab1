#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace orx
{

/** A list of text rows, each with a check box; clicking a row toggles it. Listeners hear about selection changes
    asynchronously, once per burst of changes. */
class MultiSelectionList : public juce::ListBox, public juce::ListBoxModel, public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectionChanged(MultiSelectionList& list) = 0;
    };

    MultiSelectionList();
    ~MultiSelectionList() override;

    /** Replaces the rows; no row is selected afterwards. */
    void setItems(std::vector<std::string> rows);
    const std::vector<std::string>& getItems() const noexcept { return items; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void handleAsyncUpdate() override;

private:
    std::vector<std::string> items;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE(MultiSelectionList)
};

} // namespace orx
