-- The patch browser: a window listing the factory patches and the user's own, with the folders they are kept in,
-- in a tree. A double click or Return on a patch, or Open with a patch selected, opens it; a click on a folder
-- opens or closes it; Cancel, Escape or the window's close button leave. The list has the keys from the start,
-- with the patch that is open now selected (else the first patch).
--
-- A folder is read when it is opened, not before: Open reads My Patches alone, however much its links lead to.
--
-- Open and Cancel act when the button comes up over them, as the framework's buttons do: the window goes only once
-- the framework has seen the release. Closed on the press, the window would take the release with it, and the
-- framework would hold the button down until the next click, which it would then take for a drag.
--
-- The window's content is a component on the editor's state: the editor passes its paint, mouse and key events
-- here (`owns`). The tree view is made once and moved into each new window, as nothing deletes a view the scripts
-- made.

local layout = require 'editor_layout'
local theme = require 'editor_theme'
local factoryPatches = require 'factory_patches'
local folders = require 'patch_folders'
local session = require 'patch_session'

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

-- The text as it can be shown, U+FFFD for each byte that is not part of a UTF-8 character: a row keeps the path's
-- bytes to open the file by.
Browser.displayable = session.shown

local OPEN_BOX = '\226\144\163' -- U+2423, the sign for a space

