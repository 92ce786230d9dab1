-- The product's support script: the first script of every Lua state the product makes, run before anything is
-- required. It finds the product folder (the folder of this file) and lets the product's scripts load from there.
--
-- The folder also holds the data folders (Modules, Bitmaps, Fonts); PRODUCT_DATA_ROOT tells the scripts where.

local source = debug.getinfo(1, 'S').source
local folder = source:match('^@(.+)[/\\][^/\\]+$') or '.'

PRODUCT_DATA_ROOT = folder
package.path = folder .. '/?.lua;' .. folder .. '/shared/?.lua;' .. package.path
