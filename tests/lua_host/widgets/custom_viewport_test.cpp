#include "lua_widgets/custom_viewport.h"

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "support/screenshot.h"

namespace orx
{
namespace
{

class CustomViewportTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// A 100 × 100 view of a 400-pixel-high column, so only the vertical bar shows.
juce::Image ShootScrolledView(CustomViewport& viewport, juce::Component& contents, const juce::String& name)
{
    contents.setSize(90, 400);
    viewport.setViewedComponent(&contents, false);
    viewport.setBounds(0, 0, 100, 100);
    return kx4::testing::ShootComponent(viewport, name, 1.0f);
}

TEST_F(CustomViewportTest, ANewViewportDrawsANarrowRoundedBlueThumbOnTenPixelBars)
{
    CustomViewport viewport;
    juce::Component contents;
    EXPECT_EQ(viewport.getScrollBarThickness(), 10);
    const juce::Image shot = ShootScrolledView(viewport, contents, "widgets/viewport.png");

    // The bar spans x 90..100; the thumb is inset 2.5 pixels: 92.5..97.5, starting at y 2.5.
    EXPECT_EQ(shot.getPixelAt(95, 10), juce::Colour(0xff1f4b6a));
    EXPECT_EQ(shot.getPixelAt(93, 10), juce::Colour(0xff1f4b6a));
    EXPECT_NE(shot.getPixelAt(91, 10), juce::Colour(0xff1f4b6a));
    EXPECT_NE(shot.getPixelAt(98, 10), juce::Colour(0xff1f4b6a));
    // Corners of radius 2.5: the thumb's top-left pixel is only partly covered.
    EXPECT_LT(shot.getPixelAt(92, 2).getAlpha(), 0xff);
    EXPECT_EQ(viewport.getVerticalScrollBar().findColour(juce::ScrollBar::backgroundColourId, false),
              juce::Colour(0xff2d2d2d));
}

TEST_F(CustomViewportTest, OwnedContentsAreDeletedWhenReplacedOrWithTheViewport)
{
    auto viewport = std::make_unique<CustomViewport>();
    juce::Component::SafePointer<juce::Component> first = new juce::Component();
    juce::Component::SafePointer<juce::Component> second = new juce::Component();

    viewport->SetOwnedContents(first);
    EXPECT_EQ(viewport->getViewedComponent(), first.getComponent());
    viewport->SetOwnedContents(first); // again: kept
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(viewport->getViewedComponent(), first.getComponent());

    viewport->SetOwnedContents(second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(viewport->getViewedComponent(), second.getComponent());

    viewport->SetOwnedContents(nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(viewport->getViewedComponent(), nullptr);

    juce::Component::SafePointer<juce::Component> third = new juce::Component();
    viewport->SetOwnedContents(third);
    viewport.reset();
    EXPECT_EQ(third, nullptr);
}

TEST_F(CustomViewportTest, ContentsShownWithoutOwnershipOutliveTheViewport)
{
    juce::Component shown;
    juce::Component::SafePointer<juce::Component> owned = new juce::Component();
    {
        CustomViewport viewport;
        viewport.SetOwnedContents(owned);
        // Another viewed component takes the owned one's place: the framework deletes it, and the viewport
        // forgets it.
        viewport.setViewedComponent(&shown, false);
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(viewport.GetOwnedContents(), nullptr);
    }
    EXPECT_EQ(shown.getParentComponent(), nullptr);

    // Owning a component it shows already makes it owned.
    juce::Component::SafePointer<juce::Component> adopted = new juce::Component();
    {
        CustomViewport viewport;
        viewport.setViewedComponent(adopted, false);
        viewport.SetOwnedContents(adopted);
        EXPECT_EQ(viewport.getViewedComponent(), adopted.getComponent());
    }
    EXPECT_EQ(adopted, nullptr);
}

} // namespace
} // namespace orx
