-- The patch browser: a window listing the factory patches and the user's own, with the folders they are kept in,
-- in a tree. A double click or Return on a patch, or Open with a patch selected, opens it; a click on a folder
-- opens or closes it; Cancel, Escape or the window's close button leave.
-- Open and Cancel act when the button comes up over them, as the framework's buttons do: the window goes only once
-- the framework has seen the release. Closed on the press, the window would take the release with it, and the
-- framework would hold the button down until the next click, which it would then take for a drag.
--
-- The window's content is a component on the editor's state: the editor passes its paint, mouse and key events
-- here (`owns`). The tree view is made once and moved into each new window, as nothing deletes a view the scripts
-- made.

local layout = require 'editor_layout'
local theme = require 'editor_theme'

local Browser = {}
Browser.__index = Browser

local WIDTH, HEIGHT = 420, 480
local HEADER = 40
local FOOTER = 52
local BUTTON_WIDTH, BUTTON_HEIGHT = 90, 28
local MARGIN = 12

function Browser.new()
  return setmetatable({ component = nil, view = nil, selected = nil, onChosen = nil, pressed = nil, held = false },
    Browser)
end

-- The rectangles of the window's parts.
function Browser.controls()
  local buttonY = HEIGHT - FOOTER + math.floor((FOOTER - BUTTON_HEIGHT) / 2)
  return {
    header = { x = MARGIN, y = 0, w = WIDTH - 2 * MARGIN, h = HEADER },
    tree = { x = MARGIN, y = HEADER, w = WIDTH - 2 * MARGIN, h = HEIGHT - HEADER - FOOTER },
    open = { x = WIDTH - MARGIN - BUTTON_WIDTH, y = buttonY, w = BUTTON_WIDTH, h = BUTTON_HEIGHT },
    cancel = { x = WIDTH - 2 * MARGIN - 2 * BUTTON_WIDTH, y = buttonY, w = BUTTON_WIDTH, h = BUTTON_HEIGHT },
  }
end

function Browser:owns(component)
  return self.component ~= nil and component == self.component
end

local function treeLook()
  local c = theme.colours
  return {
    itemHeight = 24,
    interSectionSpacing = 8,
    -- Wide enough that a folder's patches stand clearly under it.
    indentWidth = 14,
    itemTextColor = c.panelText,
    itemTextSelectedColor = c.selectedText,
    itemTextFontHeight = 14,
    titleTextColor = c.dimText,
    titleTextFontHeight = 13,
    selectionColor = c.accent,
    backgroundColor = c.panel,
    scrollBarColor = c.scrollThumb,
  }
end

