-- The modules panel: the module types the engine offers, by category, each shown with its panel picture. It
-- opens for one rack row (the row the user clicked) and a click on a module adds it to that row.
--
-- The panel has three parts: the header and the category list, painted by the editor's main component, and the
-- tiles of the chosen category, painted by a component of their own inside a scrolling view (`paintTiles`,
-- `tilesMouseDown`). The editor places the views; this file keeps what the panel shows and answers clicks.

local layout = require 'editor_layout'
local theme = require 'editor_theme'

local ModulesPanel = {}
ModulesPanel.__index = ModulesPanel

local CATEGORY_ROW = 28
local TILE_GAP = 8
local TILE_HEIGHT = 180
local PICTURE_HEIGHT = 140
local CLOSE_SIZE = 26

-- catalogue: categories() → names, typesFor(category) → type names, niceName(type), image(type).
-- actions: add(type, row) → ok, message; changed() when the panel's content or size changes.
function ModulesPanel.new(catalogue, actions)
  return setmetatable({
    catalogue = catalogue,
    actions = actions,
    open = false,
    row = -1,
    categories = nil,
    selected = 1,
    message = nil,
    images = {},
  }, ModulesPanel)
end

local function byName(a, b)
  return a.name:lower() < b.name:lower()
end

-- The categories and their types, read from the engine once: the types a user may add, by display name.
function ModulesPanel:load()
  if self.categories then
    return self.categories
  end
  local list = {}
  local byCategory = {}
  local function offer(category, typeName)
    local name = self.catalogue.niceName(typeName)
    if name == nil or name == '' then
      return
    end
    local entry = byCategory[category]
    if entry == nil then
      entry = { name = category, types = {} }
      byCategory[category] = entry
      list[#list + 1] = entry
    end
    for _, known in ipairs(entry.types) do
      if known.typeName == typeName then
        return
      end
    end
    entry.types[#entry.types + 1] = { typeName = typeName, name = name }
  end
  for _, category in ipairs(self.catalogue.categories()) do
    for _, typeName in ipairs(self.catalogue.typesFor(category)) do
      offer(category, typeName)
    end
  end
  for _, category in ipairs(list) do
    table.sort(category.types, byName)
  end
  table.sort(list, byName)
  self.categories = list
  return list
end

-- Opens the panel for a row (-1: where the rack finds room).
function ModulesPanel:show(row)
  self:load()
  self.open = true
  self.row = row
  self.message = nil
  self.selected = math.min(math.max(self.selected, 1), math.max(#self.categories, 1))
end

function ModulesPanel:close()
  self.open = false
  self.message = nil
end

function ModulesPanel:selectedCategory()
  return self.categories and self.categories[self.selected] or nil
end

function ModulesPanel:selectCategory(name)
  for index, category in ipairs(self:load()) do
    if category.name == name then
      self.selected = index
      return true
    end
  end
  return false
end

-- Header and category list ------------------------------------------------------------------------------------

local function closeButton(header)
  return { x = header.x + header.w - CLOSE_SIZE - 9, y = header.y + math.floor((header.h - CLOSE_SIZE) / 2),
    w = CLOSE_SIZE, h = CLOSE_SIZE }
end

function ModulesPanel.categoryRect(categories, index)
  return { x = categories.x + 6, y = categories.y + 6 + (index - 1) * CATEGORY_ROW, w = categories.w - 12,
    h = CATEGORY_ROW - 2 }
end

-- Rows are counted from 1 at the top, as a musician counts them (the rack numbers them from 0).
function ModulesPanel:title()
  if self.row and self.row >= 0 then
    return 'Add a module to row ' .. (self.row + 1)
  end
  return 'Add a module'
end

function ModulesPanel:paint(list, parts)
  local c = theme.colours
  local header, categories = parts.panelHeader, parts.categories
  list:fillRect(parts.panel.x, parts.panel.y, parts.panel.w, parts.panel.h, c.panel)
  list:fillRect(parts.panel.x, parts.panel.y, 1, parts.panel.h, c.barEdge)
  list:fillRect(header.x, header.y + header.h - 1, header.w, 1, c.barEdge)

  local textWidth = header.w - CLOSE_SIZE - 30
  if self.message then
    list:fittedText(header.x + 14, header.y + 2, textWidth, 22, self:title(), c.text, theme.font('title'), 'left')
    list:fittedText(header.x + 14, header.y + 22, textWidth, 18, self.message, c.warning, theme.font('small'),
      'left')
  else
    list:fittedText(header.x + 14, header.y, textWidth, header.h, self:title(), c.text, theme.font('title'), 'left')
  end
  local close = closeButton(header)
  list:fillRoundedRect(close.x, close.y, close.w, close.h, c.button, 4)
  local m = 8
  list:line(close.x + m, close.y + m, close.x + close.w - m, close.y + close.h - m, c.text, 2)
  list:line(close.x + close.w - m, close.y + m, close.x + m, close.y + close.h - m, c.text, 2)

  list:fillRect(categories.x + categories.w - 1, categories.y, 1, categories.h, c.barEdge)
  list:clipTo(categories.x, categories.y, categories.w, categories.h)
  for index, category in ipairs(self.categories or {}) do
    local r = ModulesPanel.categoryRect(categories, index)
    local chosen = index == self.selected
    if chosen then
      list:fillRoundedRect(r.x, r.y, r.w, r.h, c.accent, 4)
    end
    list:fittedText(r.x + 10, r.y, r.w - 16, r.h, category.name, chosen and c.selectedText or c.panelText,
      theme.font(chosen and 'medium' or 'regular'), 'left')
  end
  list:endClip()
end

-- A press on the header or the category list. Returns true when the panel took it.
function ModulesPanel:mouseDown(x, y, parts)
  if layout.contains(closeButton(parts.panelHeader), x, y) then
    self:close()
    self.actions.changed()
    return true
  end
  if layout.contains(parts.categories, x, y) then
    for index in ipairs(self.categories or {}) do
      if layout.contains(ModulesPanel.categoryRect(parts.categories, index), x, y) then
        if index ~= self.selected then
          self.selected = index
          self.message = nil
          self.actions.changed()
        end
        return true
      end
    end
    return true
  end
  return layout.contains(parts.panel, x, y)
end

-- Tiles --------------------------------------------------------------------------------------------------------

-- The rectangle of the tile at `index` for tiles `width` wide (two columns).
function ModulesPanel.tileRect(width, index)
  local tileWidth = math.floor((width - 3 * TILE_GAP) / 2)
  local column = (index - 1) % 2
  local row = math.floor((index - 1) / 2)
  return { x = TILE_GAP + column * (tileWidth + TILE_GAP), y = TILE_GAP + row * (TILE_HEIGHT + TILE_GAP),
    w = tileWidth, h = TILE_HEIGHT }
end

-- The height the tiles of the chosen category need.
function ModulesPanel:tilesHeight()
  local category = self:selectedCategory()
  local count = category and #category.types or 0
  return TILE_GAP + math.ceil(count / 2) * (TILE_HEIGHT + TILE_GAP)
end

function ModulesPanel:image(typeName)
  local image = self.images[typeName]
  if image == nil then
    image = self.catalogue.image(typeName) or false
    self.images[typeName] = image
  end
  return image or nil
end

function ModulesPanel:paintTiles(list, width, height)
  local c = theme.colours
  list:fillRect(0, 0, width, height, c.panel)
  local category = self:selectedCategory()
  if category == nil then
    return
  end
  for index, entry in ipairs(category.types) do
    local r = ModulesPanel.tileRect(width, index)
    list:fillRoundedRect(r.x, r.y, r.w, r.h, c.tile, 5)
    list:drawRoundedRect(r.x, r.y, r.w, r.h, c.tileEdge, 1, 5)
    local image = self:image(entry.typeName)
    if image then
      list:image(r.x + 8, r.y + 8, r.w - 16, PICTURE_HEIGHT, image, 1)
    else
      list:text(r.x + 8, r.y + 8, r.w - 16, PICTURE_HEIGHT, 'No picture', c.dimText, theme.font('small'), 'center')
    end
    list:fittedText(r.x + 6, r.y + PICTURE_HEIGHT + 12, r.w - 12, r.h - PICTURE_HEIGHT - 16, entry.name, c.panelText,
      theme.font('medium'), 'center')
  end
end

-- The type whose tile is at (x, y) of the tiles, or nil.
function ModulesPanel:typeAt(width, x, y)
  local category = self:selectedCategory()
  for index, entry in ipairs(category and category.types or {}) do
    if layout.contains(ModulesPanel.tileRect(width, index), x, y) then
      return entry.typeName
    end
  end
  return nil
end

-- A click on the tiles: adds the module under it to the panel's row. The panel closes once the module is in the
-- rack; when the engine refuses, it stays open and says why.
function ModulesPanel:tilesMouseDown(width, x, y)
  local typeName = self:typeAt(width, x, y)
  if typeName == nil then
    return false
  end
  local ok, message = self.actions.add(typeName, self.row)
  if ok then
    self:close()
  else
    self.message = message ~= '' and message or ('Could not add ' .. self.catalogue.niceName(typeName))
  end
  self.actions.changed()
  return true
end

return ModulesPanel
