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
    return voltarium::testing::ShootComponent(viewport, name, 1.0f);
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

TEST_F(CustomViewportTest, TheThumbColourComesFromTheFirstSourceSet)
{
    struct Case
    {
        const char* name;
        bool pointer;
        juce::uint32 own;
        juce::Colour barColour;
        juce::Colour expected;
    };
    const juce::uint32 pointed = 0xff00ff00;
    const Case cases[] = {
        {"the bar's own colour", false, 0, juce::Colour(0xffff0000), juce::Colour(0xffff0000)},
        {"the look's colour", false, 0xff0000ff, juce::Colour(0xffff0000), juce::Colour(0xff0000ff)},
        {"the pointed colour", true, 0xff0000ff, juce::Colour(0xffff0000), juce::Colour(pointed)},
        {"an invisible thumb", false, 0, juce::Colour(0x00ff0000), juce::Colours::transparentBlack},
    };
    for (const Case& c : cases)
    {
        ScrollBarLook look;
        look.thumbColourSource = c.pointer ? &pointed : nullptr;
        look.thumbColour = c.own;
        juce::ScrollBar bar(true);
        bar.setColour(juce::ScrollBar::thumbColourId, c.barColour);
        juce::Image image(juce::Image::ARGB, 10, 100, true);
        {
            juce::Graphics g(image);
            look.drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 30, true, true);
        }
        EXPECT_EQ(image.getPixelAt(5, 30), c.expected) << c.name;
        // No track: nothing outside the thumb.
        EXPECT_EQ(image.getPixelAt(5, 80), juce::Colours::transparentBlack) << c.name;
    }
}

TEST_F(CustomViewportTest, TheThumbIsInsetAndNeverOfNegativeSize)
{
    EXPECT_EQ(ScrollBarLook::ThumbArea(0, 7, 10, 100, true, 20, 30), juce::Rectangle<float>(2.5f, 22.5f, 5, 25));
    EXPECT_EQ(ScrollBarLook::ThumbArea(7, 0, 100, 8, false, 40, 4), juce::Rectangle<float>(42.5f, 2.5f, 0, 3));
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
