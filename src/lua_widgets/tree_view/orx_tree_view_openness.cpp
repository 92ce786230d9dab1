// Which items of an OrxTreeView are open, saved as XML by the items' unique names and restored onto another tree
// built from the same names; and the name paths that find an item again.

#include "lua_widgets/tree_view/orx_tree_view.h"

namespace juce
{

namespace
{
// A '/' inside a name would split the path.
String EscapeSlashes(const String& name)
{
    // The name "a/b" becomes "a\b". Building a path and searching for one must both go through
    // here, or such names would no longer match.
    return name.replaceCharacter('/', '\\');
}

// Adds the ids flat under one element, whatever the depth of the items, and also visits the
// sub-items of closed ones.
void AddSelectedItemIds(OrxTreeViewItem& item, XmlElement& parent)
{
    if (item.isSelected())
        parent.createNewChildElement("SELECTED")->setAttribute("id", item.getItemIdentifierString());
    for (int i = 0; i < item.getNumSubItems(); ++i)
        AddSelectedItemIds(*item.getSubItem(i), parent);
}
} // namespace

//==============================================================================
bool OrxTreeViewItem::isFullyOpen() const noexcept
{
    // One closed item anywhere below makes the answer false; an open item without sub-items counts
    // as fully open.
    if (!isOpen())
        return false;
    for (auto* sub : subItems)
        if (!sub->isFullyOpen())
            return false;
    return true;
}

std::unique_ptr<XmlElement> OrxTreeViewItem::getOpennessState() const
{
    return getOpennessState(true);
}

// A null result means that nothing needs storing, because restoreOpennessState resets items it
// finds no entry for to the default. With canReturnNull false, only a missing name gives null.
std::unique_ptr<XmlElement> OrxTreeViewItem::getOpennessState(bool canReturnNull) const
{
    // Without a name the item cannot be found again; its branch is left out.
    const auto name = getUniqueName();
    if (name.isEmpty())
        return nullptr;

    const bool openByDefault = ownerView != nullptr && ownerView->defaultOpenness;
    std::unique_ptr<XmlElement> e;
    if (isOpen())
    {
        // A single closed item further down keeps the whole chain of open items above it in the
        // XML, since its entry needs parents to hang from.
        if (canReturnNull && openByDefault && isFullyOpen())
            return nullptr;
        e = std::make_unique<XmlElement>("OPEN");
        // Walking backwards while prepending keeps the sub-items' order. Each released element
        // then belongs to e; a null one adds nothing.
        for (int i = subItems.size(); --i >= 0;)
            e->prependChildElement(subItems.getUnchecked(i)->getOpennessState(true).release());
    }
    else
    {
        // Without a view the default is unknown, so a closed item is written out. What is open
        // beneath a closed item is not stored.
        if (canReturnNull && ownerView != nullptr && !openByDefault)
            return nullptr;
        e = std::make_unique<XmlElement>("CLOSED");
    }
    e->setAttribute("id", name);
    return e;
}

void OrxTreeViewItem::restoreOpennessState(const XmlElement& xml)
{
    if (xml.hasTagName("CLOSED"))
    {
        setOpen(false);
        return;
    }
    // Any other tag leaves the item untouched.
    if (!xml.hasTagName("OPEN"))
        return;

    setOpen(true);
    // Opening may have rebuilt the sub-items: take them as they are now.
    Array<OrxTreeViewItem*> unmentioned;
    unmentioned.addArray(subItems);
    for (auto* child : xml.getChildIterator())
    {
        const auto id = child->getStringAttribute("id");
        for (int i = 0; i < unmentioned.size(); ++i)
            if (unmentioned.getUnchecked(i)->getUniqueName() == id)
            {
                // A matched sub-item leaves the list at once, so siblings with equal names are
                // paired with the entries in order, and only those without an entry remain for the
                // reset below.
                unmentioned.getUnchecked(i)->restoreOpennessState(*child);
                unmentioned.remove(i);
                break;
            }
    }
    for (auto* item : unmentioned)
        item->setOpenness(Openness::opennessDefault);
}

// The path starts at the topmost parent: a sub-item "a/b" of the root "r" gives "/r/a\b".
String OrxTreeViewItem::getItemIdentifierString() const
{
    const String parentPath = parentItem != nullptr ? parentItem->getItemIdentifierString() : String();
    return parentPath + "/" + EscapeSlashes(getUniqueName());
}

OrxTreeViewItem* OrxTreeViewItem::findItemFromIdentifierString(const String& identifierString)
{
    const auto thisId = "/" + EscapeSlashes(getUniqueName());
    if (thisId == identifierString)
        return this;
    // The added slash makes sure a whole name matched: "/r" must not accept a path that begins
    // with "/root".
    if (!identifierString.startsWith(thisId + "/"))
        return nullptr;

    // The slash stays at the front, as each level expects it: "/r/a" without "/r" leaves "/a".
    const auto remainingPath = identifierString.substring(thisId.length());
    const bool wasOpen = isOpen();
    // Opened before the search because sub-items may be created only on opening. On success the
    // items along the path stay open; on failure this one returns to its former state.
    setOpen(true);
    for (auto* sub : subItems)
        if (auto* found = sub->findItemFromIdentifierString(remainingPath))
            return found;
    setOpen(wasOpen);
    return nullptr;
}

// The item is held by reference and written to by the destructor, so it must outlive this object.
OrxTreeViewItem::OpennessRestorer::OpennessRestorer(OrxTreeViewItem& item)
    : treeViewItem(item), oldOpenness(item.getOpennessState())
{
}

OrxTreeViewItem::OpennessRestorer::~OpennessRestorer()
{
    if (oldOpenness != nullptr)
        treeViewItem.restoreOpennessState(*oldOpenness);
}

//==============================================================================
OrxTreeViewItem* OrxTreeView::findItemFromIdentifierString(const String& identifierString) const
{
    return rootItem != nullptr ? rootItem->findItemFromIdentifierString(identifierString) : nullptr;
}

std::unique_ptr<XmlElement> OrxTreeView::getOpennessState(bool alsoIncludeScrollPosition) const
{
    if (rootItem == nullptr)
        return nullptr;
    // The root must yield an element even in its default state, as the scroll position and the
    // selected ids are attached to it.
    auto state = rootItem->getOpennessState(false);
    if (state == nullptr)
        return nullptr;
    if (alsoIncludeScrollPosition)
        state->setAttribute("scrollPos", getScrollY());
    AddSelectedItemIds(*rootItem, *state);
    return state;
}

void OrxTreeView::restoreOpennessState(const XmlElement& newState, bool restoreStoredSelection)
{
    if (rootItem == nullptr)
        return;
    // Openness comes before the selection and the scroll position, because both refer to the tree
    // as restored.
    rootItem->restoreOpennessState(newState);
    if (restoreStoredSelection)
    {
        clearSelectedItems();
        for (auto* selected : newState.getChildWithTagNameIterator("SELECTED"))
            if (auto* item = rootItem->findItemFromIdentifierString(selected->getStringAttribute("id")))
                item->setSelected(true, false);
    }
    // The stored scroll needs the restored rows' height; lay them out first.
    itemsChanged();
    recalculateIfNeeded();
    if (newState.hasAttribute("scrollPos"))
        setScrollY(newState.getIntAttribute("scrollPos"));
}

} // namespace juce
