#pragma once

#include <cstddef>
#include <memory>

namespace orx::ui
{

/** A fixed-size array of floats shared by reference count between a display that reads it and whoever fills it.
    Scripts see it as `pluginGUI.SharedBuffer`: a handle they hold and pass on, with nothing to call. */
class SharedBuffer
{
public:
    /** `size` floats, all 0. */
    explicit SharedBuffer(std::size_t size) : _values(std::make_unique<float[]>(size)), _size(size) {}

    float* data() noexcept { return _values.get(); }
    const float* data() const noexcept { return _values.get(); }
    std::size_t size() const noexcept { return _size; }

private:
    std::unique_ptr<float[]> _values;
    std::size_t _size;
};

} // namespace orx::ui
