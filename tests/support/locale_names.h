#pragma once

// Which locale the process and the calling thread are in, by name, and either of them set for a while: what the
// tests of a plug-in in its host's locale look at.

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace kx4::testing
{

/** The process's locale as setlocale names it, or "(none)". */
inline std::string ProcessLocale()
{
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name != nullptr ? name : "(none)";
}

/** The name of the locale the calling thread formats and reads numbers in: its own, set with uselocale, or else
    the process's. */
inline std::string ThreadLocale()
{
    const char* name = nl_langinfo(_NL_LOCALE_NAME(LC_NUMERIC));
    return name != nullptr ? name : "(none)";
}

/** The process's locale set to `name` for as long as this lives (false `IsSet` when there is none of that name). */
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale(const char* name) : previous_(ProcessLocale())
    {
        set_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool IsSet() const { return set_; }

private:
    std::string previous_;
    bool set_ = false;
};

/** The calling thread's own locale set to `name` for as long as this lives, the process's left as it is (false
    `IsSet` when there is none of that name). */
class ScopedThreadLocale
{
public:
    explicit ScopedThreadLocale(const char* name)
        : locale_(newlocale(LC_ALL_MASK, name, locale_t(0))),
          previous_(locale_ != locale_t(0) ? uselocale(locale_) : locale_t(0))
    {}
    ~ScopedThreadLocale()
    {
        if (locale_ != locale_t(0))
        {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

    bool IsSet() const { return locale_ != locale_t(0); }
    locale_t Locale() const { return locale_; }

private:
    const locale_t locale_;
    const locale_t previous_;
};

} // namespace kx4::testing
