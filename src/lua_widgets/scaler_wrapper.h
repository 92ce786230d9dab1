#pragma once

#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx::ui
{

/** Shows one component scaled: the wrapper is the child's size times `scale` (each side truncated), and the child sits
    at its top-left corner with a scale transform, so it keeps drawing in its own unscaled pixels. */
template <class T>
class ScalerWrapper : public juce::Component
{
public:
    template <class... Args>
    explicit ScalerWrapper(float scale, Args&&... args) : inner(std::forward<Args>(args)...)
    {
        addAndMakeVisible(inner);
        inner.setTopLeftPosition(0, 0);
        inner.setTransform(juce::AffineTransform::scale(scale));
        setSize(static_cast<int>(static_cast<float>(inner.getWidth()) * scale),
                static_cast<int>(static_cast<float>(inner.getHeight()) * scale));
    }

    ~ScalerWrapper() override = default;

    T& GetInner() noexcept { return inner; }
    const T& GetInner() const noexcept { return inner; }

private:
    T inner;
};

} // namespace orx::ui
