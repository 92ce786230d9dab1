-- The bar along the editor's top: the patch menu, undo and redo (with what undo would take back), the patch name
-- (marked while it has unsaved changes; a click edits it), and the opacity of the rack's cables as a slider. It
-- paints into the main component's drawing list and answers the mouse in its own rectangle; what the controls do
-- is given by the editor (`actions`).

local layout = require 'editor_layout'
local theme = require 'editor_theme'
local browser = require 'patch_browser'
local Zoom = require 'editor_zoom'

local TopBar = {}
TopBar.__index = TopBar

local BUTTON_WIDTH = 64
local MENU_WIDTH = 76
local NAME_FIELD_WIDTH = 300
local BUTTON_HEIGHT = 26
local MARGIN = 10
local SLIDER_WIDTH = 140
local ZOOM_WIDTH = 72
local NAME_HALF_WIDTH = 200
local UNDO_LABEL_WIDTH = 180
local MAX_LEVEL = 255

-- actions: undo(), redo(), setCableLevel(level 0..255), openMenu(menu button rectangle), editName(field
-- rectangle), openZoomMenu(zoom button rectangle).
function TopBar.new(actions)
  return setmetatable({
    actions = actions,
    canUndo = false,
    canRedo = false,
    undoLabel = '',
    patchName = '',
    modified = false,
    editText = nil, -- the name being typed, nil while the name is not edited
    cableLevel = MAX_LEVEL,
    zoom = 1,
    draggingSlider = false,
  }, TopBar)
end

-- The name as the bar shows it: as the patch browser lists it (U+FFFD for a bad byte, U+2423 for each space at its
-- ends, so "Zed" and "Zed " read apart), marked in front while it has unsaved changes, as desktop editors mark their
-- titles ("*Zed"): the window's title shows the same before the program's name.
function TopBar.nameText(patchName, modified)
  return (modified and '*' or '') .. browser.rowName(patchName)
end

TopBar.titleText = TopBar.nameText

-- The rectangles of the bar's controls for the bar at `bar`. The menu, undo and redo keep the left end and the
-- zoom and the cables' slider the right; the name takes what is left between them, up to its own width, so that
-- nothing overlaps in the narrowest editor.
function TopBar.controls(bar)
  local buttonY = bar.y + math.floor((bar.h - BUTTON_HEIGHT) / 2)
  local sliderX = bar.x + bar.w - MARGIN - SLIDER_WIDTH
  local undoX = bar.x + MARGIN + MENU_WIDTH + 12
  local redoX = undoX + BUTTON_WIDTH + 6
  local zoomX = sliderX - 70 - 12 - ZOOM_WIDTH
  local centre = bar.x + math.floor(bar.w / 2)
  local leftEnd = redoX + BUTTON_WIDTH
  local half = math.max(0, math.min(NAME_HALF_WIDTH, centre - leftEnd - 12, zoomX - centre - 12))
  local fieldWidth = math.min(NAME_FIELD_WIDTH, 2 * half)
  local undoLabelX = leftEnd + 18
  return {
    menu = { x = bar.x + MARGIN, y = buttonY, w = MENU_WIDTH, h = BUTTON_HEIGHT },
    undo = { x = undoX, y = buttonY, w = BUTTON_WIDTH, h = BUTTON_HEIGHT },
    redo = { x = redoX, y = buttonY, w = BUTTON_WIDTH, h = BUTTON_HEIGHT },
    zoom = { x = zoomX, y = buttonY, w = ZOOM_WIDTH, h = BUTTON_HEIGHT },
    slider = { x = sliderX, y = buttonY, w = SLIDER_WIDTH, h = BUTTON_HEIGHT },
    sliderLabel = { x = sliderX - 70, y = bar.y, w = 62, h = bar.h },
    undoLabel = { x = undoLabelX, y = bar.y, w = math.max(0, math.min(UNDO_LABEL_WIDTH, centre - half - 8 - undoLabelX)),
      h = bar.h },
    name = { x = centre - half, y = bar.y, w = 2 * half, h = bar.h },
    nameField = { x = centre - math.floor(fieldWidth / 2), y = buttonY, w = fieldWidth, h = BUTTON_HEIGHT },
  }
end

-- What undo would take back, in the bar's words: the rack names its steps after wires, the bar calls them cables.
function TopBar.undoText(label)
  return (label:gsub('Wire', 'Cable'))
end

local function paintButton(list, r, label, enabled)
  local c = theme.colours
  list:fillRoundedRect(r.x, r.y, r.w, r.h, enabled and c.button or c.bar, 4)
  list:drawRoundedRect(r.x, r.y, r.w, r.h, c.barEdge, 1, 4)
  list:text(r.x, r.y, r.w, r.h, label, enabled and c.text or c.disabledText, theme.font('medium'), 'center')
end

