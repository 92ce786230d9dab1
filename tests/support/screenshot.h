#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

// Screenshots for people to look at: GUI tests write what they drew into the build tree's screenshots folder
// (VOLTARIUM_SCREENSHOT_DIR, set by the test target).

#ifndef VOLTARIUM_SCREENSHOT_DIR
#error "the test target must define VOLTARIUM_SCREENSHOT_DIR"
#endif

namespace kx4::testing
{

/** Writes the picture as a PNG under the screenshots folder; `name` may hold sub-folders. A failed write fails the
    test but not the caller. */
inline void SaveScreenshot(const juce::Image& shot, const juce::String& name)
{
    const juce::File file = juce::File(VOLTARIUM_SCREENSHOT_DIR).getChildFile(name);
    // Tests running at once create the same folders in a fresh build tree. juce::File::createDirectory gives up
    // when another process made a parent between its check and its own mkdir, leaving the folder missing; this
    // one takes a folder that appeared meanwhile as made.
    std::error_code error;
    std::filesystem::create_directories(file.getParentDirectory().getFullPathName().toStdString(), error);
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(shot, out)) << name;
}

/** Paints the component with its children at the scale, saves the picture and answers it. */
inline juce::Image ShootComponent(juce::Component& component, const juce::String& name, float scale)
{
    const juce::Image shot = component.createComponentSnapshot(component.getLocalBounds(), true, scale);
    SaveScreenshot(shot, name);
    return shot;
}

} // namespace kx4::testing
