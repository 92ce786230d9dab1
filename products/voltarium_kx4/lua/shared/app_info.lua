-- What the product says about itself: names, version and the editor's default size. Shared by every build.

local appInfo = {
  productName = 'Voltarium KX-4',
  vendor = 'Orrexa',
  version = '2.0.2',
  -- The editor opens at this size (in pixels at scale 1) unless the scripts ask for another one.
  defaultViewWidth = 1200,
  defaultViewHeight = 800,
}

-- The build this state runs in; the build prelude sets BUILD_TYPE ('synth' or 'effect').
appInfo.buildType = rawget(_G, 'BUILD_TYPE') or 'synth'
appInfo.fullName = appInfo.productName .. (rawget(_G, 'NAME_SUFFIX') or '')

return appInfo
