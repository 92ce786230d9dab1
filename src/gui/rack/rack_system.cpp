#include "gui/rack/rack_system.h"

#include "gui/look/voltarium_menu_look.h"
#include "gui/panel/module_gui.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_geometry.h"

#include <algorithm>

namespace VoltariumGUI
{

RackSystem::RackSystem(Voltarium::SynthState* state, int rowCount, int width, Voltarium::UndoRedoManager* undoManager)
    : _undoManager(undoManager), _connectionHandler(this), _moduleMover(this), _synthState(state),
      _menuLook(std::make_unique<VoltariumMenuLook>())
{
    _connectionHandler.ReloadWiresFromPatch();
    setOpaque(true);

    _stagingRow = std::make_unique<Rack>(this, width, RackGeometry::kFullRowHeight);

    const std::size_t count = static_cast<std::size_t>(std::max(rowCount, 0));
    _rows.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
    {
        auto row = std::make_unique<Rack>(this, width, RackGeometry::RowHeight(index));
        row->setTopLeftPosition(0, RackGeometry::RowTop(index));
        addAndMakeVisible(*row);
        _rows.push_back(std::move(row));
    }
    setSize(width, RackGeometry::TotalHeight(count));
    _connectionHandler.SetCacheSize(getWidth(), getHeight());

    // The handler follows the mouse over every panel and jack to pull cables and show hints.
    AddMouseListenerSafely(this, &_connectionHandler, true);
}

RackSystem::~RackSystem()
{
    // The panels deleted with the rows must not reach into the cable tables. A move still running ends quietly
    // when the mover goes, without calling back into the rows.
    _connectionHandler.Clear();
    _stagingRow.reset();
    _rows.clear();
    _menuLook.reset();
}

Rack* RackSystem::GetRack(std::size_t index) const noexcept
{
    return index < _rows.size() ? _rows[index].get() : nullptr;
}

int RackSystem::IndexOfRack(const Rack* row) const noexcept
{
    for (std::size_t index = 0; index < _rows.size(); ++index)
    {
        if (_rows[index].get() == row)
        {
            return static_cast<int>(index);
        }
    }
    return -1;
}

Rack* RackSystem::FindRackHolding(const ModuleGUI* panel) const noexcept
{
    if (panel == nullptr)
    {
        return nullptr;
    }
    for (const auto& row : _rows)
    {
        if (row->IndexOf(panel) >= 0)
        {
            return row.get();
        }
    }
    if (_stagingRow != nullptr && _stagingRow->IndexOf(panel) >= 0)
    {
        return _stagingRow.get();
    }
    return nullptr;
}

bool RackSystem::IsOneURack(std::size_t index) const noexcept
{
    return index < _rows.size() && _rows[index]->IsOneU();
}

const std::vector<ModuleGUI*>& RackSystem::GetModulesInRack(std::size_t index) const noexcept
{
    static const std::vector<ModuleGUI*> none;
    return index < _rows.size() ? _rows[index]->GetPanels() : none;
}

void RackSystem::NotifyRackClicked(std::uint64_t rowIndex)
{
    if (_rackClickedListener)
    {
        _rackClickedListener(rowIndex);
    }
}

void RackSystem::SetWidth(int width)
{
    for (const auto& row : _rows)
    {
        row->setSize(width, row->getHeight());
    }
    // The staging row keeps the rows' width, so that a panel waiting there is offered the same room.
    _stagingRow->setSize(width, _stagingRow->getHeight());
    setSize(width, getHeight());
    _connectionHandler.SetCacheSize(getWidth(), getHeight());
}

} // namespace VoltariumGUI
