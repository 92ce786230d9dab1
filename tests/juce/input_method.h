#pragma once

// Key presses without an X input method, as in a host whose input-method modifiers name a server that does not
// run: the framework then reads keys with Xlib alone. The modifiers belong to the process, as a host's do; Xlib's
// headers stay in input_method.cpp.

namespace kx4::testing
{

/** For as long as it lives, windows made in the process's current locale open no input method; afterwards they
    open libX11's own Compose tables again. */
class NoInputMethod
{
public:
    NoInputMethod();
    ~NoInputMethod();
    NoInputMethod(const NoInputMethod&) = delete;
    NoInputMethod& operator=(const NoInputMethod&) = delete;

    /** Whether Xlib took the modifiers (it refuses them in a locale it does not support). */
    bool IsSet() const { return set_; }

private:
    bool set_;
};

} // namespace kx4::testing
