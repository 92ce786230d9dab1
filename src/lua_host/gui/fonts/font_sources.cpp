/*
 * Builds font records from a typeface name or from font data, and resolves the paths scripts give.
 * Each record pairs a font with a baseline offset, and the height at which that offset is computed
 * differs between the two makers.
 */
#include "lua_host/gui/fonts/font_sources.h"

#include "platform/os/os_log.h"
#include "resources/data_files/font_data.h"

#include <cstdio>

namespace orx
{

LuaFontRecord MakeFontFromTypefaceName(const juce::String& name, float height, int styleFlags)
{
    juce::Font font(name, height, styleFlags);
    return {font, ComputeBaselineOffset(font)};
}

LuaFontRecord MakeFontFromFile(const juce::File& file, float height)
{
    juce::MemoryBlock data;
    juce::Font font;
    // Checked before the framework sees it: its loader crashes on data that is no usable font.
    if (file.loadFileAsData(data) && IsUsableFontData(data.getData(), data.getSize()))
    {
        font = juce::Font(juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()));
    }
    else
    {
        kx4::os::LogText("LuaComponent createFontFromFile: could not load font data from %s\n",
                               file.getFullPathName().toRawUTF8());
        font = juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    }
    // Must come before setHeight, because the offset belongs to the height the font was loaded
    // with, not the requested one.
    const float offset = ComputeBaselineOffset(font);
    font.setHeight(height);
    return {font, offset};
}

juce::File FileAtScriptPath(const juce::String& path)
{
    if (path.isEmpty())
    {
        return {};
    }
    // An absolute path is used as it stands.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

} // namespace orx