function TopBar:paint(list, bar)
  local c = theme.colours
  local r = TopBar.controls(bar)
  list:fillRect(bar.x, bar.y, bar.w, bar.h, c.bar)
  list:fillRect(bar.x, bar.y + bar.h - 1, bar.w, 1, c.barEdge)

  paintButton(list, r.menu, 'Patch', true)
  local arrowX, arrowY = r.menu.x + r.menu.w - 14, r.menu.y + math.floor(r.menu.h / 2) - 2
  list:line(arrowX, arrowY, arrowX + 4, arrowY + 4, c.text, 1.5)
  list:line(arrowX + 4, arrowY + 4, arrowX + 8, arrowY, c.text, 1.5)
  paintButton(list, r.undo, 'Undo', self.canUndo)
  paintButton(list, r.redo, 'Redo', self.canRedo)
  paintButton(list, r.zoom, Zoom.label(self.zoom), true)
  if self.canUndo and self.undoLabel ~= '' and r.undoLabel.w >= 40 then
    list:fittedText(r.undoLabel.x, r.undoLabel.y, r.undoLabel.w, r.undoLabel.h, TopBar.undoText(self.undoLabel), c.dimText,
      theme.font('small'), 'left')
  end

  if self.editText then
    local f = r.nameField
    list:fillRoundedRect(f.x, f.y, f.w, f.h, c.window, 3)
    list:drawRoundedRect(f.x, f.y, f.w, f.h, c.accent, 1, 3)
    local t = TopBar.nameTextRect(f)
    list:text(t.x, t.y, t.w, t.h, self.editText, c.text, theme.font('title'), 'left')
  else
    list:fittedText(r.name.x, r.name.y, r.name.w, r.name.h, TopBar.nameText(self.patchName, self.modified), c.text,
      theme.font('title'), 'center')
  end

  list:text(r.sliderLabel.x, r.sliderLabel.y, r.sliderLabel.w, r.sliderLabel.h, 'Cables', c.dimText,
    theme.font('regular'), 'right')
  local s = r.slider
  local trackY = s.y + math.floor(s.h / 2) - 3
  list:fillRoundedRect(s.x, trackY, s.w, 6, c.barEdge, 3)
  local filled = math.floor(s.w * self.cableLevel / MAX_LEVEL + 0.5)
  list:fillRoundedRect(s.x, trackY, math.max(filled, 6), 6, c.accent, 3)
  local thumbX = s.x + filled - 6
  list:fillRoundedRect(math.max(thumbX, s.x - 6), s.y + math.floor(s.h / 2) - 7, 12, 14, c.text, 3)
end

local function levelAt(slider, x)
  local fraction = (x - slider.x) / slider.w
  return math.floor(math.max(0, math.min(1, fraction)) * MAX_LEVEL + 0.5)
end

function TopBar:setCableLevel(level)
  if level ~= self.cableLevel then
    self.cableLevel = level
    self.actions.setCableLevel(level)
  end
end

-- Where the text of the name being edited sits inside the name field: the text field goes exactly there.
function TopBar.nameTextRect(field)
  return { x = field.x + 8, y = field.y + 5, w = field.w - 16, h = field.h - 10 }
end

-- The name edit starts (with the name as it is) or ends.
function TopBar:setEditText(text)
  self.editText = text
end

-- A press in the bar. Returns true when the bar took it (a repaint is then due).
function TopBar:mouseDown(x, y, bar)
  local r = TopBar.controls(bar)
  if layout.contains(r.menu, x, y) then
    self.actions.openMenu(r.menu)
    return true
  elseif layout.contains(r.name, x, y) and self.editText == nil then
    self.actions.editName(TopBar.nameTextRect(r.nameField))
    return true
  elseif layout.contains(r.zoom, x, y) then
    self.actions.openZoomMenu(r.zoom)
    return true
  elseif layout.contains(r.undo, x, y) then
    if self.canUndo then
      self.actions.undo()
    end
    return true
  elseif layout.contains(r.redo, x, y) then
    if self.canRedo then
      self.actions.redo()
    end
    return true
  elseif layout.contains({ x = r.slider.x - 8, y = bar.y, w = r.slider.w + 16, h = bar.h }, x, y) then
    self.draggingSlider = true
    self:setCableLevel(levelAt(r.slider, x))
    return true
  end
  return false
end

function TopBar:mouseDrag(x, y, bar)
  if self.draggingSlider then
    self:setCableLevel(levelAt(TopBar.controls(bar).slider, x))
    return true
  end
  return false
end

function TopBar:mouseUp()
  local was = self.draggingSlider
  self.draggingSlider = false
  return was
end

-- The zoom the bar's button shows; true when it shows another one now.
function TopBar:setZoom(factor)
  local changed = factor ~= self.zoom
  self.zoom = factor
  return changed
end

-- Takes the undo manager's state and the patch's; true when the bar shows something else now.
function TopBar:update(canUndo, canRedo, undoLabel, patchName, modified, cableLevel)
  local changed = canUndo ~= self.canUndo or canRedo ~= self.canRedo or undoLabel ~= self.undoLabel
    or patchName ~= self.patchName or modified ~= self.modified or cableLevel ~= self.cableLevel
  self.canUndo, self.canRedo, self.undoLabel, self.patchName = canUndo, canRedo, undoLabel, patchName
  self.modified, self.cableLevel = modified, cableLevel
  return changed
end

return TopBar
