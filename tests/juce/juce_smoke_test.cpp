#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The one JUCE library links and a component can be made and painted off-screen.
TEST(JuceLibrary, ComponentPaintsOffScreen)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Label label("smoke", "Voltarium");
    label.setSize(120, 24);
    const juce::Image image = label.createComponentSnapshot(label.getLocalBounds());
    EXPECT_EQ(image.getWidth(), 120);
    EXPECT_EQ(image.getHeight(), 24);
}