-- A file's or folder's name as its row shows it: as `displayable` does, and each space at its start or end as
-- U+2423, so that "Zed" and "Zed " are two rows a user can tell apart.
function Browser.rowName(name)
  local shown = Browser.displayable(name)
  local leading, middle, trailing = shown:match('^( *)(.-)( *)$')
  return OPEN_BOX:rep(#leading) .. middle .. OPEN_BOX:rep(#trailing)
end

-- What follows the name of a patch file that links to nothing: its row stays, and opening it says what is missing.
Browser.MISSING = ' (its file is missing)'

-- The rows of one folder's listing (patch_folders.list; nil and `why` for a folder that cannot be read): its
-- folders (closed and not read yet), the entries that could not be looked at, then its patches (marked when they
-- link to nothing); a patch's data is its path, and so is a folder's. A folder with nothing in it says so, and so does one that cannot be read.
-- A row: { text, data, folder = true for a folder or section, title = true for a section, message = true for a
-- row that only says something, open, sub = { rows } }.
function Browser.folderRows(listing, why, emptyText)
  if listing == nil then
    return { { text = 'This folder cannot be read: ' .. tostring(why), message = true } }
  end
  local rows = {}
  for _, folder in ipairs(listing.folders or {}) do
    rows[#rows + 1] = { text = Browser.rowName(folder.name), data = folder.path, folder = true, open = false,
      sub = {} }
  end
  for _, entry in ipairs(listing.unreadable or {}) do
    rows[#rows + 1] = { text = Browser.rowName(entry.name) .. ' cannot be read: ' .. tostring(entry.why),
      message = true }
  end
  for _, patch in ipairs(listing.patches or {}) do
    rows[#rows + 1] = { text = Browser.rowName(patch.name) .. (patch.missing and Browser.MISSING or ''),
      data = patch.path }
  end
  if #rows == 0 then
    rows[1] = { text = emptyText or 'This folder is empty', message = true }
  end
  return rows
end

-- The tree's top rows, as plain tables: a section title per section (patch_folders.sections()), then what it holds.
function Browser.rows(sections)
  local rows = {}
  for _, section in ipairs(sections) do
    local listing = section.why == nil and section or nil
    rows[#rows + 1] = { text = section.title, folder = true, title = true, open = true,
      sub = Browser.folderRows(listing, section.why, 'No patches saved yet') }
  end
  return rows
end

-- A row as the tree view's record; the records of folders go into `byPath` by their path.
local function record(view, row, byPath)
  local item = view:NewItem()
  item.text = row.text or ''
  item.data = row.data or ''
  if row.folder then
    item.isContainer = true
    item.isTitle = row.title == true
    item.initialOpen = row.open
    local sub = {}
    for _, child in ipairs(row.sub) do
      sub[#sub + 1] = record(view, child, byPath)
    end
    item.sub = sub
    if row.data then
      byPath[row.data] = item
    end
  elseif row.message then
    -- Not a choice: the keys pass over it, and it is drawn dim.
    item.isTitle = true
  end
  return item
end

-- Reads the folder of a record that has no rows yet and gives it its rows; the records of its folders by path.
function Browser:fill(folderRecord)
  local listing, why = folders.list(folderRecord.data)
  local sub, byPath = {}, {}
  for _, row in ipairs(Browser.folderRows(listing, why)) do
    sub[#sub + 1] = record(self.view, row, byPath)
  end
  folderRecord.sub = sub
  self.view:RebuildSubItems(folderRecord)
  return byPath
end

-- The path of the patch that is open now: its file, or the factory patch it is.
local function currentPatch()
  if session.file then
    return session.file
  end
  for _, name in ipairs(factoryPatches.names()) do
    if name == session.name then
      return factoryPatches.path(name)
    end
  end
  return nil
end

-- Reads the folders on the way to the patch at `path` below My Patches (the records of its top folders by path in
-- `top`), so that its row exists; false when it is not below My Patches or a folder on the way is not there.
function Browser:readFoldersTo(path, top)
  local base = folders.userFolder() .. '/'
  if path:sub(1, #base) ~= base then
    return false
  end
  local records, folder = top, base:sub(1, -2)
  for name in path:sub(#base + 1):gmatch('([^/]+)/') do
    folder = folder .. '/' .. name
    local found = records[folder]
    if found == nil then
      return false
    end
    records = self:fill(found)
  end
  return true
end

-- Selects the patch that is open now (else the first patch) and shows its row; the list takes the keys.
function Browser:selectCurrent(top, first)
  local current = currentPatch()
  local path = first
  if current ~= nil and (current:sub(1, #factoryPatches.folder() + 1) == factoryPatches.folder() .. '/'
      or self:readFoldersTo(current, top)) then
    path = current
  end
  if path ~= nil then
    self.view:SelectItemWithData(path, true, false)
    local item = self.view:GetSelectedItem()
    self.selected = item ~= nil and item.data == path and path or nil
    if self.selected == nil and path ~= first and first ~= nil then
      self.view:SelectItemWithData(first, true, false)
      self.selected = first
    end
  end
  self.view:GrabKeyboardFocus()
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
  self:fillList(sections)
end

-- The list's rows for `sections`, the patch open now selected, and the keys in the list.
function Browser:fillList(sections)
  local top = {} -- My Patches' folders by path
  self.view:SetRoot(record(self.view, { folder = true, open = true, sub = Browser.rows(sections) }, top), false)
  self.view:ScrollToTop()
  local first = nil
  for _, section in ipairs(sections) do
    first = first or (section.patches and section.patches[1] and section.patches[1].path)
  end
  self:selectCurrent(top, first)
end

-- The window's content has the keys (the window was shown or came back to the front): the list takes them.
function Browser:focusGained()
  if self.component ~= nil and self.view ~= nil then
    self.view:GrabKeyboardFocus()
  end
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

-- The tree's events; `selected` is whether the row is now selected, or for ItemOpennessChanged whether it is now open.
function Browser:treeEvent(event, item, selected)
  local path = item and item.data or ''
  local folder = item ~= nil and item.isContainer
  if event == 'ItemOpennessChanged' then
    -- A folder is read the first time it opens; it has rows from then on.
    if folder and selected and not item.isTitle and path ~= '' and #item.sub == 0 then
      self:fill(item)
    end
  elseif event == 'ItemSelectionChanged' then
    if selected then
      self.selected = not folder and path ~= '' and path or nil
    elseif self.selected == path then
      self.selected = nil
    end
    self:redraw()
  elseif event == 'DoItemAction' and path ~= '' and not folder then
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