-- The tree's rows, as plain tables: a section title per section, then its folders (closed, each holding its own
-- folders and patches) and its patches; a patch's data is its path. A section with nothing in it says so.
-- A row: { text, data, folder = true for a folder or section, title = true for a section, open, sub = { rows } }.
function Browser.rows(sections)
  local function fill(rows, node)
    for _, folder in ipairs(node.folders or {}) do
      local row = { text = folder.name, folder = true, open = false, sub = {} }
      fill(row.sub, folder)
      rows[#rows + 1] = row
    end
    for _, patch in ipairs(node.patches) do
      rows[#rows + 1] = { text = patch.name, data = patch.path }
    end
  end
  local rows = {}
  for _, section in ipairs(sections) do
    local row = { text = section.title, folder = true, title = true, open = true, sub = {} }
    fill(row.sub, section)
    if section.unreadable then
      row.sub = { { text = 'This folder could not be read' } }
    elseif #row.sub == 0 then
      row.sub = { { text = 'No patches saved yet' } }
    end
    rows[#rows + 1] = row
  end
  return rows
end

-- The rows as the tree view's records.
local function records(view, rows)
  local function record(row)
    local item = view:NewItem()
    item.text = row.text or ''
    item.data = row.data or ''
    if row.folder then
      item.isContainer = true
      item.isTitle = row.title == true
      item.initialOpen = row.open
      local sub = {}
      for _, child in ipairs(row.sub) do
        sub[#sub + 1] = record(child)
      end
      item.sub = sub
    end
    return item
  end
  return record({ folder = true, open = true, sub = rows })
end

-- Opens the browser over `sections` (patch_folders.sections()); `onChosen(path)` runs once a patch is chosen and
-- the window has closed. A browser already open stays as it is.
function Browser:show(sections, onChosen)
  local g = platformGUI
  if self.component ~= nil then
    return
  end
  self.onChosen = onChosen
  self.selected = nil
  self.pressed, self.held = nil, false
  self.component = g.createModalWindow('Open Patch', function()
    self.component = nil
  end, WIDTH, HEIGHT, true)
  if self.view == nil then
    self.view = g.VoltariumTreeView(treeLook())
    self.view:SetTreeViewCallback(function(event, item, selected)
      self:treeEvent(event, item, selected)
    end)
  end
  local tree = Browser.controls().tree
  self.view:SetParentUnsafe(self.component)
  self.view:SetBounds(tree.x, tree.y, tree.w, tree.h)
  self.view:SetVisible(true)
  self.view:SetRoot(records(self.view, Browser.rows(sections)), false)
  self.view:ScrollToTop()
end

function Browser:redraw()
  if self.component then
    platformGUI.redraw(0, 0, WIDTH, HEIGHT, self.component)
  end
end

-- Closes the window, then opens the chosen patch (nil: none).
function Browser:finish(path)
  local component = self.component
  self.component = nil
  self.pressed, self.held = nil, false
  if component ~= nil then
    platformGUI.closeModalWindow(component, path and 1 or 0)
  end
  if path ~= nil and self.onChosen then
    self.onChosen(path)
  end
end

function Browser:treeEvent(event, item, selected)
  local path = item and item.data or ''
  if event == 'ItemSelectionChanged' then
    if selected then
      self.selected = path ~= '' and path or nil
    elseif self.selected == path then
      self.selected = nil
    end
    self:redraw()
  elseif event == 'DoItemAction' and path ~= '' then
    self:finish(path)
  end
end

local function paintButton(list, r, label, enabled, default, held)
  local c = theme.colours
  local fill = c.bar
  if enabled and default then
    fill = held and c.accentHeld or c.accent
  elseif enabled then
    fill = held and c.buttonHeld or c.button
  end
  list:fillRoundedRect(r.x, r.y, r.w, r.h, fill, 4)
  list:drawRoundedRect(r.x, r.y, r.w, r.h, c.barEdge, 1, 4)
  list:text(r.x, r.y, r.w, r.h, label, enabled and c.text or c.disabledText, theme.font('medium'), 'center')
end

function Browser:paint(list)
  local c = theme.colours
  local r = Browser.controls()
  list:fillRect(0, 0, WIDTH, HEIGHT, c.bar)
  list:text(r.header.x, r.header.y, r.header.w, r.header.h, 'Choose a patch to open', c.text, theme.font('title'),
    'left')
  paintButton(list, r.cancel, 'Cancel', true, false, self.pressed == 'cancel' and self.held)
  paintButton(list, r.open, 'Open', self.selected ~= nil, true, self.pressed == 'open' and self.held)
end

-- A press on Open (with a patch selected) or Cancel holds that button down; nothing happens yet.
function Browser:mouseDown(x, y)
  local r = Browser.controls()
  if layout.contains(r.open, x, y) and self.selected then
    self.pressed = 'open'
  elseif layout.contains(r.cancel, x, y) then
    self.pressed = 'cancel'
  else
    self.pressed = nil
  end
  self.held = self.pressed ~= nil
  if self.held then
    self:redraw()
  end
end

-- The held button shows down only while the pointer is over it.
function Browser:mouseDrag(x, y)
  if self.pressed == nil then
    return
  end
  local held = layout.contains(Browser.controls()[self.pressed], x, y)
  if held ~= self.held then
    self.held = held
    self:redraw()
  end
end

-- Released over the button it pressed, the button acts; released elsewhere, nothing happens.
function Browser:mouseUp(x, y)
  local pressed = self.pressed
  self.pressed, self.held = nil, false
  if pressed == nil then
    return
  end
  if not layout.contains(Browser.controls()[pressed], x, y) then
    self:redraw()
  elseif pressed == 'open' and self.selected then
    self:finish(self.selected)
  elseif pressed == 'cancel' then
    self:finish(nil)
  else
    self:redraw()
  end
end

-- Return opens the selected patch, Escape leaves; true when the key was the browser's.
function Browser:keyPressed(key)
  if key == 'return' and self.selected then
    self:finish(self.selected)
    return true
  elseif key == 'escape' then
    self:finish(nil)
    return true
  end
  return false
end

return Browser
