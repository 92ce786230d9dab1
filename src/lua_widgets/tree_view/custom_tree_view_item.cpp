/*
 * Turns Lua item records into tree rows: a row builds its whole subtree from its record, paints
 * itself from the view's look, and reports clicks, drags and changes of state to the script. The
 * look's numbers fix the row's height as well as the places of its text, arrow and circle, so
 * painting and the mouse tests have to agree on the same formulas. Events leave through Send,
 * which stays silent while rows are being built or once a row has left its view.
 */
#include "lua_widgets/tree_view/tree_view.h"

#include "resources/data_files/font_factory.h"

namespace orx
{

// Keeps only a pointer to viewLook, so the look must outlive the row. The text is read through
// record because itemRecord has been moved from; record must therefore be declared before text in
// the class.
CustomTreeViewItem::CustomTreeViewItem(std::shared_ptr<TreeView::ItemImp> itemRecord, const TreeViewLook& viewLook,
                                       bool first)
    : record(std::move(itemRecord)), text(juce::String::fromUTF8(record->text.c_str())), look(&viewLook),
      isFirst(first)
{
    if (record->isTitle)
    {
        if (look->titleIsUpperCase)
            text = text.toUpperCase();
        font = FontFactory::GetFont(look->titleTextFontName, look->titleTextFontHeight, 0);
        textColour = juce::Colour(look->titleTextColor);
        selectedTextColour = juce::Colour(look->titleTextSelectedColor);
    }
    else
    {
        font = FontFactory::GetFont(look->itemTextFontName, look->itemTextFontHeight, 0);
        textColour = juce::Colour(look->itemTextColor);
        selectedTextColour = juce::Colour(look->itemTextSelectedColor);
    }
    if (record->isContainer)
    {
        // No view is attached yet, so opening the row here sends nothing to the script.
        AddSubRows(record->sub);
        if (record->initialOpen)
            setOpen(true);
    }
    if (record->initialSelected && !record->isTitle)
        setSelected(true, false, juce::dontSendNotification);
}

// This row owns the rows it adds. Only the first row added to an empty parent is marked first:
// {empty, A, B} marks A, and a later call that finds rows already there marks none.
void CustomTreeViewItem::AddSubRows(const std::vector<std::shared_ptr<TreeView::ItemImp>>& sub)
{
    bool firstChild = getNumSubItems() == 0;
    for (const auto& child : sub)
    {
        // An empty slot has nothing to show.
        if (!child)
            continue;
        addSubItem(new CustomTreeViewItem(child, *look, firstChild));
        firstChild = false;
    }
}

// With itemHeight 24 and interSectionSpacing 10, a title container is 34 high, or 24 when it is
// the first among its siblings.
int CustomTreeViewItem::SpacingAbove() const noexcept
{
    return record->isContainer && record->isTitle && !isFirst ? look->interSectionSpacing : 0;
}

int CustomTreeViewItem::getItemHeight() const
{
    return look->itemHeight + SpacingAbove();
}

void CustomTreeViewItem::paintItem(juce::Graphics& g, int width, int height)
{
    const int s = SpacingAbove();
    // A hidden root counts as an ancestor too. With indentWidth 12 and gutterWidth 8, a row
    // directly under the root starts its text at 20, and a row one level deeper at 32.
    const int depth = getNumberOfAncestors();
    const float x = static_cast<float>(depth * look->indentWidth + look->gutterWidth);
    float textWidth = static_cast<float>(width) - x;
    // A row as wide as the whole view has given up no room to a scroll bar, so the bar's strip is
    // kept free of text here.
    if (getOwnerView() != nullptr && width == getOwnerView()->getWidth())
        textWidth -= static_cast<float>(look->scrollBarWidth);

    const juce::Colour colour = isSelected() ? selectedTextColour : textColour;
    g.setColour(colour);
    g.setFont(*font);
    const float textHeight =
        static_cast<float>(height - s - (look->itemTextVerticalAlignmentFix ? 1 : 0));
    g.drawText(text, juce::Rectangle<float>(x, static_cast<float>(s) + look->itemTextYOffset, textWidth, textHeight),
               juce::Justification(juce::Justification::left), true);

    if (record->isChecked)
    {
        juce::Path tick;
        tick.startNewSubPath(x - 10.0f, 9.5f);
        tick.lineTo(x - 8.5f, 11.0f);
        tick.lineTo(x - 4.0f, 6.5f);
        g.strokePath(tick, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
    }
    if (record->isContainer && getOwnerView() != nullptr)
    {
        // The box ends arrowXOffset before the text: with x 40, arrowWidth 16 and offset 3 it runs
        // from 27 to 37. The lower bound of 0 keeps a large offset from giving a negative size.
        const juce::Rectangle<float> area(x - static_cast<float>(look->arrowWidth) + look->arrowXOffset,
                                          static_cast<float>(s) + look->arrowYOffset,
                                          std::max(static_cast<float>(look->arrowWidth) - 2.0f * look->arrowXOffset, 0.0f),
                                          std::max(static_cast<float>(look->itemHeight) - 2.0f * look->arrowYOffset, 0.0f));
        getOwnerView()->getLookAndFeel().drawTreeviewPlusMinusBox(g, area, juce::Colour(), isOpen(), false);
    }
    if (isSelected() && record->needsEllipsisCircle)
        PaintEllipsisCircle(g);
}

juce::Rectangle<int> CustomTreeViewItem::RowRectangle() const
{
    return getItemPosition(false);
}

// Relative to the row's own corner, as painting needs it. A row of 200 by 24 with diameter 16 and
// distance 6 gives a circle at x 178, y 4.
juce::Rectangle<float> CustomTreeViewItem::EllipsisCircleArea() const
{
    const int d = look->ellipsisCircleDiameter;
    if (d < 1)
        return {};
    const auto row = RowRectangle();
    return {static_cast<float>(row.getWidth() - (look->ellipsisCircleDistanceFromRight + d)),
            static_cast<float>(row.getHeight() - d) / 2.0f, static_cast<float>(d), static_cast<float>(d)};
}

void CustomTreeViewItem::PaintEllipsisCircle(juce::Graphics& g)
{
    const auto circle = EllipsisCircleArea();
    const float size = circle.getWidth();
    const float d = static_cast<float>(look->ellipsisCircleDiameter);
    // Line and dots scale with the diameter but stay at least 1 wide. For 26 the line is 2, a dot
    // 4 and each gap 2.5, so the dots start at 4.5, 11 and 17.5 from the left.
    const float line = std::max(d / 13.0f, 1.0f);
    const float dot = std::max(2.0f * d / 13.0f, 1.0f);
    const float left = circle.getX(), top = circle.getY();
    g.setColour(getOwnerView()->findColour(juce::OrxTreeView::selectedItemBackgroundColourId));
    g.fillEllipse(left + line, top + line, std::max(size - 2.0f * line, 0.0f), std::max(size - 2.0f * line, 0.0f));
    g.setColour(selectedTextColour);
    g.drawEllipse(left + line / 2.0f, top + line / 2.0f, std::max(size - line, 0.0f), std::max(size - line, 0.0f),
                  line);
    const float gap = (size - 2.0f * line - 3.0f * dot) / 4.0f;
    float dotX = left + line + gap;
    const float dotY = top + (size - dot) / 2.0f;
    for (int i = 0; i < 3; ++i, dotX += dot + gap)
        g.fillEllipse(dotX, dotY, dot, dot);
}

// pushExtras puts the event's further values on the Lua stack and returns how many there are. The
// callback may replace the rows, so the callers touch no member after this returns.
void CustomTreeViewItem::Send(const char* name, const std::function<int(lua_State*)>& pushExtras)
{
    // Rows that a callback has just replaced belong to no view and say nothing more; rows being built say nothing
    // yet (their openness and selection are the records').
    if (auto* view = dynamic_cast<TreeView*>(getOwnerView()); view != nullptr && !view->IsBuildingRows())
        view->SendEvent(name, record, pushExtras);
}

void CustomTreeViewItem::itemClicked(const juce::MouseEvent& e, bool selectedByThisClick)
{
    if (e.getNumberOfClicks() != 1)
        return;
    const auto row = RowRectangle();
    const auto down = e.getMouseDownPosition(); // the press, in content coordinates
    // A press in the empty band above a section belongs to no row.
    const auto pressedRow = row.withTrimmedTop(SpacingAbove());
    if (!pressedRow.contains(down))
        return;
    const auto popup = [down](lua_State* L) {
        lua_pushinteger(L, down.x);
        lua_pushinteger(L, down.y);
        return 2;
    };
    if (record->isContainer)
    {
        if (e.mods.isPopupMenu())
            Send("PopupMenu", popup);
        else
            setOpen(!isOpen());
        return;
    }
    if (e.mods.isPopupMenu())
    {
        Send("PopupMenu", popup);
        return;
    }
    // The circle is painted on selected rows only, so a press that has just selected the row
    // cannot have been aimed at it.
    if (selectedByThisClick || !record->needsEllipsisCircle)
    {
        Send("ItemClicked");
        return;
    }
    const int d = look->ellipsisCircleDiameter;
    juce::Rectangle<int> zone(-1, -1, 2, 2);
    // The circle's square in content coordinates, grown by one pixel on each side. For the row
    // above at y 48 it starts at 177, 51 and is 18 wide and high.
    if (d >= 1)
        zone = juce::Rectangle<int>(row.getX() + row.getWidth() - 1 - (look->ellipsisCircleDistanceFromRight + d),
                                    row.getY() - 1 + (row.getHeight() - d) / 2, d + 2, d + 2);
    if (zone.contains(down))
        Send("PopupMenu", popup);
    else
        Send("ItemClicked");
}

void CustomTreeViewItem::itemDoubleClicked(const juce::MouseEvent& e)
{
    // Containers were toggled by the first click of the pair.
    if (record->isContainer)
        return;
    const auto row = RowRectangle();
    if (row.contains(e.getMouseDownPosition()))
        DoItemAction();
}

// The result tells the Return key handler whether the key was used; a leaf answers true even when
// Send stayed silent.
bool CustomTreeViewItem::DoItemAction()
{
    if (record->isContainer)
        return false;
    Send("DoItemAction");
    return true;
}

void CustomTreeViewItem::itemSelectionChanged(bool isNowSelected)
{
    Send("ItemSelectionChanged", [isNowSelected](lua_State* L) {
        lua_pushboolean(L, isNowSelected ? 1 : 0);
        return 1;
    });
}

void CustomTreeViewItem::itemOpennessChanged(bool isNowOpen)
{
    Send("ItemOpennessChanged", [isNowOpen](lua_State* L) {
        lua_pushboolean(L, isNowOpen ? 1 : 0);
        return 1;
    });
}

// A void description makes the view's drag handling stop after asking, so the script gets the
// event and no framework drag starts.
juce::var CustomTreeViewItem::getDragSourceDescription()
{
    Send("DragStarted");
    return {};
}

} // namespace orx
